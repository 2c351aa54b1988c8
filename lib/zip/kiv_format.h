#pragma once
// Message texts filled with values in the manner of printf: backslash escapes
// and % conversions with flags, width, precision and a long modifier.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

/// The format with its escapes and conversions done, taking the values of
/// `args` in turn.  With no values the format comes back unchanged.
std::string KivFormatCString(std::string_view format, const Array& args);

/// The leading number of a text: blanks around it are ignored; digits and at
/// most one sign are taken up to the first other character ("12ab" 12, "5-" 5,
/// "x1" 0).  Values beyond 32 bits are held at the nearest 32-bit limit.
int32_t Kivatoi(std::string_view text);

/// The text form of a value as %s shows it: numbers trimmed, dates in the date
/// format, logic values .T./.F., symbols by name, NIL as `nilText`; "" for others.
std::string KivValueText(const Value& v, std::string_view nilText = {});

}  // namespace zorv
