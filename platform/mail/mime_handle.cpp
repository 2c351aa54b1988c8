#include "platform/mail/mime_handle.h"

#include <mutex>

#include "platform/runtime/cp1252.h"

namespace zorv::mime {

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

std::unique_ptr<GMimeParserOptions, OptionsFree> parserOptions() {
    initialise();
    std::unique_ptr<GMimeParserOptions, OptionsFree> options(g_mime_parser_options_new());
    g_mime_parser_options_set_address_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_rfc2047_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_allow_addresses_without_domain(options.get(), TRUE);
    const char* charsets[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options.get(), charsets);
    return options;
}

Handle<GMimeMessage> parseMessage(std::string_view raw, GMimeParserOptions* options) {
    initialise();
    Handle<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    Handle<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    // The parts keep their own copies, not views into the stream.
    g_mime_parser_set_persist_stream(parser.get(), FALSE);
    return Handle<GMimeMessage>(g_mime_parser_construct_message(parser.get(), options));
}

std::string ansi(const char* utf8) {
    return utf8 ? utf8ToAnsi(utf8) : std::string();
}

std::vector<InternetAddressMailbox*> mailboxes(InternetAddressList* list) {
    std::vector<InternetAddressMailbox*> out;
    if (!list) return out;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            out.push_back(INTERNET_ADDRESS_MAILBOX(address));
        } else if (INTERNET_ADDRESS_IS_GROUP(address)) {
            // Groups do not nest, so one level is all there is.
            InternetAddressList* members =
                internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
            const int n = members ? internet_address_list_length(members) : 0;
            for (int j = 0; j < n; ++j) {
                InternetAddress* member = internet_address_list_get_address(members, j);
                if (INTERNET_ADDRESS_IS_MAILBOX(member))
                    out.push_back(INTERNET_ADDRESS_MAILBOX(member));
            }
        }
    }
    return out;
}

}  // namespace zorv::mime
