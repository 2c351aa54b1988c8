#pragma once
// The remembered default data folder, the check that a file is a usable
// table with its memo file, and free temporary index file names.

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

/// With a logic value (TRUE or FALSE alike) stores the working folder as the
/// default data folder first; returns the default ("" while never set).
std::string DefaultDbfDir(std::optional<bool> uSet = std::nullopt);
/// Whether the working folder is the default data folder (case counts).
bool IsDefaultDbfDir();
/// "" when the file is a table whose memo file is present, else one complaint.
std::string DbfFileStatus(std::string_view cFile);
/// A TMPnnnnn.NTX name under the folder prefix that does not exist yet ("" when
/// none of the examined numbers is free); old ones met on the way are deleted.
std::string LeesTmpIndexFileNm(std::string_view cDir = {});

/// Forgets the default data folder (tests only).
void resetDefaultDbfDirForTests();

}  // namespace zorv
