#pragma once
// A file named by its path: full path, existence, size, last-write date and
// time, and copying.  Nothing is opened or held.  Exported: the zip engine's
// public classes take and return it.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/date.h"
#include "zorv_alg_export.h"

namespace zorv {

class ZORV_ALG_EXPORT FileSpec {
public:
    FileSpec() = default;
    /// A file named by `path` (Windows-1252; "/" or "\" separate folders).
    explicit FileSpec(std::string_view path);

    /// The path as given.
    const std::string& path() const { return path_; }
    /// The absolute path ("\" turned into "/", relative to the working folder).
    std::string FullPath() const;
    /// Whether a file (not a folder) of that name exists.
    bool Exists() const;
    /// The size in bytes; 0 when the file does not exist.
    int64_t Size() const;
    /// The local date of the last write; the null date when the file does not exist.
    Date DateChanged() const;
    /// The local time of the last write as "hh:mm:ss"; "" when the file does not exist.
    std::string TimeChanged() const;
    /// Copies the file to `target`, replacing a file there; true when done.
    bool Copy(std::string_view target) const;

private:
    std::string path_;
};

}  // namespace zorv
