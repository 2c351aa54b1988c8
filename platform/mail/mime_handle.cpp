/*
 * Gathers the GMime steps shared by the mail code: setting parser options, parsing a text into a
 * message, converting its strings and flattening its address lists. The options go into
 * parseMessage(), and the handles release through loadedMimeApi(), so they may exist only after
 * mimeApi() has given a table.
 */
#include "platform/mail/mime_handle.h"

#include "platform/runtime/cp1252.h"

namespace zorv::mime {

std::unique_ptr<GMimeParserOptions, OptionsFree> parserOptions(const MimeApi& g) {
    std::unique_ptr<GMimeParserOptions, OptionsFree> options(g.g_mime_parser_options_new());
    g.g_mime_parser_options_set_address_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
    g.g_mime_parser_options_set_parameter_compliance_mode(options.get(),
                                                          GMIME_RFC_COMPLIANCE_LOOSE);
    g.g_mime_parser_options_set_rfc2047_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
    // Lets a bare local name such as "root" count as an address.
    g.g_mime_parser_options_set_allow_addresses_without_domain(options.get(), TRUE);
    // The null ends the array. UTF-8 has to come first: it rejects most text that is not UTF-8,
    // while Windows-1252 accepts nearly any byte and would leave nothing to try after it.
    const char* charsets[] = {"UTF-8", "windows-1252", nullptr};
    g.g_mime_parser_options_set_fallback_charsets(options.get(), charsets);
    return options;
}

Handle<GMimeMessage> parseMessage(const MimeApi& g, std::string_view raw,
                                  GMimeParserOptions* options) {
    Handle<GMimeStream> stream(g.g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    Handle<GMimeParser> parser(g.g_mime_parser_new_with_stream(stream.get()));
    g.g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    // The parts keep their own copies, not views into the stream.
    g.g_mime_parser_set_persist_stream(parser.get(), FALSE);
    return Handle<GMimeMessage>(g.g_mime_parser_construct_message(parser.get(), options));
}

std::string ansi(const char* utf8) {
    return utf8 ? utf8ToAnsi(utf8) : std::string();
}

// The pointers are borrowed from the list and valid only while it lives; they must not be put in a
// Handle.
std::vector<InternetAddressMailbox*> mailboxes(const MimeApi& g, InternetAddressList* list) {
    std::vector<InternetAddressMailbox*> out;
    if (!list) return out;
    const GType mailbox = g.internet_address_mailbox_get_type();
    const GType group = g.internet_address_group_get_type();
    const int count = g.internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = g.internet_address_list_get_address(list, i);
        if (g.isA(address, mailbox)) {
            out.push_back(reinterpret_cast<InternetAddressMailbox*>(address));
        } else if (g.isA(address, group)) {
            // Groups do not nest, so one level is all there is.
            InternetAddressList* members = g.internet_address_group_get_members(
                reinterpret_cast<InternetAddressGroup*>(address));
            // An empty group such as "undisclosed-recipients:;" adds nothing.
            const int n = members ? g.internet_address_list_length(members) : 0;
            for (int j = 0; j < n; ++j) {
                InternetAddress* member = g.internet_address_list_get_address(members, j);
                if (g.isA(member, mailbox))
                    out.push_back(reinterpret_cast<InternetAddressMailbox*>(member));
            }
        }
    }
    return out;
}

}  // namespace zorv::mime
