#pragma once
// The one place where names reach the file system and come back from it.
// Every call takes and gives an OsPath (pathToUtf8 / pathFromUtf8), so a
// library text cannot reach the OS unconverted, nor a name from the OS become
// library text without pathFromUtf8.  The calls keep the meaning and the
// results of the OS calls they are named after.

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "os_path.h"

namespace zorv::os {

int open(const OsPath& path, int flags, mode_t mode = 0);
int openat(int dirFd, const OsPath& path, int flags, mode_t mode = 0);
int stat(const OsPath& path, struct ::stat* st);
int lstat(const OsPath& path, struct ::stat* st);
int fstatat(int dirFd, const OsPath& path, struct ::stat* st, int flags);
int access(const OsPath& path, int mode);
int unlink(const OsPath& path);
int unlinkat(int dirFd, const OsPath& path, int flags);
int rename(const OsPath& from, const OsPath& to);
int renameat(int fromDir, const OsPath& from, int toDir, const OsPath& to);
int mkdir(const OsPath& path, mode_t mode);
int mkdirat(int dirFd, const OsPath& path, mode_t mode);
int rmdir(const OsPath& path);
int chdir(const OsPath& path);
int chmod(const OsPath& path, mode_t mode);
int truncate(const OsPath& path, off_t size);
int utimensat(int dirFd, const OsPath& path, const struct timespec times[2], int flags);
int statvfs(const OsPath& path, struct ::statvfs* st);
int symlink(const OsPath& target, const OsPath& link);
/// A file, or an empty folder.
int remove(const OsPath& path);

DIR* opendir(const OsPath& path);
/// The next entry of `dir` ("." and ".." included); nothing at the end.
struct DirEntry {
    OsPath name;
    unsigned char type = DT_UNKNOWN;
};
std::optional<DirEntry> readdir(DIR* dir);

/// The working folder; empty (errno set) when it cannot be read.
OsPath getcwd();
/// The path from the root: `path` itself when it starts with "/", else the
/// working folder and `path` (nothing resolved).
OsPath absolute(const OsPath& path);
/// Empty (errno set) on failure.
OsPath realpath(const OsPath& path);
OsPath readlink(const OsPath& path);
/// `templ` ends in "XXXXXX", which becomes the name made.
int mkstemp(OsPath& templ);
int mkostemp(OsPath& templ, int flags);
/// The folder made, empty (errno set) on failure.
OsPath mkdtemp(const OsPath& templ);
/// The file of the program or library that holds `address`; empty when unknown.
OsPath loaded_file_of(const void* address);
/// Opens a shared library by its path (a bare name: the loader searches for it).
void* dlopen(const OsPath& path, int flags);
/// Starts `program` with `argv` (NULL-ended), as posix_spawn does; the result
/// is 0 or the error number.  posix_spawnp searches PATH for a bare name.
int posix_spawn(pid_t* pid, const OsPath& program, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attr, char* const argv[], char* const envp[]);
int posix_spawnp(pid_t* pid, const OsPath& program, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attr, char* const argv[], char* const envp[]);
/// Starts a program that runs on by itself, no child of this process:
/// `argv[0]` is its path, or a bare name searched along PATH.  0 once it
/// runs, else the error number of why it could not be started.
int spawn_detached(const std::vector<OsPath>& argv);
/// The value of an environment variable that names a path; empty when unset.
OsPath getenv(const char* name);

/// Whether the path names anything (a link: what it points to).
bool exists(const OsPath& path);
bool is_regular_file(const OsPath& path);
bool is_directory(const OsPath& path);
/// Whether two paths name the same file (false when either does not exist).
bool equivalent(const OsPath& a, const OsPath& b);
/// Whether two paths name the same file, also when it does not exist yet
/// (the same path once links, "." and ".." are resolved).
bool same_file(const OsPath& a, const OsPath& b);
/// The names in a folder without "." and ".."; empty when it cannot be read.
std::vector<OsPath> directory_entries(const OsPath& folder);
/// Makes the folder and those above it; true when it is there afterwards.
bool create_directories(const OsPath& path, mode_t mode = 0777);
/// The free space on the file system of `path`; -1 on failure.
long long space_free(const OsPath& path);
/// Removes a file or folder and all it holds; false when something stayed.
bool remove_all(const OsPath& path);
/// Copies a file to `to`, replacing it when `overwrite`; errno tells why not.
bool copy_file(const OsPath& from, const OsPath& to, bool overwrite);

std::ifstream ifstream(const OsPath& path, std::ios::openmode mode = std::ios::in);
std::ofstream ofstream(const OsPath& path, std::ios::openmode mode = std::ios::out);
std::fstream fstream(const OsPath& path, std::ios::openmode mode);

}  // namespace zorv::os
