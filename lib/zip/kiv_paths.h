#pragma once
// File-name texts: extension, name, folder and drive parts, joining a folder
// and a name.  "/" and "\" both separate folders; ":" counts only in a leading
// drive form such as "C:", so a Linux name holding ":" stays whole.  Nothing
// is looked up on disk except by `KivIsDir`.

#include <string>
#include <string_view>

namespace zorv {

/// From the last "." to the end when no separator follows it; else "".
std::string KivExtractFileExt(std::string_view path);
/// The name after the last separator, without its last dot and what follows.
std::string KivExtractFileName(std::string_view path);
/// Up to and including the last separator; "" when there is none.
std::string KivExtractFilePath(std::string_view path);
/// "C:" of "C:x..." (three characters at least), "\\server\share" of a
/// network path; "" otherwise, a Linux path included.
std::string KivExtractFileDrive(std::string_view path);
/// Joins folder and name with exactly one "/" ("\" becomes "/"); a trailing
/// "/" goes, except after a drive ("C:/") or as the root "/".
std::string KivConcatDir(std::string_view directory, std::string_view name);
/// Every "/" becomes "\" (for entry names inside archives).
std::string KivReplaceForwardSlash(std::string_view text);
/// Whether the path exists and is a folder.
bool KivIsDir(std::string_view path);

}  // namespace zorv
