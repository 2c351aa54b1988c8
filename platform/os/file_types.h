#pragma once
// What the desktop knows of a file's type, judged by its name: the type's
// name, its icon and the program that opens it (shared MIME database,
// icon theme, mimeapps.list and desktop entries).

#include <memory>
#include <string>

#include "platform/os/icon.h"

namespace zorv {

/// The type's description ("PDF document"); "" when the type is unknown.
std::string fileTypeName(const std::string& path);
/// The type's icon from the icon theme; null when the theme has none.
std::shared_ptr<Icon> fileTypeIcon(const std::string& path, bool large);
/// The full path of the desktop's default program for the type; "" when there is none.
std::string fileTypeProgram(const std::string& path);

}  // namespace zorv
