/*
 * Compares values under one process-wide switch that matters only when both are strings; other
 * pairs go to Value's own ==.
 */
#include "platform/runtime/exact_compare.h"

#include <string_view>

namespace zorv {
namespace {

bool exact_ = false;

std::string_view withoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

bool exactComparison() {
    return exact_;
}

bool setExactComparison(bool on) {
    const bool was = exact_;
    exact_ = on;
    // Returning the old setting lets a caller restore it.
    return was;
}

bool ordinaryEquals(const Value& a, const Value& b) {
    if (a.isString() && b.isString()) {
        const std::string_view x = a.asString();
        const std::string_view y = b.asString();
        if (exact_) return withoutTrailingBlanks(x) == withoutTrailingBlanks(y);
        // "ABC" equals "AB" but not the reverse, and an empty right side matches every string.
        return x.substr(0, y.size()) == y;
    }
    return a == b;
}

}  // namespace zorv
