/*
 * Reads and writes one file at a position the object keeps itself, and turns errno values into
 * MS-DOS codes. Reads and writes pass openOrFail first and then go through readRaw or writeRaw,
 * which move the position and record the outcome; ReadLine does its own reading. Two error records
 * exist: error_ in each object and lastFileError shared by the process, which Close and
 * UpdateError copy into the object. size_ is a snapshot, renewed when the file is opened and after
 * writes.
 */
#include "lib/zip/kiv_file_bin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "lib/zip/kiv_dates.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

// The last file error of the process, as the runtime's file functions keep it.
uint32_t lastFileError = 0;

// Must run before any other call that could change errno.
uint32_t noteErrno() {
    lastFileError = kivDosError(errno);
    return lastFileError;
}

// Gives -1 on failure and leaves errno set for the caller to translate.
int64_t currentSize(const FileHandle& f) {
    struct stat st {};
    if (::fstat(f.descriptor(), &st) != 0) return -1;
    return st.st_size;
}

}  // namespace

// Out of line: the file layer's types stay inside the library.
KivFileBin::KivFileBin() = default;
KivFileBin::KivFileBin(const zorv::FileSpec& spec) : spec_(spec) {}
KivFileBin::KivFileBin(std::string_view path) : spec_(zorv::FileSpec(path)) {}
KivFileBin::~KivFileBin() = default;

// Several errno values share one code, and unlisted ones become 31. A missing folder within a path
// is ENOENT on POSIX and so gives 2; code 3 arises when a path component is not a folder.
uint32_t kivDosError(int e) {
    switch (e) {
        case 0:
            return KivFileBin::KIV_NOERROR;
        case ENOENT:
            return KivFileBin::KIV_FILE_NOT_FOUND;
        case ENOTDIR:
            return KivFileBin::KIV_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return KivFileBin::KIV_TOO_MANY_OPEN;
        case EACCES:
        case EPERM:
        case EISDIR:
            return KivFileBin::KIV_ACCESS_DENIED;
        case EBADF:
            return KivFileBin::KIV_INVALID_HANDLE;
        case ENOMEM:
            return KivFileBin::KIV_NOT_ENOUGH_MEMORY;
        case EROFS:
            return KivFileBin::KIV_WRITE_PROTECT;
        case EBUSY:
        case ETXTBSY:
            return KivFileBin::KIV_SHARING_VIOLATION;
        case EEXIST:
            return KivFileBin::KIV_FILE_EXISTS;
        case EINVAL:
            return KivFileBin::KIV_INVALID_PARAMETER;
        case ENOSPC:
        case EDQUOT:
            return KivFileBin::KIV_DISK_FULL;
        case ENAMETOOLONG:
            return KivFileBin::KIV_NAME_TOO_LONG;
        case EFBIG:
        case EOVERFLOW:
            return KivFileBin::KIV_FILE_TOO_LARGE;
        default:
            return KivFileBin::KIV_GENERAL_FAILURE;
    }
}

void KivFileBin::fail(uint32_t code) {
    error_ = code;
    lastFileError = code;
}

void KivFileBin::succeed() {
    error_ = 0;
    lastFileError = 0;
}

bool KivFileBin::openOrFail() {
    if (IsOpen()) return true;
    // Sets the object's code alone; lastFileError keeps its value, so a following UpdateError or
    // Close replaces the 6.
    error_ = KIV_INVALID_HANDLE;
    return false;
}

int KivFileBin::Create(uint32_t) {
    Close();
    const OsPath path = spec_ ? pathToUtf8(spec_->FullPath()) : OsPath();
    if (!file_.create(path, true)) {
        error_ = noteErrno();
        return -1;
    }
    position_ = 0;
    succeed();
    UpdateSize();
    return file_.descriptor();
}

int KivFileBin::Open(uint32_t mode) {
    Close();
    const OsPath path = spec_ ? pathToUtf8(spec_->FullPath()) : OsPath();
    // The low two bits decide: 0x42 & 3 is 2 and asks for writing, 0x40 & 3 is 0 and does not.
    if (!file_.open(path, (mode & 3) != 0)) {
        error_ = noteErrno();
        return -1;
    }
    const int64_t size = currentSize(file_);
    if (size < 0 || size > kMaxSize) {
        // Positions beyond 2 GiB - 1 cannot be told to the archive code.
        file_.close();
        fail(size < 0 ? kivDosError(errno) : KIV_FILE_TOO_LARGE);
        return -1;
    }
    position_ = 0;
    size_ = static_cast<uint32_t>(size);
    succeed();
    return file_.descriptor();
}

uint32_t KivFileBin::Close() {
    if (IsOpen()) {
        file_.close();
        lastFileError = 0;
        size_ = 0;
        position_ = 0;
    }
    // After a real close this is 0. On a closed object it takes over the shared code, which
    // another object may have set.
    error_ = lastFileError;
    return error_;
}

uint32_t KivFileBin::Commit() {
    if (!openOrFail()) return error_;
    if (::fsync(file_.descriptor()) != 0)
        error_ = noteErrno();
    else
        succeed();
    return error_;
}

std::string KivFileBin::errorText(uint32_t code) {
    switch (code) {
        case KIV_NOERROR:
            return "";
        case KIV_FILE_NOT_FOUND:
            return "File not found";
        case KIV_PATH_NOT_FOUND:
            return "Path not found";
        case KIV_TOO_MANY_OPEN:
            return "Too many open files";
        case KIV_ACCESS_DENIED:
            return "Access denied";
        case KIV_INVALID_HANDLE:
            return "Invalid handle";
        case KIV_NOT_ENOUGH_MEMORY:
            return "Not enough memory";
        case KIV_WRITE_PROTECT:
            return "Disk is write-protected";
        case KIV_GENERAL_FAILURE:
            return "General failure";
        case KIV_SHARING_VIOLATION:
            return "Sharing violation";
        case KIV_FILE_EXISTS:
            return "File exists";
        case KIV_INVALID_PARAMETER:
            return "Invalid parameter";
        case KIV_DISK_FULL:
            return "Not enough space on the disk";
        case KIV_NEGATIVE_SEEK:
            return "Seek before the start of the file";
        case KIV_NAME_TOO_LONG:
            return "File name too long";
        case KIV_FILE_TOO_LARGE:
            return "File too large";
        case KIV_WRITE_SHORT:
            return "Disk Full";
        case KIV_READ_SHORT:
            return "Read error";
        default:
            return "Error " + std::to_string(code);
    }
}

int64_t KivFileBin::readRaw(void* buffer, uint32_t n) {
    // For n = 0 the file is not touched, yet succeed() below still clears the error codes.
    const int64_t got = n == 0 ? 0 : file_.readAt(position_, buffer, n);
    // A failed read returns 0 just as the end of the file does; the error code tells them apart,
    // and the position stays.
    if (got < 0) {
        error_ = noteErrno();
        return 0;
    }
    position_ += got;
    succeed();
    return got;
}

int64_t KivFileBin::writeRaw(const void* buffer, uint32_t n) {
    // Checked before anything is written, so a refused block leaves the file as it was. Ending
    // exactly at kMaxSize is allowed.
    if (position_ + int64_t{n} > kMaxSize) {
        fail(KIV_FILE_TOO_LARGE);
        return 0;
    }
    // Cleared so that a failed write which sets no errno is recognised below and reported as a
    // short write, not under a stale code.
    errno = 0;
    if (n > 0 && !file_.writeAt(position_, buffer, n)) {
        if (errno != 0)
            error_ = noteErrno();
        else
            fail(KIV_WRITE_SHORT);
        // Part of the block may have reached the file, so the size is measured again although the
        // position does not move.
        UpdateSize();
        return 0;
    }
    position_ += n;
    succeed();
    UpdateSize();
    return n;
}

uint32_t KivFileBin::ReadBlock(void* buffer, uint32_t n) {
    if (!openOrFail()) return 0;
    // Returns with the error code untouched, whereas ReadBuffer with n = 0 clears it through
    // readRaw.
    if (n == 0) return 0;
    return static_cast<uint32_t>(readRaw(buffer, n));
}

uint32_t KivFileBin::ReadBuffer(void* buffer, uint32_t n) {
    if (!openOrFail()) return 0;
    return static_cast<uint32_t>(readRaw(buffer, n));
}

std::string KivFileBin::ReadStr(uint32_t n) {
    if (!openOrFail()) return {};
    // No more room than the file still holds, whatever is asked.
    const int64_t left = std::max<int64_t>(0, currentSize(file_) - position_);
    // With n = 4 and one byte left, one byte is reserved and read. A failed measurement or a
    // position past the end gives 0.
    std::string out(static_cast<size_t>(std::min<int64_t>(n, left)), '\0');
    const int64_t got = readRaw(out.data(), static_cast<uint32_t>(out.size()));
    out.resize(static_cast<size_t>(got));
    return out;
}

uint32_t KivFileBin::Read(std::string& buffer, std::optional<uint32_t> n) {
    uint32_t want = n ? *n : static_cast<uint32_t>(std::min<size_t>(buffer.size(), kMaxSize));
    // The default applies just when `n` is omitted; an explicit 0 reads nothing and empties the
    // buffer.
    if (!n && want == 0) want = 2048;
    // Tested here although ReadStr tests it too, because assigning ReadStr's empty result would
    // wipe the caller's buffer.
    if (!openOrFail()) return 0;
    buffer = ReadStr(want);
    return static_cast<uint32_t>(buffer.size());
}

uint32_t KivFileBin::ReadText(std::string& buffer, uint32_t n) {
    if (!openOrFail()) return 0;
    // Never grows the text; bytes beyond the count read keep their old content.
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(n, buffer.size()));
    return static_cast<uint32_t>(readRaw(buffer.data(), want));
}

// Reads ahead in chunks but moves the position by the bytes used alone, so the next call starts
// right after the line end. For "ab\r\ncd" it returns "ab" and moves by 4. With a maximum of 2 it
// also returns "ab" but moves by 2, and the next call meets the line end. An empty line and the
// end of the file both give an empty text; Eof tells them apart.
std::string KivFileBin::ReadLine(uint32_t maximum) {
    if (!openOrFail()) return {};
    std::string line;
    char chunk[512];
    bool ended = false;
    while (!ended && line.size() < maximum) {
        const int64_t got = file_.readAt(position_, chunk, sizeof chunk);
        if (got < 0) {
            error_ = noteErrno();
            return line;
        }
        if (got == 0) break;
        int64_t used = 0;
        while (used < got && line.size() < maximum) {
            const char c = chunk[used++];
            if (c == '\n') {
                ended = true;
                break;
            }
            line += c;
        }
        position_ += used;
    }
    // The carriage return counted towards the maximum, and it is also dropped when no line feed
    // follows.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    succeed();
    return line;
}

uint8_t KivFileBin::ReadByte() {
    const std::string s = ReadStr(1);
    return s.empty() ? 0 : static_cast<uint8_t>(s[0]);
}

// Bytes 0x34 0x12 give 0x1234. Bytes missing at the end of the file count as 0, so a lone 0x34
// gives 0x0034 with no error code set.
uint16_t KivFileBin::ReadWord() {
    const std::string s = ReadStr(2);
    uint16_t v = 0;
    for (size_t i = 0; i < s.size(); ++i)
        v |= static_cast<uint16_t>(static_cast<uint8_t>(s[i]) << (8 * i));
    return v;
}

int16_t KivFileBin::ReadShort() {
    return static_cast<int16_t>(ReadWord());
}

uint32_t KivFileBin::ReadDWord() {
    const std::string s = ReadStr(4);
    uint32_t v = 0;
    for (size_t i = 0; i < s.size(); ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << (8 * i);
    return v;
}

int32_t KivFileBin::ReadLong() {
    return static_cast<int32_t>(ReadDWord());
}

bool KivFileBin::Eof() {
    if (!openOrFail()) return true;
    // Measured on each call, so growth of the file is noticed; a failed measurement gives -1 and
    // therefore true.
    return position_ >= currentSize(file_);
}

uint32_t KivFileBin::WriteBlock(const void* buffer, uint32_t n) {
    if (!openOrFail()) return 0;
    if (n == 0) return 0;
    return static_cast<uint32_t>(writeRaw(buffer, n));
}

uint32_t KivFileBin::WriteBuffer(const void* buffer, uint32_t n) {
    if (!openOrFail()) return 0;
    return static_cast<uint32_t>(writeRaw(buffer, n));
}

uint32_t KivFileBin::Write(std::string_view text, std::optional<uint32_t> n) {
    if (!openOrFail()) return 0;
    const uint32_t count =
        static_cast<uint32_t>(std::min<size_t>(n ? *n : text.size(), text.size()));
    return static_cast<uint32_t>(writeRaw(text.data(), count));
}

uint32_t KivFileBin::WriteLine(std::string_view text, std::optional<uint32_t> n) {
    if (!openOrFail()) return 0;
    // The line end is joined to the text so that both go out in one write, and it counts in the
    // result: "abc" returns 5.
    std::string line(text.substr(0, std::min<size_t>(n ? *n : text.size(), text.size())));
    line += "\r\n";
    return static_cast<uint32_t>(writeRaw(line.data(), static_cast<uint32_t>(line.size())));
}

// Moves the object's own position without a system call for seeking. An origin other than 1 or 2
// counts from the start, and a target past the end of the file is accepted up to kMaxSize. A
// refused move returns the old position: from 10, offset -20 with origin 1 gives -10, sets code
// 131 and returns 10.
uint32_t KivFileBin::Seek(int32_t offset, int origin) {
    if (!openOrFail()) return 0;
    int64_t base = 0;
    if (origin == 1) base = position_;
    if (origin == 2) {
        base = currentSize(file_);
        if (base < 0) {
            error_ = noteErrno();
            return static_cast<uint32_t>(position_);
        }
    }
    const int64_t target = base + offset;
    if (target < 0) {
        fail(KIV_NEGATIVE_SEEK);
    } else if (target > kMaxSize) {
        fail(KIV_FILE_TOO_LARGE);
    } else {
        position_ = target;
        succeed();
    }
    return static_cast<uint32_t>(position_);
}

uint32_t KivFileBin::Tell() const {
    return IsOpen() ? static_cast<uint32_t>(position_) : 0;
}

void KivFileBin::Rewind() {
    if (!openOrFail()) return;
    position_ = 0;
    succeed();
}

// For n = 70000 the blocks are 32000, 32000 and 6000. A closed source returns 0 without setting an
// error code.
uint32_t KivFileBin::CopyFrom(KivFileBin& source, uint32_t n) {
    if (!source.IsOpen()) return 0;
    std::vector<char> buffer(kCopyBlock);
    uint32_t remaining = n;
    while (remaining > 0 && !source.Eof()) {
        const uint32_t got = source.ReadBlock(buffer.data(), std::min(kCopyBlock, remaining));
        if (got == 0) break;  // a source that delivers nothing ends the copy
        // A block not written in full is left out of the result, but the source has already moved
        // past it.
        if (WriteBlock(buffer.data(), got) < got) break;
        remaining -= got;
    }
    return n - remaining;
}

Date KivFileBin::DateChanged() const {
    return spec_ ? spec_->DateChanged() : Date();
}

std::string KivFileBin::TimeChanged() const {
    return spec_ ? spec_->TimeChanged() : std::string();
}

Date KivFileBin::DateChanged(Date date) {
    if (!spec_) return {};
    const bool wasOpen = IsOpen();
    // Read mode is enough, because futimens goes by the ownership of the file and not by the
    // descriptor's access. The file is closed again below if it was closed before.
    if (!wasOpen) Open(0);
    if (!IsOpen()) return {};
    // The time passes through a packed word with 2-second steps, so 10:20:31 is stored as
    // 10:20:30.
    SetDateTime2(KivDate2PackedWord(date), KivTime2PackedWord(TimeChanged()));
    if (!wasOpen) Close();
    return spec_->DateChanged();
}

std::string KivFileBin::TimeChanged(std::string_view time) {
    // Without a `FileSpec` the given text comes straight back, unlike the date setter, which
    // returns the null date.
    if (!spec_) return std::string(time);
    const bool wasOpen = IsOpen();
    if (!wasOpen) Open(0);
    if (!IsOpen()) return {};
    SetDateTime2(KivDate2PackedWord(DateChanged()), KivTime2PackedWord(time));
    if (!wasOpen) Close();
    return spec_->TimeChanged();
}

uint32_t KivFileBin::GetDateTime() {
    if (!IsOpen()) return 0;
    struct stat st {};
    if (::fstat(file_.descriptor(), &st) != 0) return 0;
    return kivPackLocalTime(st.st_mtim.tv_sec);
}

bool KivFileBin::SetDateTime(uint32_t packed) {
    if (!IsOpen()) return false;
    time_t moment = 0;
    if (!kivUnpackLocalTime(packed, moment)) return false;
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // last-write time in whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {moment, 0}};
    return ::futimens(file_.descriptor(), times) == 0;
}

uint32_t KivFileBin::UpdateError() {
    error_ = lastFileError;
    return error_;
}

uint32_t KivFileBin::UpdateSize() {
    const int64_t s = IsOpen() ? currentSize(file_) : 0;
    // A file that has grown past the limit by other means is reported as 2147483647, and one that
    // cannot be measured as 0; the error code is not changed.
    size_ = s < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(s, kMaxSize));
    return size_;
}

}  // namespace zorv
