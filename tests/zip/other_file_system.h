#pragma once
// A folder on another file system than the test's own folder: a small tmpfs
// the test mounts (the tests run as root), or else a folder under /dev/shm
// when that is another file system.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zorv::test {

class OtherFileSystem {
public:
    /// Mounts a tmpfs of `bytes` on `at` (created); when that is not allowed
    /// and `mountOnly` is false, takes a new folder under /dev/shm instead
    /// when it lies on another file system than `at`'s parent.
    OtherFileSystem(const std::filesystem::path& at, uint64_t bytes, bool mountOnly);
    ~OtherFileSystem();
    OtherFileSystem(const OtherFileSystem&) = delete;
    OtherFileSystem& operator=(const OtherFileSystem&) = delete;

    /// The folder; empty when none was found (`reason` says why).
    const std::filesystem::path& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
    bool mounted_ = false;
};

/// A file that cannot be deleted while the object holds it: another file is
/// mounted over it (the tests run as root).
class HeldFile {
public:
    HeldFile(const std::filesystem::path& file, const std::filesystem::path& cover);
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool held() const { return held_; }
    const std::string& reason() const { return reason_; }
    void release();

private:
    std::filesystem::path file_;
    std::string reason_;
    bool held_ = false;
};

}  // namespace zorv::test
