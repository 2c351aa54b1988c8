#pragma once
// A text output file: created anew under a name, written through a buffer
// in large blocks, closed with a check that every write and the close
// succeeded.  Root of the CSV, XML and HTML output files and the file of
// every export.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

class OutFile {
public:
    OutFile();
    /// Writes what is pending and closes the file.
    virtual ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    /// The name of the file being written; empty while no file is open.
    std::string FileNm() const;
    /// TRUE while a file is open for writing.
    bool IsFileOpen() const;
    /// Deletes a file of that name and creates it anew (an empty name keeps
    /// the name held before); TRUE when it is open for writing.  Failures
    /// are shown.
    virtual bool FileInit(std::string_view cFileNm = {});

    /// Writes the text's bytes unchanged while a file is open.
    virtual OutFile& Schrijf(std::string_view cText);
    /// Writes the text followed by CR LF while a file is open.
    virtual OutFile& SchrijfHrt(std::string_view cText = {});
    /// Closes the file; in test mode, with TRUE, shows it in the text viewer.
    /// A write or close that failed gives a warning naming the file.
    virtual OutFile& FileClose(std::optional<bool> lShow = {});
    /// Attaches an open stream as the handle; the object closes it.
    OutFile& FilePtr(std::FILE* ptrHandle);

    /// TRUE when a write or the close of the current or last file failed.
    bool hasWriteError() const { return writeError_; }

    /// Creates `name` (Windows-1252 path) as a new file, never through an
    /// existing file or link of that name (the caller deletes an old one
    /// first); shows nothing.  TRUE when it is open.
    bool create(const std::string& name);
    /// Whether a file is open for writing.
    bool isOpen() const { return fd_ >= 0; }
    /// The file's name while it is open and after close().
    const std::string& name() const { return fileName_; }
    /// Writes the bytes unchanged.
    void write(std::string_view bytes);
    /// Writes the bytes and CR LF.
    void writeLine(std::string_view bytes);
    /// Room for `n` bytes after the pending ones, to write into directly
    /// while the file is open; commit() then says where the bytes written end.
    char* room(size_t n) {
        if (used_ + n > buffer_.size()) makeRoom(n);
        return buffer_.data() + used_;
    }
    /// The bytes up to `end` (within the last room()) are pending; they are
    /// written out once they fill a block.
    void commit(const char* end) {
        used_ = static_cast<size_t>(end - buffer_.data());
        if (used_ >= kBlock) flush();
    }
    /// Closes the file and shows nothing; TRUE when every write and the close succeeded.
    bool close();

private:
    static constexpr size_t kBlock = 256 << 10;
    void flush();
    void makeRoom(size_t n);
    void closeHandle();

    std::string fileName_;
    std::string buffer_;  // sized once: the first used_ bytes are pending
    size_t used_ = 0;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;  // the attached stream, closed with the file
    bool handleHeld_ = false;      // a handle value was set, also a failed or closed one
    bool writeError_ = false;
};

}  // namespace zorv
