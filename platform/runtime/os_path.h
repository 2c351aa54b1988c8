#pragma once
// A name in the file system's spelling (the OS's bytes, UTF-8 as a rule),
// apart from library text (Windows-1252).  Made by pathToUtf8 and by the
// wrappers of os_files.h; turned back into library text by pathFromUtf8.

#include <compare>
#include <string>
#include <string_view>

namespace zorv {

class OsPath {
public:
    OsPath() = default;
    /// For the wrappers of os_files.h only: a name as the OS gave it.
    static OsPath fromOs(std::string bytes) { return OsPath(std::move(bytes)); }

    const char* c_str() const noexcept { return bytes_.c_str(); }
    /// The bytes, for texts that carry a name but are no file call (an argument list, a URL).
    const std::string& bytes() const noexcept { return bytes_; }
    bool empty() const noexcept { return bytes_.empty(); }
    auto operator<=>(const OsPath&) const = default;

    /// `dir` and `name` with one "/" between them (`name` alone when `dir` is empty).
    friend OsPath operator/(const OsPath& dir, const OsPath& name) {
        if (dir.empty()) return name;
        std::string joined = dir.bytes_;
        if (joined.back() != '/') joined += '/';
        return OsPath(joined + name.bytes_);
    }

private:
    friend OsPath pathToUtf8(std::string_view path);
    explicit OsPath(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};

}  // namespace zorv
