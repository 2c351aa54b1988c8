#pragma once
// Drives, which on this system are mount points: the list of usable ones,
// the current folder of one, returning to a saved folder and drive tests.
// A drive letter is no mount point and gives the empty or failed result.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

/// One {drive text, drive} pair per usable mount point, sorted by name ignoring case.
std::vector<std::pair<std::string, std::string>> AllDrives();
/// The working folder, or the current folder of a drive (no trailing "/" below the root).
std::string CurDirectory(std::optional<std::string_view> cDrive = std::nullopt);
/// Changes to a saved folder given as an absolute path; TRUE when the change worked.
bool RestDirectory(std::string_view cPath);
/// Whether the drive (a mount point) can be entered; the working folder stays.
bool IsDriveReady(std::string_view cDrive);
/// Whether the drive (a mount point) holds a network file system.
bool IsDriveNetwork(std::string_view cRoot);

/// The current folder of a drive without trailing "/" (the working folder when
/// it lies on that drive, else the drive's root); "" when it is no mount point.
std::string driveCurrentFolder(std::string_view cDrive);

}  // namespace zorv
