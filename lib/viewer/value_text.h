#pragma once
// How the table viewer writes numbers and dates: exactly as the file holds them.

#include <string>

#include "platform/runtime/date.h"

namespace zorv {

/// `n` in its column's declared layout: right-aligned in `length` characters
/// with `decimals` decimals.  A value that does not fit loses decimals until
/// it does; one whose whole part does not fit is written whole, wider than
/// `length`.  Never asterisks.
std::string declaredNumberText(double n, int length, int decimals);
/// `n` in its shortest form that reads back as the same number, without an
/// exponent for a value of at most 15 significant digits.
std::string shortestNumberText(double n);
/// "YYYY-MM-DD"; "" for the empty date.
std::string isoDateText(Date d);

}  // namespace zorv
