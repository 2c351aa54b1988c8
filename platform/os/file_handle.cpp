/*
 * Owns one file descriptor and wraps the positioned system calls on it. Opening, creating and move
 * assignment first close what the handle held, and -1 marks it closed, so a descriptor has one
 * owner. Reads and writes carry their own offset and leave the file position alone.
 */
#include "platform/os/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/runtime/os_files.h"

namespace zorv {

FileHandle::~FileHandle() {
    close();
}

// The source is left at -1, so its destructor does not close the descriptor that moved here.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), readCount_(std::exchange(other.readCount_, {})) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        readCount_ = std::exchange(other.readCount_, {});
    }
    return *this;
}

bool FileHandle::open(const OsPath& path, bool writable) {
    close();
    fd_ = os::open(path, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    return fd_ >= 0;
}

bool FileHandle::create(const OsPath& path, bool replace) {
    close();
    // O_EXCL makes the existence check and the creation one atomic step.
    fd_ = os::open(path, O_RDWR | O_CREAT | (replace ? O_TRUNC : O_EXCL) | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

void FileHandle::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int64_t FileHandle::size() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

int64_t FileHandle::readAt(int64_t offset, void* buf, size_t n) const {
    // Counted before reading, so short and failed reads add the full n as well.
    ++readCount_.reads;
    readCount_.bytes += n;
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done,
                            offset + static_cast<int64_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // End of file: the count so far is returned, so 100 bytes asked for at offset 50 of an
        // 80-byte file give 30.
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
}

bool FileHandle::writeAt(int64_t offset, const void* buf, size_t n) const {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done,
                             offset + static_cast<int64_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool FileHandle::truncate(int64_t size) const {
    return ::ftruncate(fd_, size) == 0;
}

bool FileHandle::sync() const {
    return ::fdatasync(fd_) == 0;
}

bool FileHandle::lock(Lock kind, int64_t offset, int64_t length) const {
    // The zeroed l_pid is required: F_OFD_SETLK rejects other values.
    struct flock fl {};
    fl.l_type = kind == Lock::Read ? F_RDLCK : kind == Lock::Write ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    // A length of 0 locks to the end of the file, however far it grows.
    fl.l_len = length;
    return fcntl(fd_, F_OFD_SETLK, &fl) == 0;
}

}  // namespace zorv
