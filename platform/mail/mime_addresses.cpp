/*
 * Picks one address header out of a mail and turns it into pairs of name and address. GMime parses
 * the text as a message, the header's raw value is parsed again as an address list, and its
 * mailboxes are converted to Windows-1252.
 */
#include "platform/mail/mime_addresses.h"

#include "platform/mail/mail_message.h"
#include "platform/mail/mime_handle.h"

namespace zorv {

std::vector<MimeMailbox> mimeMailboxes(std::string_view mail, std::string_view field) {
    std::vector<MimeMailbox> out;
    std::string missing;
    const mime::MimeApi* g = mime::mimeApi(missing);
    if (!g) return out;
    const auto options = mime::parserOptions(*g);
    const auto message = mime::parseMessage(*g, mail, options.get());
    if (!message) return out;
    GMimeHeaderList* headers =
        g->g_mime_object_get_header_list(reinterpret_cast<GMimeObject*>(message.get()));
    GMimeHeader* header =
        headers ? g->g_mime_header_list_get_header(headers, std::string(field).c_str()) : nullptr;
    // The raw value leaves decoding to the address parser; a comma inside an encoded name would
    // otherwise split it in two.
    const char* raw = header ? g->g_mime_header_get_raw_value(header) : nullptr;
    if (!raw) return out;
    mime::Handle<InternetAddressList> list(g->internet_address_list_parse(options.get(), raw));
    for (InternetAddressMailbox* mailbox : mime::mailboxes(*g, list.get()))
        out.push_back(
            {CEmail::headerText(mime::ansi(
                 g->internet_address_get_name(reinterpret_cast<InternetAddress*>(mailbox)))),
             CEmail::headerText(mime::ansi(g->internet_address_mailbox_get_addr(mailbox)))});
    return out;
}

}  // namespace zorv
