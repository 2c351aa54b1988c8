#pragma once
// Matching of catalogue names against the patterns of the catalogue calls.

#include <string_view>

namespace zorv::sql {

/// Whether `name` matches `pattern` ignoring case, "%" standing for any
/// run of characters and "_" for one; an empty pattern matches everything.
bool matchesPattern(std::string_view name, std::string_view pattern);
/// Whether `type` is one of the listed table types ("Table", "'TABLE','VIEW'");
/// an empty list allows every type.
bool typeListed(std::string_view type, std::string_view list);

}  // namespace zorv::sql
