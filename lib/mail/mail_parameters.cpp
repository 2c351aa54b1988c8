/*
 * Keeps the mail parameters in a function-local static, so they last between calls; an empty kept
 * array is given "M" before it is returned.
 */
#include "lib/mail/mail_parameters.h"

namespace zorv {
namespace {

ArrayPtr& kept() {
    static ArrayPtr parameters = std::make_shared<Array>();
    return parameters;
}

}  // namespace

Value StuurMailParameters(const Value& aPar) {
    ArrayPtr& k = kept();
    if (aPar.isArray() && !aPar.asArray()->empty()) {
        k = aPar.asArray();
    } else if (k->empty()) {
        k->push_back(Value("M"));
    }
    return Value(k);
}

void resetStuurMailParametersForTests() {
    kept() = std::make_shared<Array>();
}

}  // namespace zorv
