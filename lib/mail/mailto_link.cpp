#include "lib/mail/mailto_link.h"

#include "lib/mail/recipient_pairs.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// UTF-8 with every byte but the unreserved characters of a URI as %XX; an
// address keeps its at sign.
std::string uriEncoded(std::string_view ansi, bool address) {
    return percentEncoded(pathToUtf8(ansi).bytes(), address ? "-._~@" : "-._~");
}

}  // namespace

std::string mailtoLink(const Value& aRecipients, std::string_view cSubject,
                       std::string_view cText) {
    std::string link = "mailto:";
    bool first = true;
    for (const auto& pair : recipientPairs(aRecipients)) {
        if (!first) link += ";%20";
        link += uriEncoded(pair.address, true);
        first = false;
    }
    return link + "?Subject=" + uriEncoded(cSubject, false) + "&Body=" + uriEncoded(cText, false);
}

}  // namespace zorv
