#pragma once
// Reading the recipient pairs {display name, mail address} of a mail object.

#include <string>
#include <vector>

#include "platform/runtime/value.h"

namespace zorv {

struct RecipientPair {
    std::string name;
    std::string address;
};

/// The pairs of an array of pairs, in order; an element that is not a pair
/// of texts gives empty texts where a text is missing.
std::vector<RecipientPair> recipientPairs(const Value& aPairs);
/// The texts of an array of texts (other elements give "").
std::vector<std::string> textList(const Value& aTexts);

}  // namespace zorv
