/*
 * Owns at most one temporary folder, named by path_, where an empty path_ means none. Create and
 * Adopt first remove the folder held before, Release gives it up without deleting, and Remove,
 * which the destructor also calls, deletes it.
 */
#include "lib/zip/kiv_private_temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "lib/zip/kiv_system.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {

bool KivPrivateTempDir::Create(std::string_view parent) {
    Remove();
    std::string base(parent);
    if (base.empty() && !KivGetTempPath(base)) return false;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    // mkdtemp replaces the six X with characters that make the name unique and creates the folder
    // in the same step.
    const OsPath made = os::mkdtemp(pathToUtf8(base + "/zipXXXXXX"));
    if (made.empty()) return false;
    path_ = pathFromUtf8(made);
    return true;
}

void KivPrivateTempDir::Adopt(std::string path) {
    Remove();
    path_ = std::move(path);
}

std::string KivPrivateTempDir::Release() {
    std::string path = std::move(path_);
    // A moved-from string has no promised content, so it is cleared to keep Remove from acting on
    // the released folder.
    path_.clear();
    return path;
}

void KivPrivateTempDir::Remove() {
    if (path_.empty()) return;
    // Only this user can write here, so the names read are the ones unlinked.
    const OsPath osPath = pathToUtf8(path_);
    // O_NOFOLLOW makes the open fail if the path itself has become a symbolic link.
    const int fd = os::open(osPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            // Names are collected first, so that unlinking does not disturb the directory reading.
            std::vector<OsPath> names;
            while (const auto e = os::readdir(dir)) {
                if (e->name.bytes() != "." && e->name.bytes() != "..") names.push_back(e->name);
            }
            // With flag 0 unlinkat removes files, not subfolders.
            for (const OsPath& name : names) os::unlinkat(::dirfd(dir), name, 0);
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    os::rmdir(osPath);
    path_.clear();
}

}  // namespace zorv
