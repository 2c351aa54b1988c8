#include "platform/mail/mime_api.h"

#include <atomic>
#include <memory>

#include "platform/runtime/shared_library.h"

namespace zorv::mime {
namespace {

const char* testLibrary = nullptr;
std::atomic<bool> opened{false};

struct Loaded {
    std::unique_ptr<SharedLibrary> library;
    MimeApi api{};
    bool ok = false;
    std::string error;
};

// Each member is bound to the function of its own name.
#define ZORV_BIND(name) lib.bind(a.name, #name)

bool bindAll(SharedLibrary& lib, MimeApi& a) {
    return lib.loaded() && ZORV_BIND(g_mime_init) && ZORV_BIND(g_mime_parser_options_new) &&
           ZORV_BIND(g_mime_parser_options_free) &&
           ZORV_BIND(g_mime_parser_options_set_address_compliance_mode) &&
           ZORV_BIND(g_mime_parser_options_set_parameter_compliance_mode) &&
           ZORV_BIND(g_mime_parser_options_set_rfc2047_compliance_mode) &&
           ZORV_BIND(g_mime_parser_options_set_allow_addresses_without_domain) &&
           ZORV_BIND(g_mime_parser_options_set_fallback_charsets) &&
           ZORV_BIND(g_mime_parser_new_with_stream) && ZORV_BIND(g_mime_parser_set_format) &&
           ZORV_BIND(g_mime_parser_set_persist_stream) &&
           ZORV_BIND(g_mime_parser_construct_message) && ZORV_BIND(g_mime_stream_mem_new) &&
           ZORV_BIND(g_mime_stream_mem_new_with_buffer) &&
           ZORV_BIND(g_mime_stream_mem_get_byte_array) && ZORV_BIND(g_mime_iconv_open) &&
           ZORV_BIND(g_mime_iconv_close) && ZORV_BIND(g_mime_iconv_strndup) &&
           ZORV_BIND(g_mime_part_get_content) && ZORV_BIND(g_mime_part_get_filename) &&
           ZORV_BIND(g_mime_data_wrapper_write_to_stream) &&
           ZORV_BIND(g_mime_object_get_content_type) &&
           ZORV_BIND(g_mime_object_get_content_type_parameter) &&
           ZORV_BIND(g_mime_object_get_content_disposition_parameter) &&
           ZORV_BIND(g_mime_object_get_disposition) && ZORV_BIND(g_mime_object_get_header) &&
           ZORV_BIND(g_mime_object_get_header_list) && ZORV_BIND(g_mime_object_write_to_stream) &&
           ZORV_BIND(g_mime_content_type_is_type) && ZORV_BIND(g_mime_header_list_get_header) &&
           ZORV_BIND(g_mime_header_get_raw_value) && ZORV_BIND(g_mime_multipart_get_count) &&
           ZORV_BIND(g_mime_multipart_get_part) && ZORV_BIND(g_mime_message_part_get_message) &&
           ZORV_BIND(g_mime_message_get_subject) && ZORV_BIND(g_mime_message_get_from) &&
           ZORV_BIND(g_mime_message_get_to) && ZORV_BIND(g_mime_message_get_cc) &&
           ZORV_BIND(g_mime_message_get_bcc) && ZORV_BIND(g_mime_message_get_date) &&
           ZORV_BIND(g_mime_message_get_mime_part) && ZORV_BIND(internet_address_list_parse) &&
           ZORV_BIND(internet_address_list_length) &&
           ZORV_BIND(internet_address_list_get_address) &&
           ZORV_BIND(internet_address_group_get_members) && ZORV_BIND(internet_address_get_name) &&
           ZORV_BIND(internet_address_mailbox_get_addr) && ZORV_BIND(g_mime_part_get_type) &&
           ZORV_BIND(g_mime_multipart_get_type) && ZORV_BIND(g_mime_message_part_get_type) &&
           ZORV_BIND(internet_address_mailbox_get_type) &&
           ZORV_BIND(internet_address_group_get_type) && ZORV_BIND(g_type_check_instance_is_a) &&
           ZORV_BIND(g_object_unref) && ZORV_BIND(g_free) && ZORV_BIND(g_utf8_validate) &&
           ZORV_BIND(g_ascii_strcasecmp) && ZORV_BIND(g_date_time_get_year) &&
           ZORV_BIND(g_date_time_get_month) && ZORV_BIND(g_date_time_get_day_of_month) &&
           ZORV_BIND(g_date_time_get_hour) && ZORV_BIND(g_date_time_get_minute) &&
           ZORV_BIND(g_date_time_get_second);
}

#undef ZORV_BIND

Loaded load() {
    opened = true;
    Loaded l;
    l.library = std::make_unique<SharedLibrary>(
        std::initializer_list<const char*>{testLibrary ? testLibrary : "libgmime-3.0.so.0"});
    if (!bindAll(*l.library, l.api)) {
        l.error = l.library->error();
        return l;
    }
    l.api.g_mime_init();
    l.ok = true;
    return l;
}

const Loaded& loaded() {
    static const Loaded once = load();
    return once;
}

}  // namespace

const MimeApi* mimeApi(std::string& error) {
    const Loaded& l = loaded();
    if (!l.ok) {
        error = l.error;
        return nullptr;
    }
    return &l.api;
}

const MimeApi& loadedMimeApi() {
    return loaded().api;
}

bool setMimeLibraryForTests(const char* soname) {
    if (opened) return false;
    testLibrary = soname;
    return true;
}

}  // namespace zorv::mime
