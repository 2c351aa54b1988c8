#include "platform/mapi/mail_message.h"

namespace zorv {

// Header and body split at the first empty line; the MIME reading comes later.
CEmail CEmail::fromMime(std::string_view raw, const std::filesystem::path&) {
    CEmail mail;
    const size_t blank = raw.find("\r\n\r\n");
    mail.MailHeader = std::string(raw.substr(0, blank == std::string_view::npos ? raw.size() : blank));
    if (blank != std::string_view::npos) mail.MailBody = std::string(raw.substr(blank + 4));
    return mail;
}

}  // namespace zorv
