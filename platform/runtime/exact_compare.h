#pragma once
// The runtime's exact-comparison setting and the ordinary equality of two
// values that follows it.

#include "platform/runtime/value.h"

namespace zorv {

/// Whether string comparisons are exact (off at start).
bool exactComparison();
/// Sets the setting; returns the former value.
bool setExactComparison(bool on);

/// The runtime's ordinary equality: with the setting off a string equals
/// another that it begins with (so every string equals ""); with it on two
/// strings are equal when they differ at most in trailing blanks.  Other
/// types compare as `operator==` does.
bool ordinaryEquals(const Value& a, const Value& b);

}  // namespace zorv
