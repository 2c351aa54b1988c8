#pragma once
// Taking paths apart, the current folder as text, and folder tests.
// Paths are native "/" paths; splitting accepts "/" and "\" alike.

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

/// The folder part with its trailing separator; "" when the path holds no separator.
std::string LeesAlleenFileDir(std::string_view cPath);
/// The text after the last separator (name and extension).
std::string LeesAlleenFileNm(std::string_view cPath);
/// The extension without the point, in its own case; "" when the name holds no point.
std::string LeesAlleenFileExt(std::string_view cPath);

/// The working folder with a trailing "/".  With a drive (a mount point):
/// that drive's current folder in the same form; "" for a drive letter or
/// anything that is not a mount point.
std::string CurDriveDir(std::optional<std::string_view> cDrive = std::nullopt);

/// Whether the folder exists (with or without trailing separator).
bool IsDir(std::string_view cPath);
/// Whether the file exists in the working folder.
bool FileCurDir(std::string_view cFileNm);
/// The parent folder with a trailing "/", or "" when either folder is missing.
std::string LeesHogereDir(std::string_view cPath);

/// Whether `c` separates folders in a path text ("/" or "\").
inline bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace zorv
