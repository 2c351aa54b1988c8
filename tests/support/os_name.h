#pragma once
// A path a test holds as std::filesystem spells it (the file system's bytes),
// handed to the platform calls as an OsPath: read as a name from outside, then
// given back to the file system, so every byte stays.

#include <filesystem>

#include "platform/runtime/os_path.h"

namespace zorv::test {

inline OsPath osPath(const std::filesystem::path& path) {
    return pathToUtf8(pathFromUtf8(path.native()));
}

}  // namespace zorv::test
