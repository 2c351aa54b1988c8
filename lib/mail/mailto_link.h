#pragma once
// The mailto: link of a message.

#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

/// "mailto:" + the addresses of the recipient pairs separated by "; ", then
/// "?Subject=" and "&Body=": every address, the subject and the text as UTF-8
/// with each byte outside the unreserved characters percent-encoded (the at
/// sign of an address stays).  The blank of the separator is encoded too.
std::string mailtoLink(const Value& aRecipients, std::string_view cSubject, std::string_view cText);

}  // namespace zorv
