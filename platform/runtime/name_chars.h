#pragma once
// Characters of names in library text.  pathFromUtf8 keeps a character
// outside Windows-1252 as 0x81 and its UTF-8 bytes and a byte that is not
// UTF-8 as 0x8D and two hex digits; each is one character of several bytes,
// never folded (Upper and Lower leave it), matched, cut or counted by byte.

#include <cstddef>
#include <string_view>

namespace zorv {

/// The bytes of the character at s[i]: a kept character or byte is one
/// character of several bytes; any other byte is one character.
size_t charLength(std::string_view s, size_t i);
/// The characters of `s`, each kept character or byte counting as one.
size_t charCount(std::string_view s);
/// The first `n` characters of `s` (charLength), never part of one.
std::string_view leftChars(std::string_view s, size_t n);
/// The last `n` characters of `s` (charLength), never part of one.
std::string_view rightChars(std::string_view s, size_t n);
/// Whether `name` fits `mask`: "*" stands for any characters, "?" for one
/// (charLength); with `ignoreCase` both are compared as Upper() folds them.
bool nameMatches(std::string_view mask, std::string_view name, bool ignoreCase);

}  // namespace zorv
