#pragma once
// The library's reversible text scrambler: a text becomes a printable text
// two characters longer that carries its own two shift values.

#include <string>
#include <string_view>

namespace zorv {

/// Mode "K" scrambles `cText` ("K" with "streng": without ?@^_<>/\[]{}),
/// mode "D" unscrambles it; the empty text when that cannot be done.
std::string Kodeer(std::string_view cMode, std::string_view cText);

}  // namespace zorv
