#pragma once
// Number texts: reading a number with either decimal separator, fixed-width
// formatting with a thousands mark and the next identifier of a sequence.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

/// The number in a text whose decimal separator is "." or ",".
double String2Real(std::string_view cText);
/// `nGetal` right-aligned in `nWidth` characters with `nDecimals` decimals and
/// a "." between the thousands and the hundreds; option "AllTrim" removes the blanks.
std::string FormatGetal(double nGetal, uint32_t nWidth, uint32_t nDecimals,
                        std::string_view cOptions = {});
/// FormatGetal with 0 decimals.
std::string FormatDword(uint32_t nGetal, uint32_t nWidth, std::string_view cOptions = {});
/// The identifier after `cBasis` in the sequence of `nLengte` characters:
/// 1 to all nines with leading zeros, then "a...a" to "Z...Z".
std::string LeesVolgendeId(std::string_view cBasis, uint32_t nLengte);

/// A whole number in `width` characters with leading zeros (a minus sign in
/// front); `width` asterisks when it does not fit.
std::string zeroPadded(double n, uint32_t width);

}  // namespace zorv
