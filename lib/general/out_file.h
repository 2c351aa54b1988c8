#pragma once
// A text output file: created anew under a name, written with or without a
// line end, closed.  Root of the CSV, XML and HTML output files.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

class OutFile {
public:
    OutFile();
    virtual ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    /// The name of the file being written; empty while no file is open.
    std::string FileNm() const;
    /// TRUE while a file is open for writing.
    bool IsFileOpen() const;
    /// Creates the file anew (an empty name keeps the name held before);
    /// TRUE when it is open for writing.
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

private:
    void closeHandle();

    std::string fileName_;
    std::FILE* handle_ = nullptr;
    bool handleHeld_ = false;  // a handle value was set, also a failed or closed one
    bool attached_ = false;    // the open handle came from FilePtr
    bool writeError_ = false;
};

}  // namespace zorv
