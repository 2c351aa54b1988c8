#pragma once
// Texts of the user's locale from glibc, asked for by the Windows item
// numbers (LCTYPE) that callers use.  Tests can name the locale to read.

#include <cstdint>
#include <optional>
#include <string>

namespace zorv {

/// The item's text (Windows-1252) in the user's locale; "" when the locale has no such item.
std::string localeItem(uint32_t lctype);
/// Reads the named locale ("nl_NL.UTF-8") instead of the user's; nothing restores the user's.
void setLocaleOverride(std::optional<std::string> name);

}  // namespace zorv
