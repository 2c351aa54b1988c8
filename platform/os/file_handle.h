#pragma once
// An open file descriptor with positioned reads and writes and advisory
// open-file-description byte-range locks.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/runtime/os_path.h"
#include "zorv_alg_export.h"

namespace zorv {

class ZORV_ALG_EXPORT FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    /// Opens `path` for reading, or reading and writing; false with errno set on failure.
    bool open(const OsPath& path, bool writable);
    /// Creates `path`; fails when it exists, unless `replace` empties it.
    bool create(const OsPath& path, bool replace = false);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    /// The descriptor, -1 while closed.
    int descriptor() const { return fd_; }

    /// Current size in bytes; -1 on failure.
    int64_t size() const;
    /// Reads up to `n` bytes at `offset`; the count read, -1 on failure.
    int64_t readAt(int64_t offset, void* buf, size_t n) const;

    /// The readAt calls made through this handle and the bytes they asked for.
    struct ReadCount {
        uint64_t reads = 0;
        uint64_t bytes = 0;
        ReadCount& operator+=(const ReadCount& o) {
            reads += o.reads;
            bytes += o.bytes;
            return *this;
        }
    };
    const ReadCount& readCount() const { return readCount_; }
    /// Writes all `n` bytes at `offset`.
    bool writeAt(int64_t offset, const void* buf, size_t n) const;
    bool truncate(int64_t size) const;
    bool sync() const;

    enum class Lock { Read, Write, None };
    /// Sets (or with None releases) a lock on `length` bytes at `offset`,
    /// without waiting; false when another opener holds a conflicting one.
    bool lock(Lock kind, int64_t offset, int64_t length) const;

private:
    int fd_ = -1;
    mutable ReadCount readCount_;
};

}  // namespace zorv
