#pragma once
// The runtime's directory listing: rows of name, size, date, time and
// attribute letters for a name or a mask, sorted by name ignoring case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/date.h"

namespace zorv {

/// One entry of a listing.
struct DirRow {
    std::string name;        ///< without folder
    uint64_t size = 0;
    Date date;               ///< last write, local time
    std::string time;        ///< last write as hh:mm:ss
    std::string attributes;  ///< "D" folder, "H" hidden (name begins with "."), "R" read-only file
};

/// Lists `cPattern` (a folder part and a name or mask; "*" and "?" match
/// ignoring case, "*.*" every name).  Without attributes only ordinary files
/// are listed; "D" adds folders (with "." and ".."), "H" and "S" add hidden
/// entries.  A name without wildcards is found whether hidden or not.
std::vector<DirRow> Directory(std::string_view cPattern, std::string_view cAttributes = {});

/// Whether `name` fits the mask, ignoring case; "*.*" and "*" fit every name.
bool maskMatches(std::string_view mask, std::string_view name);
/// Whether the text holds "*" or "?".
bool hasWildcards(std::string_view text);

}  // namespace zorv
