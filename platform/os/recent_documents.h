#pragma once
// The desktop's list of recently used documents
// ($XDG_DATA_HOME/recently-used.xbel).

#include <string>

namespace zorv {

/// Adds a file to the list, or marks it as used again; false when the list could not be written.
bool addRecentDocument(const std::string& path);
/// The path of the list.
std::string recentDocumentsFile();

}  // namespace zorv
