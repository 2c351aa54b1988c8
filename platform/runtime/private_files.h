#pragma once
// Files the library writes for the user alone: a folder that only the user
// can write in, and files created under a fresh name there and then renamed
// into place, so that no link or file planted by someone else is written
// through.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "os_path.h"

namespace zorv {

/// Whether `folder` (Windows-1252) is a real folder (no link) owned by the
/// user that group and others cannot write in; when not, `why` tells.
bool isPrivateFolder(const std::string& folder, std::string* why = nullptr);

/// The user's own folder for the library's files: $XDG_CACHE_HOME/zorv
/// (~/.cache/zorv when unset), created with mode 0700 when missing.  Empty,
/// with `why` set, when it cannot be made or is not the user's own.
std::string privateCacheFolder(std::string* why = nullptr);

/// The user id the folder checks compare with (tests only; nothing: the
/// process's own).
void setUserIdForTests(std::optional<uid_t> uid);

/// A new file of mode 0600 beside a target, under a fresh name (O_EXCL,
/// O_NOFOLLOW); `commit` renames it over the target, and a file that is
/// not committed is removed.
class PendingFile {
public:
    /// Prepares a file for `target`; `isOpen` tells whether that worked.
    explicit PendingFile(std::string target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    /// The open descriptor; the caller writes through it and leaves closing to `commit`.
    int fd() const { return fd_; }
    /// Writes all bytes; false on any failure.
    bool write(std::string_view bytes);
    /// Closes the file and renames it over the target when it holds at least
    /// `minimumSize` bytes; false (and nothing replaced) otherwise.
    bool commit(long long minimumSize = 0);
    /// Why the last step failed.
    const std::string& error() const { return error_; }

private:
    std::string target_;
    OsPath temp_;
    int fd_ = -1;
    std::string error_;
};

/// A file that did not exist before, created with mode 0600 and O_EXCL in
/// `folder`: `name` itself, else `name` with "_2", "_3", ... before its
/// extension.  Returns the open descriptor and sets `path`; -1 on failure.
int createNewFile(const std::string& folder, const std::string& name, std::string* path);

}  // namespace zorv
