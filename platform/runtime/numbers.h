#pragma once
// The runtime's number-to-text and text-to-number readings; "." is always
// the decimal separator, whatever the locale.

#include <string>
#include <string_view>

namespace zorv {

/// `n` right-aligned in `width` characters with `decimals` decimals (rounded
/// half away from zero); a number that does not fit gives `width` asterisks.
std::string Str(double n, int width, int decimals = 0);
/// A number without blanks: whole numbers without decimals, others with as
/// many decimals as they need (at most 15 significant digits).
std::string NTrim(double n);
/// The leading number of a text: blanks skipped, an optional sign, digits and
/// an optional "." with decimals; 0 when the text does not begin with one.
double Val(std::string_view text);

}  // namespace zorv
