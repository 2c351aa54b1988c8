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
    /// `name` with `suffix` right after it (an extension, a temporary suffix).
    friend OsPath operator+(const OsPath& name, const OsPath& suffix) {
        return OsPath(name.bytes_ + suffix.bytes_);
    }
    /// A part of the name, cut where the caller found a "/" or "." in bytes().
    OsPath substr(size_t pos, size_t count = std::string::npos) const {
        return OsPath(bytes_.substr(pos, count));
    }

private:
    friend OsPath pathToUtf8(std::string_view path);
    explicit OsPath(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};

/// File-system paths: a path as the OS holds it (UTF-8, or any bytes) as
/// library text.  Windows-1252 characters become their bytes; any other
/// character is kept as 0x81 and its UTF-8 bytes, a byte that is not UTF-8 as
/// 0x8D and its two hex digits, which pathToUtf8 and pathToQString turn back,
/// so the path reaches the OS byte for byte and shows as it is.
std::string pathFromUtf8(const OsPath& osPath);
/// As above, for a UTF-8 text that names a path but does not come from a
/// file call (an argument, a settings value).
std::string pathFromUtf8(std::string_view utf8);
/// A path (or a text that names paths) for the OS: as ansiToUtf8, with the
/// kept characters and bytes of pathFromUtf8 turned back.
OsPath pathToUtf8(std::string_view path);

}  // namespace zorv
