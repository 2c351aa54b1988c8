/*
 * Gives tests a folder on a separate file system and a file that is pinned by a bind mount. Each
 * constructor tries its mount and, if that fails, records a reason, so callers check path() or
 * held() first. The destructors undo whichever step succeeded.
 */
#include "tests/zip/other_file_system.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zorv::test {
namespace fs = std::filesystem;

OtherFileSystem::OtherFileSystem(const fs::path& at, uint64_t bytes, bool mountOnly) {
    fs::create_directories(at);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0) {
        mounted_ = true;
        path_ = at;
        return;
    }
    reason_ = "cannot mount a tmpfs on " + at.string() + ": " + std::strerror(errno);
    if (mountOnly) return;
    struct stat here {
    }, shm{};
    // Equal device numbers mean one file system; a failed stat rules the fallback out too.
    if (::stat(at.parent_path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev) {
        reason_ += "; /dev/shm is absent or on the same file system";
        return;
    }
    // mkdtemp replaces the X's in place, so this must be a writable string.
    std::string folder = "/dev/shm/zorvtestXXXXXX";
    if (!::mkdtemp(folder.data())) {
        reason_ += "; no folder can be made under /dev/shm";
        return;
    }
    path_ = folder;
}

OtherFileSystem::~OtherFileSystem() {
    if (mounted_) {
        ::umount2(path_.c_str(), MNT_DETACH);
    } else if (!path_.empty()) {
        // The error_code overload reports failures without throwing from the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
}

HeldFile::HeldFile(const fs::path& file, const fs::path& cover) : file_(file) {
    held_ = ::mount(cover.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (!held_) reason_ = "cannot mount a file over " + file.string() + ": " + std::strerror(errno);
}

void HeldFile::release() {
    if (held_) ::umount2(file_.c_str(), MNT_DETACH);
    held_ = false;
}

}  // namespace zorv::test
