/*
 * Hands the bytes of an OsPath to the file-system calls and wraps the names that come back with
 * OsPath::fromOs. The plain wrappers only forward, so their results and errno are those of the
 * call underneath. The other helpers add growing buffers, temporary names handed back, tests built
 * on stat and a few operations left to std::filesystem. Functions here share their names with the
 * global ones and hide them inside the namespace, so the OS calls need their leading "::"; without
 * it a wrapper would find itself first.
 */
#include "os_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>

// POSIX leaves this declaration to the program; spawn_detached passes the environment on to execve
// through it.
extern char** environ;

namespace zorv::os {

namespace fs = std::filesystem;

namespace {

// On a POSIX system fs::path holds plain bytes, so a name that is not UTF-8 passes through
// unchanged.
fs::path fsPath(const OsPath& path) {
    return fs::path(path.bytes());
}

}  // namespace

// The mode counts only when the flags can create a file (O_CREAT, O_TMPFILE), and the umask is
// still taken off it.
int open(const OsPath& path, int flags, mode_t mode) {
    return ::open(path.c_str(), flags, mode);
}
int openat(int dirFd, const OsPath& path, int flags, mode_t mode) {
    return ::openat(dirFd, path.c_str(), flags, mode);
}
int stat(const OsPath& path, struct ::stat* st) {
    return ::stat(path.c_str(), st);
}
int lstat(const OsPath& path, struct ::stat* st) {
    return ::lstat(path.c_str(), st);
}
int fstatat(int dirFd, const OsPath& path, struct ::stat* st, int flags) {
    return ::fstatat(dirFd, path.c_str(), st, flags);
}
int access(const OsPath& path, int mode) {
    return ::access(path.c_str(), mode);
}
int unlink(const OsPath& path) {
    return ::unlink(path.c_str());
}
int unlinkat(int dirFd, const OsPath& path, int flags) {
    return ::unlinkat(dirFd, path.c_str(), flags);
}
int rename(const OsPath& from, const OsPath& to) {
    return ::rename(from.c_str(), to.c_str());
}
int renameat(int fromDir, const OsPath& from, int toDir, const OsPath& to) {
    return ::renameat(fromDir, from.c_str(), toDir, to.c_str());
}
int mkdir(const OsPath& path, mode_t mode) {
    return ::mkdir(path.c_str(), mode);
}
int mkdirat(int dirFd, const OsPath& path, mode_t mode) {
    return ::mkdirat(dirFd, path.c_str(), mode);
}
int rmdir(const OsPath& path) {
    return ::rmdir(path.c_str());
}
int chdir(const OsPath& path) {
    return ::chdir(path.c_str());
}
int chmod(const OsPath& path, mode_t mode) {
    return ::chmod(path.c_str(), mode);
}
int truncate(const OsPath& path, off_t size) {
    return ::truncate(path.c_str(), size);
}
int utimensat(int dirFd, const OsPath& path, const struct timespec times[2], int flags) {
    return ::utimensat(dirFd, path.c_str(), times, flags);
}
int statvfs(const OsPath& path, struct ::statvfs* st) {
    return ::statvfs(path.c_str(), st);
}
// The target is stored as text and need not exist; a relative one is later resolved from the
// folder of the link, not from the working folder.
int symlink(const OsPath& target, const OsPath& link) {
    return ::symlink(target.c_str(), link.c_str());
}
int remove(const OsPath& path) {
    return std::remove(path.c_str());
}

DIR* opendir(const OsPath& path) {
    return ::opendir(path.c_str());
}

// The entry belongs to the stream and may be overwritten by the next read, so the name is copied
// out. Some file systems report DT_UNKNOWN as the type, and then only an lstat tells. A read error
// also gives nullopt; a caller that must tell it from the end sets errno to 0 first.
std::optional<DirEntry> readdir(DIR* dir) {
    const dirent* e = ::readdir(dir);
    if (!e) return std::nullopt;
    return DirEntry{OsPath::fromOs(e->d_name), e->d_type};
}

OsPath getcwd() {
    std::string buf(256, '\0');
    // ERANGE means the buffer is too small, so it doubles (256, 512, 1024) until the path fits;
    // any other error gives an empty path.
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
    // Cuts the string at the terminator getcwd wrote, or the unused zero bytes would become part
    // of the name.
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return OsPath::fromOs(std::move(buf));
}

OsPath absolute(const OsPath& path) {
    if (path.bytes().starts_with('/')) return path;
    return getcwd() / path;
}

OsPath realpath(const OsPath& path) {
    // With a null buffer realpath allocates the result with malloc, so it is copied into the
    // OsPath and then freed here.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    OsPath out = OsPath::fromOs(resolved);
    ::free(resolved);
    return out;
}

OsPath readlink(const OsPath& path) {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return {};
        // readlink adds no terminator and cuts a long target silently. A result that fills the
        // buffer may therefore be cut and is read again: a target of exactly 256 bytes is accepted
        // only in the second round, with 512.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return OsPath::fromOs(std::move(buf));
        }
        buf.resize(buf.size() * 2);
    }
}

int mkstemp(OsPath& templ) {
    // The call writes the chosen name over the X's, so it works on a copy; `templ` changes only
    // when a file was made. The caller owns the descriptor returned.
    std::string name = templ.bytes();
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) templ = OsPath::fromOs(std::move(name));
    return fd;
}

int mkostemp(OsPath& templ, int flags) {
    std::string name = templ.bytes();
    const int fd = ::mkostemp(name.data(), flags);
    if (fd >= 0) templ = OsPath::fromOs(std::move(name));
    return fd;
}

OsPath mkdtemp(const OsPath& templ) {
    std::string name = templ.bytes();
    if (!::mkdtemp(name.data())) return {};
    return OsPath::fromOs(std::move(name));
}

OsPath loaded_file_of(const void* address) {
    Dl_info info{};
    // Unlike most calls here, dladdr returns 0 for failure.
    if (::dladdr(address, &info) == 0 || !info.dli_fname) return {};
    return OsPath::fromOs(info.dli_fname);
}

void* dlopen(const OsPath& path, int flags) {
    return ::dlopen(path.c_str(), flags);
}

int posix_spawn(pid_t* pid, const OsPath& program, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
    return ::posix_spawn(pid, program.c_str(), actions, attr, argv, envp);
}

int posix_spawnp(pid_t* pid, const OsPath& program, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
    return ::posix_spawnp(pid, program.c_str(), actions, attr, argv, envp);
}

namespace {

// The program a bare name stands for along PATH; empty when none is there.
std::string searchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The bound is `<=` so that an empty last entry is seen too. An empty entry means the working
    // folder: "/bin::/opt" tries "/bin", "." and "/opt", in that order.
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        const std::string dir(dirs.substr(start, end - start));
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct ::stat st {};
        // A folder can carry the execute bit as well, so only a regular file counts as a program.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

// Forks twice: the child exits at once and is reaped here, so the program started by the
// grandchild is not left for this process to wait for. The call blocks until the exec has
// succeeded or failed.
int spawn_detached(const std::vector<OsPath>& argv) {
    if (argv.empty() || argv[0].empty()) return ENOENT;
    // Everything the children need is made before they are forked: after the
    // fork only calls that are safe in a copy of a threaded process remain.
    std::string program = argv[0].bytes();
    if (program.find('/') == std::string::npos) program = searchPath(program);
    if (program.empty()) return ENOENT;
    std::vector<std::string> args;
    for (const OsPath& a : argv) args.push_back(a.bytes());
    // The pointers are taken only once `args` is complete: a growing vector moves its strings, and
    // the text of a short string moves with it. execve needs the null pointer at the end.
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    // The grandchild tells through the pipe why it could not start; a start
    // closes the pipe unwritten.
    int pipe[2];
    // O_CLOEXEC makes a successful execve close the grandchild's write end, which the parent then
    // reads as end of file.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(pipe[0]);
        ::close(pipe[1]);
        return error;
    }
    if (child == 0) {
        ::close(pipe[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execve(program.c_str(), raw.data(), environ);
            // Reached only when execve failed, as it does not return otherwise.
            const int error = errno;
            (void)!::write(pipe[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            (void)!::write(pipe[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    int status = 0;
    // Collects the short-lived child so that no zombie stays; a signal only interrupts the wait,
    // which is then repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    // The parent's own write end is closed by now; while it was open this read could never see the
    // end of the pipe.
    while ((n = ::read(pipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(pipe[0]);
    // A full int is the errno of the failed fork or execve; end of file (n is 0) means the program
    // runs.
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

OsPath getenv(const char* name) {
    // A variable set to an empty text gives the same result as an unset one.
    const char* value = std::getenv(name);
    return value ? OsPath::fromOs(value) : OsPath();
}

bool exists(const OsPath& path) {
    struct ::stat st {};
    // Any failure of stat counts as absent, also a folder on the way that may not be searched or a
    // link that points nowhere.
    return ::stat(path.c_str(), &st) == 0;
}

bool is_regular_file(const OsPath& path) {
    struct ::stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const OsPath& path) {
    struct ::stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool equivalent(const OsPath& a, const OsPath& b) {
    struct ::stat sa {
    }, sb{};
    // Inode numbers are unique only within one file system, so the device has to match too.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool same_file(const OsPath& a, const OsPath& b) {
    if (a.empty() || b.empty()) return false;
    if (equivalent(a, b)) return true;
    std::error_code ea, eb;
    // Resolves the part of each path that exists and tidies the rest as text, so "/tmp/x/../new"
    // and "/tmp/new" agree before "new" is made.
    const fs::path ca = fs::weakly_canonical(fsPath(a), ea),
                   cb = fs::weakly_canonical(fsPath(b), eb);
    return !ea && !eb && ca == cb;
}

long long space_free(const OsPath& path) {
    struct ::statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return -1;
    // f_bfree counts units of f_frsize; both are widened before the product.
    return static_cast<long long>(st.f_bfree) * static_cast<long long>(st.f_frsize);
}

std::vector<OsPath> directory_entries(const OsPath& folder) {
    std::vector<OsPath> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        // The names keep the order in which the OS lists them, which is not sorted.
        if (name != "." && name != "..") names.push_back(OsPath::fromOs(std::string(name)));
    }
    ::closedir(d);
    return names;
}

bool create_directories(const OsPath& path, mode_t mode) {
    const std::string& p = path.bytes();
    // Makes each prefix in turn: "/a/b/c" gives "/a", "/a/b", "/a/b/c". The search starts at 1 to
    // pass over the root slash, and an empty path skips the loop.
    for (size_t slash = p.find('/', 1); !p.empty(); slash = p.find('/', slash + 1)) {
        const std::string part = p.substr(0, slash);
        // EEXIST is also reported when a plain file has the name, so the closing is_directory
        // decides.
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return is_directory(path);
}

bool remove_all(const OsPath& path) {
    std::error_code ec;
    fs::remove_all(fsPath(path), ec);
    // Callers look for the reason in errno, which std::filesystem does not promise to set. A path
    // that was not there is no error.
    if (ec) errno = ec.value();
    return !ec;
}

bool copy_file(const OsPath& from, const OsPath& to, bool overwrite) {
    std::error_code ec;
    const bool copied = fs::copy_file(
        fsPath(from), fsPath(to),
        overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
    if (ec) errno = ec.value();
    return copied && !ec;
}

std::ifstream ifstream(const OsPath& path, std::ios::openmode mode) {
    // A failed open shows only in the state of the stream returned, which the caller has to test.
    return std::ifstream(path.bytes(), mode);
}
std::ofstream ofstream(const OsPath& path, std::ios::openmode mode) {
    return std::ofstream(path.bytes(), mode);
}
std::fstream fstream(const OsPath& path, std::ios::openmode mode) {
    return std::fstream(path.bytes(), mode);
}

}  // namespace zorv::os
