/*
 * Answers questions about a path by asking the file system anew on each call, so results follow
 * changes on disk. The stored path stays as given; FullPath makes it absolute, and the queries
 * convert that to UTF-8 before statFile looks it up.
 */
#include "platform/os/file_spec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

std::optional<struct stat> statFile(const OsPath& path) {
    struct stat st {};
    // Folders, devices and sockets count as missing, just like a failed stat.
    if (os::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st;
}

std::optional<std::tm> localWriteTime(const OsPath& path) {
    const auto st = statFile(path);
    if (!st) return std::nullopt;
    std::tm tm{};
    const time_t t = st->st_mtim.tv_sec;
    if (!localtime_r(&t, &tm)) return std::nullopt;
    return tm;
}

}  // namespace

FileSpec::FileSpec(std::string_view path) : path_(path) {}

std::string FileSpec::FullPath() const {
    std::string p = path_;
    for (char& c : p)
        if (c == '\\') c = '/';
    // An empty path stays empty instead of becoming the working folder.
    if (p.empty() || p.front() == '/') return p;
    const OsPath cwd = os::getcwd();
    // Without a working folder the path stays relative.
    if (cwd.empty()) return p;
    std::string dir = pathFromUtf8(cwd);
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + p;
}

bool FileSpec::Exists() const {
    return !path_.empty() && statFile(pathToUtf8(FullPath())).has_value();
}

int64_t FileSpec::Size() const {
    const auto st = statFile(pathToUtf8(FullPath()));
    return st ? static_cast<int64_t>(st->st_size) : 0;
}

Date FileSpec::DateChanged() const {
    const auto tm = localWriteTime(pathToUtf8(FullPath()));
    // tm counts years from 1900 and months from 0: 124 and 0 mean January 2024.
    return tm ? Date::fromYmd(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday) : Date();
}

std::string FileSpec::TimeChanged() const {
    const auto tm = localWriteTime(pathToUtf8(FullPath()));
    if (!tm) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm->tm_hour, tm->tm_min, tm->tm_sec);
    return buf;
}

bool FileSpec::Copy(std::string_view target) const {
    std::string t(target);
    for (char& c : t)
        if (c == '\\') c = '/';
    // The target is not made absolute here, unlike the source.
    return os::copy_file(pathToUtf8(FullPath()), pathToUtf8(t), true);
}

}  // namespace zorv
