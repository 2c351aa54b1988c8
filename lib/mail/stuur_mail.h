#pragma once
// Sending one mail in one call.

#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

/// Sends a mail through an EMail with the kept StuurMailParameters.
/// `uAan` is one address (text) or an array of pairs {display name, address};
/// `cOpties` may hold "STIL" (no compose window, no box of its own) and
/// "toonmelding" (with "STIL": show a failure all the same).
/// Returns "" when the mail was handed over, else the reason.
std::string StuurMail(const Value& uAan, std::string_view cOnderwerp, std::string_view cTekst,
                      const Value& aBijlagen = {}, std::string_view cOpties = {});

}  // namespace zorv
