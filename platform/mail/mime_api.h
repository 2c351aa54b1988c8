#pragma once
// GMime (with the GObject and GLib functions its objects need), opened on
// first use: the functions that take received mail apart.  The types come
// from GMime's headers; their type-check macros are calls, so isA() and the
// *_get_type members stand in for them.

#include <gmime/gmime.h>

#include "platform/mail/mime_library.h"

namespace zorv::mime {

struct MimeApi {
    decltype(&::g_mime_init) g_mime_init;
    decltype(&::g_mime_parser_options_new) g_mime_parser_options_new;
    decltype(&::g_mime_parser_options_free) g_mime_parser_options_free;
    decltype(&::g_mime_parser_options_set_address_compliance_mode)
        g_mime_parser_options_set_address_compliance_mode;
    decltype(&::g_mime_parser_options_set_parameter_compliance_mode)
        g_mime_parser_options_set_parameter_compliance_mode;
    decltype(&::g_mime_parser_options_set_rfc2047_compliance_mode)
        g_mime_parser_options_set_rfc2047_compliance_mode;
    decltype(&::g_mime_parser_options_set_allow_addresses_without_domain)
        g_mime_parser_options_set_allow_addresses_without_domain;
    decltype(&::g_mime_parser_options_set_fallback_charsets)
        g_mime_parser_options_set_fallback_charsets;
    decltype(&::g_mime_parser_new_with_stream) g_mime_parser_new_with_stream;
    decltype(&::g_mime_parser_set_format) g_mime_parser_set_format;
    decltype(&::g_mime_parser_set_persist_stream) g_mime_parser_set_persist_stream;
    decltype(&::g_mime_parser_construct_message) g_mime_parser_construct_message;
    decltype(&::g_mime_stream_mem_new) g_mime_stream_mem_new;
    decltype(&::g_mime_stream_mem_new_with_buffer) g_mime_stream_mem_new_with_buffer;
    decltype(&::g_mime_stream_mem_get_byte_array) g_mime_stream_mem_get_byte_array;
    decltype(&::g_mime_iconv_open) g_mime_iconv_open;
    decltype(&::g_mime_iconv_close) g_mime_iconv_close;
    decltype(&::g_mime_iconv_strndup) g_mime_iconv_strndup;
    decltype(&::g_mime_part_get_content) g_mime_part_get_content;
    decltype(&::g_mime_part_get_filename) g_mime_part_get_filename;
    decltype(&::g_mime_data_wrapper_write_to_stream) g_mime_data_wrapper_write_to_stream;
    decltype(&::g_mime_object_get_content_type) g_mime_object_get_content_type;
    decltype(&::g_mime_object_get_content_type_parameter) g_mime_object_get_content_type_parameter;
    decltype(&::g_mime_object_get_content_disposition_parameter)
        g_mime_object_get_content_disposition_parameter;
    decltype(&::g_mime_object_get_disposition) g_mime_object_get_disposition;
    decltype(&::g_mime_object_get_header) g_mime_object_get_header;
    decltype(&::g_mime_object_get_header_list) g_mime_object_get_header_list;
    decltype(&::g_mime_object_write_to_stream) g_mime_object_write_to_stream;
    decltype(&::g_mime_content_type_is_type) g_mime_content_type_is_type;
    decltype(&::g_mime_header_list_get_header) g_mime_header_list_get_header;
    decltype(&::g_mime_header_get_raw_value) g_mime_header_get_raw_value;
    decltype(&::g_mime_multipart_get_count) g_mime_multipart_get_count;
    decltype(&::g_mime_multipart_get_part) g_mime_multipart_get_part;
    decltype(&::g_mime_message_part_get_message) g_mime_message_part_get_message;
    decltype(&::g_mime_message_get_subject) g_mime_message_get_subject;
    decltype(&::g_mime_message_get_from) g_mime_message_get_from;
    decltype(&::g_mime_message_get_to) g_mime_message_get_to;
    decltype(&::g_mime_message_get_cc) g_mime_message_get_cc;
    decltype(&::g_mime_message_get_bcc) g_mime_message_get_bcc;
    decltype(&::g_mime_message_get_date) g_mime_message_get_date;
    decltype(&::g_mime_message_get_mime_part) g_mime_message_get_mime_part;
    decltype(&::internet_address_list_parse) internet_address_list_parse;
    decltype(&::internet_address_list_length) internet_address_list_length;
    decltype(&::internet_address_list_get_address) internet_address_list_get_address;
    decltype(&::internet_address_group_get_members) internet_address_group_get_members;
    decltype(&::internet_address_get_name) internet_address_get_name;
    decltype(&::internet_address_mailbox_get_addr) internet_address_mailbox_get_addr;
    // The types the checks ask for.
    decltype(&::g_mime_part_get_type) g_mime_part_get_type;
    decltype(&::g_mime_multipart_get_type) g_mime_multipart_get_type;
    decltype(&::g_mime_message_part_get_type) g_mime_message_part_get_type;
    decltype(&::internet_address_mailbox_get_type) internet_address_mailbox_get_type;
    decltype(&::internet_address_group_get_type) internet_address_group_get_type;
    // GObject and GLib, as GMime loads them.
    decltype(&::g_type_check_instance_is_a) g_type_check_instance_is_a;
    decltype(&::g_object_unref) g_object_unref;
    decltype(&::g_free) g_free;
    decltype(&::g_utf8_validate) g_utf8_validate;
    decltype(&::g_ascii_strcasecmp) g_ascii_strcasecmp;
    decltype(&::g_date_time_get_year) g_date_time_get_year;
    decltype(&::g_date_time_get_month) g_date_time_get_month;
    decltype(&::g_date_time_get_day_of_month) g_date_time_get_day_of_month;
    decltype(&::g_date_time_get_hour) g_date_time_get_hour;
    decltype(&::g_date_time_get_minute) g_date_time_get_minute;
    decltype(&::g_date_time_get_second) g_date_time_get_second;

    /// Whether `object` (may be null) is of GObject type `type` or one derived from it.
    bool isA(const void* object, GType type) const {
        return object && g_type_check_instance_is_a(
                             static_cast<GTypeInstance*>(const_cast<void*>(object)), type);
    }
};

}  // namespace zorv::mime
