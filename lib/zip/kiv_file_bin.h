#pragma once
// The file object every archive byte passes through: one file descriptor,
// the last error code (MS-DOS numbers) and the file's size kept current,
// little-endian reads, block moves and copies between two files, and the
// last-write time as MS-DOS date and time words.  An operation on a closed
// file fails softly with error code 6.  Positions and sizes stay below 2 GiB:
// opening a larger file, or writing past 2 GiB - 1, fails with code 223.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/file_handle.h"
#include "platform/os/file_spec.h"
#include "platform/runtime/date.h"

namespace zorv {

class KivFileBin {
public:
    /// MS-DOS error codes the object reports.
    enum : uint32_t {
        KIV_NOERROR = 0,
        KIV_FILE_NOT_FOUND = 2,
        KIV_PATH_NOT_FOUND = 3,
        KIV_TOO_MANY_OPEN = 4,
        KIV_ACCESS_DENIED = 5,
        KIV_INVALID_HANDLE = 6,
        KIV_NOT_ENOUGH_MEMORY = 8,
        KIV_WRITE_PROTECT = 19,
        KIV_GENERAL_FAILURE = 31,
        KIV_SHARING_VIOLATION = 32,
        KIV_FILE_EXISTS = 80,
        KIV_INVALID_PARAMETER = 87,
        KIV_DISK_FULL = 112,
        KIV_NEGATIVE_SEEK = 131,
        KIV_NAME_TOO_LONG = 206,
        KIV_FILE_TOO_LARGE = 223,
        KIV_WRITE_SHORT = 256,
        KIV_READ_SHORT = 257,
    };
    /// Largest size and position in range.
    static constexpr int64_t kMaxSize = 2147483647;
    /// Bytes moved per step by `CopyFrom`.
    static constexpr uint32_t kCopyBlock = 32000;

    /// An object without a `FileSpec`.
    KivFileBin();
    explicit KivFileBin(const zorv::FileSpec& spec);
    explicit KivFileBin(std::string_view path);
    KivFileBin(const KivFileBin&) = delete;
    KivFileBin& operator=(const KivFileBin&) = delete;
    /// Closes the file when it is open.
    ~KivFileBin();

    /// Closes, then creates or empties the file; the descriptor, -1 on failure.
    /// `attribute` (MS-DOS file attributes) has no counterpart and is ignored.
    int Create(uint32_t attribute = 0);
    /// Closes, then opens the existing file with an MS-DOS open mode (access 0
    /// read, 1 write, 2 both; the sharing bits are ignored); the descriptor, -1 on failure.
    int Open(uint32_t mode = 0);
    /// Closes the file; returns the error code (the last file error of the process when it was
    /// closed).
    uint32_t Close();
    void Destroy() { Close(); }
    /// Flushes the file to disk; the error code.
    uint32_t Commit();

    bool IsOpen() const { return file_.isOpen(); }
    int Handle() const { return file_.descriptor(); }
    int FileHandle() const { return file_.descriptor(); }
    const std::optional<zorv::FileSpec>& FileSpec() const { return spec_; }
    /// Whether the named file exists (FALSE without a `FileSpec`).
    bool Exist() const { return spec_ && spec_->Exists(); }
    bool Error() const { return error_ != 0; }
    uint32_t ErrorCode() const { return error_; }
    /// The text of the error code ("Disk Full" for 256).
    std::string ErrString() const { return errorText(error_); }
    /// The text of an error code.
    static std::string errorText(uint32_t code);
    /// The size as last measured; 0 while closed.
    uint32_t Size() const { return size_; }

    /// Reads `n` bytes; 0 at once for n = 0.  The count read.
    uint32_t ReadBlock(void* buffer, uint32_t n);
    /// As `ReadBlock`, also making the call for n = 0.
    uint32_t ReadBuffer(void* buffer, uint32_t n);
    /// Up to `n` bytes as a text.
    std::string ReadStr(uint32_t n);
    /// Up to `n` bytes (nothing: the buffer's length, 2048 for an empty one); the
    /// buffer receives exactly the bytes read.  A closed file leaves it as it was.
    uint32_t Read(std::string& buffer, std::optional<uint32_t> n = std::nullopt);
    /// Up to `n` bytes into the text's own storage (its length stays); the count read.
    uint32_t ReadText(std::string& buffer, uint32_t n);
    /// One line of at most `maximum` characters, without its line end.
    std::string ReadLine(uint32_t maximum = 4096);
    uint8_t ReadByte();
    uint16_t ReadWord();
    int16_t ReadShort();
    uint32_t ReadDWord();
    int32_t ReadLong();
    /// Whether the position is at the end (TRUE when closed).  (`EOF` is a C macro.)
    bool Eof();

    /// Writes `n` bytes; 0 at once for n = 0.  The count written.
    uint32_t WriteBlock(const void* buffer, uint32_t n);
    /// As `WriteBlock`, also making the call for n = 0.
    uint32_t WriteBuffer(const void* buffer, uint32_t n);
    /// The first `n` bytes of the text (nothing: all of it).
    uint32_t Write(std::string_view text, std::optional<uint32_t> n = std::nullopt);
    /// As `Write`, then CR LF.
    uint32_t WriteLine(std::string_view text, std::optional<uint32_t> n = std::nullopt);
    uint32_t WriteText(std::string_view text, std::optional<uint32_t> n = std::nullopt) {
        return Write(text, n);
    }

    /// Moves (origin 0 start, 1 current, 2 end); the new position.
    uint32_t Seek(int32_t offset, int origin = 0);
    /// The position (0 when closed); the error code stays.
    uint32_t Tell() const;
    uint32_t GoTop() { return Seek(0, 0); }
    uint32_t GoBottom() { return Seek(0, 2); }
    uint32_t GoTo(uint32_t n) {
        return Seek(static_cast<int32_t>(std::min<uint32_t>(n, kMaxSize)), 0);
    }
    uint32_t Position() const { return Tell(); }
    uint32_t Position(uint32_t n) { return GoTo(n); }
    void Rewind();
    /// Copies up to `n` bytes from the source's position to this one's; the
    /// bytes of every block written in full.
    uint32_t CopyFrom(KivFileBin& source, uint32_t n);

    /// The file's last-write date; the null date without a `FileSpec`.
    Date DateChanged() const;
    /// The file's last-write time hh:mm:ss; "" without a `FileSpec`.
    std::string TimeChanged() const;
    /// Sets the last-write date, keeping the time; returns the date read anew.
    Date DateChanged(Date date);
    /// Sets the last-write time, keeping the date; returns the time read anew.
    std::string TimeChanged(std::string_view time);
    /// The last-write time as date word (high) and time word (low); 0 when closed.
    uint32_t GetDateTime();
    /// Sets the last-write time from date and time words; TRUE when set.
    bool SetDateTime(uint32_t packed);
    bool SetDateTime2(uint16_t date, uint16_t time) {
        return SetDateTime(uint32_t{date} << 16 | time);
    }

    /// Takes the last file error of the process as the error code.
    uint32_t UpdateError();
    /// Measures the size again.
    uint32_t UpdateSize();

private:
    bool openOrFail();
    void fail(uint32_t code);
    int64_t readRaw(void* buffer, uint32_t n);
    int64_t writeRaw(const void* buffer, uint32_t n);
    void succeed();

    std::optional<zorv::FileSpec> spec_;
    zorv::FileHandle file_;
    int64_t position_ = 0;
    uint32_t error_ = 0;
    uint32_t size_ = 0;
};

/// The MS-DOS code of an errno value.
uint32_t kivDosError(int errnoValue);

}  // namespace zorv
