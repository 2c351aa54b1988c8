#include "platform/mail/mime_addresses.h"

#include "platform/mail/mail_message.h"
#include "platform/mail/mime_handle.h"

namespace zorv {

std::vector<MimeMailbox> mimeMailboxes(std::string_view mail, std::string_view field) {
    std::vector<MimeMailbox> out;
    const auto options = mime::parserOptions();
    const auto message = mime::parseMessage(mail, options.get());
    if (!message) return out;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message.get()));
    GMimeHeader* header =
        headers ? g_mime_header_list_get_header(headers, std::string(field).c_str()) : nullptr;
    const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    if (!raw) return out;
    mime::Handle<InternetAddressList> list(internet_address_list_parse(options.get(), raw));
    for (InternetAddressMailbox* mailbox : mime::mailboxes(list.get()))
        out.push_back(
            {CEmail::headerText(mime::ansi(internet_address_get_name(INTERNET_ADDRESS(mailbox)))),
             CEmail::headerText(mime::ansi(internet_address_mailbox_get_addr(mailbox)))});
    return out;
}

}  // namespace zorv
