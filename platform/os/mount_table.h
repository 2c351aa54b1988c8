#pragma once
// The mount table of the running process, read from mountinfo.

#include <string>
#include <vector>

#include "platform/runtime/os_path.h"

namespace zorv {

struct MountEntry {
    std::string point;   ///< mount point, a library path (pathFromUtf8)
    std::string type;    ///< file-system type ("ext4", "nfs4", ...)
    std::string source;  ///< mounted source ("/dev/sdb1", "server:/share", ...), as `point`
};

/// The mounts listed in a mountinfo file, in its order (the last mount on a
/// point is the one in use); empty when the file cannot be read.
std::vector<MountEntry> readMountTable(
    const OsPath& mountInfoPath = pathToUtf8("/proc/self/mountinfo"));

/// Whether the type is a kernel file system that holds no user files.
bool isPseudoFileSystem(const std::string& type);
/// Whether the type is a network file system.
bool isNetworkFileSystem(const std::string& type);

}  // namespace zorv
