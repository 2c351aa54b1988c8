/*
 * Makes the user's own cache folder and creates files in it, or beside any target, so that a
 * half-written file never takes the target's place. A PendingFile goes through one sequence: the
 * constructor opens a temporary file, write fills it, commit syncs, closes and renames it, and the
 * destructor removes whatever was not renamed. Failures are turned into text from errno right
 * after the failing call.
 */
#include "platform/runtime/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

// Shared by setUserIdForTests and userId; while it is empty, userId gives the effective user id.
std::optional<uid_t>& injectedUid() {
    static std::optional<uid_t> uid;
    return uid;
}

uid_t userId() {
    return injectedUid().value_or(::geteuid());
}

std::string systemError() {
    return std::strerror(errno);
}

// A write may take fewer bytes than offered: when 4 of 10 are taken, the loop goes on with the
// other 6. An interrupted call is repeated, and a result of 0 counts as failure so that the loop
// cannot spin.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void setUserIdForTests(std::optional<uid_t> uid) {
    injectedUid() = uid;
}

bool isPrivateFolder(const std::string& folder, std::string* why) {
    struct stat st {};
    const auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // lstat looks at the name itself; stat would follow a link and the next test could not see it.
    if (os::lstat(pathToUtf8(folder), &st) != 0) return refuse(systemError());
    if (S_ISLNK(st.st_mode)) return refuse("it is a link");
    if (!S_ISDIR(st.st_mode)) return refuse("it is not a folder");
    if (st.st_uid != userId()) return refuse("it belongs to another user");
    // Mode 0755 passes and 0775 does not; read access is not looked at.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return refuse("others can write in it");
    return true;
}

std::string privateCacheFolder(std::string* why) {
    std::string base;
    // Only a path from the root counts, so a relative XDG_CACHE_HOME falls through to HOME.
    if (const OsPath cache = os::getenv("XDG_CACHE_HOME"); cache.bytes().starts_with('/')) {
        base = pathFromUtf8(cache);
    } else if (const OsPath home = os::getenv("HOME"); home.bytes().starts_with('/')) {
        base = pathFromUtf8(home) + "/.cache";
    } else {
        if (why) *why = "neither XDG_CACHE_HOME nor HOME is set";
        return {};
    }
    os::mkdir(pathToUtf8(base), 0700);  // an existing one is left as it is
    const std::string folder = base + "/zorv";
    // A folder that is already there is accepted here, and mkdir leaves its mode alone, so the
    // check below has to judge it.
    if (os::mkdir(pathToUtf8(folder), 0700) != 0 && errno != EEXIST) {
        if (why) *why = systemError();
        return {};
    }
    std::string reason;
    if (!isPrivateFolder(folder, &reason)) {
        if (why) *why = folder + ": " + reason;
        return {};
    }
    return folder;
}

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
    static std::mt19937_64 random{std::random_device{}()};
    const std::string folder = folderOf(target_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "/.zorv-%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        // The temporary name lies in the target's own folder, since rename cannot move a file
        // across file systems.
        temp_ = pathToUtf8(folder + suffix);
        fd_ = os::open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name that is already taken is worth another random one.
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = systemError();
        // With no name kept, the destructor cannot unlink a file that this object did not create.
        temp_ = OsPath();
    }
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) os::unlink(temp_);
}

bool PendingFile::write(std::string_view bytes) {
    if (fd_ < 0) return false;
    if (writeAll(fd_, bytes)) return true;
    error_ = systemError();
    return false;
}

bool PendingFile::commit(long long minimumSize) {
    if (fd_ < 0) return false;
    struct stat st {};
    const bool synced = ::fsync(fd_) == 0 && ::fstat(fd_, &st) == 0;
    const int fd = fd_;
    // Cleared before the close, so that the destructor does not close the same number again,
    // whatever close returns.
    fd_ = -1;
    if (::close(fd) != 0 || !synced) {
        error_ = systemError();
        return false;
    }
    // With a minimumSize of 100, a file of 60 bytes is refused here and the target stays as it
    // was.
    if (st.st_size < minimumSize) {
        error_ = "the file was not written in full";
        return false;
    }
    if (os::rename(temp_, pathToUtf8(target_)) != 0) {
        error_ = systemError();
        return false;
    }
    // The temporary name is gone after the rename; clearing it leaves the destructor nothing to
    // remove.
    temp_ = OsPath();
    return true;
}

// "a.tar.gz" is followed by "a.tar_2.gz", as only the last dot counts. O_EXCL tests and creates in
// one step, so two callers cannot get the same file. The caller closes the descriptor.
int createNewFile(const std::string& folder, const std::string& name, std::string* path) {
    const size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate =
            folder + "/" + (n == 1 ? name : stem + "_" + std::to_string(n) + extension);
        const int fd = os::open(pathToUtf8(candidate),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (path) *path = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace zorv
