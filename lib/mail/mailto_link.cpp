#include "lib/mail/mailto_link.h"

#include "lib/mail/recipient_pairs.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

std::string percentEncoded(std::string_view ansi, bool address) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : ansiToUtf8(ansi)) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~' || (address && c == '@');
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string mailtoLink(const Value& aRecipients, std::string_view cSubject, std::string_view cText) {
    std::string link = "mailto:";
    bool first = true;
    for (const auto& pair : recipientPairs(aRecipients)) {
        if (!first) link += ";%20";
        link += percentEncoded(pair.address, true);
        first = false;
    }
    return link + "?Subject=" + percentEncoded(cSubject, false) + "&Body=" +
           percentEncoded(cText, false);
}

}  // namespace zorv
