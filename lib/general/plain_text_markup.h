#pragma once
// Plain text with a small markup of doubled characters turned into HTML.

#include <string>
#include <string_view>

namespace zorv {

/// Escapes special characters, then turns "__", "**", "!!", "##" and "||"
/// pairs into U, B, I, BIG and link elements, lines beginning with "~" into
/// definition lists and every CR LF into "<BR>".
std::string PlainTextMarkupHtml(std::string_view cText);

}  // namespace zorv
