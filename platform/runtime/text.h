#pragma once
// The runtime's text functions, 1-based as the system counts: a character is
// a byte of Windows-1252 text, positions start at 1, 0 means "not found".

#include <cstddef>
#include <string>
#include <string_view>

#include "zorv_alg_export.h"

namespace zorv {

/// Length in bytes.
inline size_t Len(std::string_view s) { return s.size(); }
/// Position (from 1) of the first occurrence of `what` in `s`; 0 when absent or `what` is empty.
size_t At(std::string_view what, std::string_view s);
/// Position (from 1) of the last occurrence of `what` in `s`; 0 when absent or `what` is empty.
size_t RAt(std::string_view what, std::string_view s);
/// `count` characters from position `start` (from 1); to the end when `count` is left out.
std::string SubStr(std::string_view s, long long start, long long count = -1);
std::string Left(std::string_view s, long long count);
std::string Right(std::string_view s, long long count);
/// ASCII upper and lower case, and the accented letters of Windows-1252.
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
/// Without trailing blanks.
std::string Trim(std::string_view s);
inline std::string RTrim(std::string_view s) { return Trim(s); }
/// Without leading blanks.
std::string LTrim(std::string_view s);
/// Without leading and trailing blanks.
ZORV_ALG_EXPORT std::string AllTrim(std::string_view s);
std::string Replicate(std::string_view s, long long times);
inline std::string Space(long long n) { return Replicate(" ", n); }
/// Every occurrence of `what` replaced by `with`.
std::string StrTran(std::string_view s, std::string_view what, std::string_view with = {});
/// `s` contains `what` (the runtime's `$` operator).
inline bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }
inline bool StartsWith(std::string_view s, std::string_view what) { return s.substr(0, what.size()) == what; }
/// The character with this code (0 to 255) as a one-byte text.
inline std::string Chr(int code) { return std::string(1, static_cast<char>(code)); }
/// The code (0 to 255) of the first character; 0 for the empty text.
inline int Asc(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// CR LF.
inline constexpr std::string_view CRLF = "\r\n";

}  // namespace zorv
