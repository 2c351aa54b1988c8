/*
 * Reads loosely typed arrays into plain lists for the mail code; a value that is not an array
 * gives an empty list, not an error.
 */
#include "lib/mail/recipient_pairs.h"

namespace zorv {
namespace {

// Tests the length before indexing, so {"Jan"} gives the name "Jan" and an empty address.
std::string element(const Value& pair, size_t index) {
    const ArrayPtr a = pair.asArray();
    if (!a || a->size() <= index) return {};
    return (*a)[index].asString();
}

}  // namespace

std::vector<RecipientPair> recipientPairs(const Value& aPairs) {
    std::vector<RecipientPair> pairs;
    if (const ArrayPtr a = aPairs.asArray())
        for (const auto& pair : *a) pairs.push_back({element(pair, 0), element(pair, 1)});
    return pairs;
}

std::vector<std::string> textList(const Value& aTexts) {
    std::vector<std::string> texts;
    if (const ArrayPtr a = aTexts.asArray())
        for (const auto& t : *a) texts.push_back(t.asString());
    return texts;
}

}  // namespace zorv
