#pragma once
// Rebuilding the index files of a data folder.

#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

/// Rebuilds, in the working folder, the index files of the rows of aDefs
/// ({table file, index file, key expression}) that cWhich selects, with a
/// progress window. cMode holding "ERROR" silences the warning for a table
/// that cannot be opened. TRUE when every selected index file was made.
bool MaakIndexFile(std::string_view cWhich, const Array& aDefs, std::string_view cMode = {});

}  // namespace zorv
