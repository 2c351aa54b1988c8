#pragma once
// Directory listings of an FTP server taken apart: MLSD lines (facts, then
// the name) and LIST lines in the Unix and DOS forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/date.h"

namespace zorv::inet {

/// One listed entry; the name as the server sent it (UTF-8), the time local.
struct FtpListEntry {
    std::string name;
    int64_t size = 0;
    Date date;
    std::string time;  ///< "hh:mm:ss", "" when the line holds no time
    bool directory = false;
};

/// An MLSD line; nothing when it cannot be read or names no file or folder
/// ("." and the parent's entries are left out as well).
std::optional<FtpListEntry> parseMlsdLine(std::string_view line);
/// A LIST line in the Unix or DOS form; nothing when it cannot be read
/// ("total" lines, "." and "..").  A Unix line without a year is in the
/// past twelve months as counted from `today`.
std::optional<FtpListEntry> parseListLine(std::string_view line, Date today);
/// Whether a name may be shown and used: not empty, no "/" or control character.
bool usableName(std::string_view name);

}  // namespace zorv::inet
