#pragma once
// How the table viewer writes numbers and dates: exactly as the file holds them.

#include <string>
#include <string_view>

#include "platform/runtime/date.h"

namespace zorv {

/// `n` in its column's declared layout: right-aligned in `length` characters
/// with `decimals` decimals.  A value that does not fit loses decimals until
/// it does; one whose whole part does not fit is written whole, wider than
/// `length`.  Never asterisks.
std::string declaredNumberText(double n, int length, int decimals);
/// As above for a number a file stores as text ("12345678901234567890",
/// "-1.5E+3"), from its own digits, every one of them kept; "" when the text
/// is no decimal number.
std::string declaredNumberText(std::string_view stored, int length, int decimals);
/// A number stored as text in plain fixed notation from its own digits
/// ("1.5E+3" gives "1500", "007.50" gives "7.5"); "" when it is no number.
std::string storedNumberText(std::string_view stored);
/// Whether `digits` (a number as a file stores it as text) right-aligned in
/// `length` characters are exactly declaredNumberText() of them: plain
/// decimal digits with exactly `decimals` decimals, no leading zeros, no
/// negative zero, at most `length` long.
bool keepsDeclaredLayout(std::string_view digits, int length, int decimals);
/// `n` in its shortest form that reads back as the same number, without an
/// exponent for a value of at most 15 significant digits.
std::string shortestNumberText(double n);
/// A number the query engine worked out, right-aligned in `width`: in the
/// declared layout with `decimals` (shortest form when `decimals` is
/// negative), in exponent form with as many of its shortest digits as fit
/// where that is wider; wider only where not even one digit fits.
std::string numberWithin(double n, int width, int decimals);
/// "YYYY-MM-DD"; "" for the empty date.
std::string isoDateText(Date d);
/// Appends isoDateText(d) to `out`.
void appendIsoDate(std::string& out, Date d);

}  // namespace zorv
