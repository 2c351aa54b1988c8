#pragma once
// One export file of the table viewer: created anew, written in large
// blocks, and checked at close, so that a failed write is never taken for a
// filled file.

#include <string>
#include <string_view>

namespace zorv {

class ExportFile {
public:
    ExportFile();
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    /// Creates the file `name` (Windows-1252 path) as a new, empty file; TRUE when it is open.
    bool create(const std::string& name);
    bool isOpen() const { return fd_ >= 0; }
    /// The file's name while it is open or after it was closed.
    const std::string& name() const { return name_; }
    /// Writes the bytes unchanged.
    void write(std::string_view bytes);
    /// Writes the bytes and CR LF.
    void writeLine(std::string_view bytes);
    /// The pending bytes, to append to directly while the file is open;
    /// call flushIfFull() after each piece.
    std::string& buffer() { return buffer_; }
    /// Writes the pending bytes out once they fill a block.
    void flushIfFull() {
        if (buffer_.size() >= kBlock) flush();
    }
    /// Closes the file; TRUE when every write and the close succeeded.
    bool close();

private:
    static constexpr size_t kBlock = 1 << 20;
    void flush();

    int fd_ = -1;
    std::string buffer_;
    std::string name_;
    bool failed_ = false;
};

/// The export file's path: `dataFile` with its last four characters (the
/// extension) replaced by "_", the table name made safe for a file name, and
/// `extension` (".TXT", ".CSV", ".XML").
std::string exportFileName(std::string_view dataFile, std::string_view tableName,
                           std::string_view extension);
/// The table name with / \ * ? : " < > | and control characters replaced by "_".
std::string safeFileNamePart(std::string_view name);
/// A value as XML element text: & < > escaped; control characters that XML
/// does not allow (below 0x20 other than TAB, LF and CR) dropped.  With
/// `ansi` (a Windows-1252 file), the five bytes that code page leaves
/// undefined are written as character references.
std::string xmlEscaped(std::string_view text, bool ansi = false);
/// Appends xmlEscaped(text) to `out`.
void appendXmlEscaped(std::string& out, std::string_view text, bool ansi = false);
/// A value inside a CDATA section: every "]]>" split over two sections, the
/// same characters dropped, and the undefined bytes as character references
/// between two sections.
std::string cdataSafe(std::string_view text, bool ansi = false);
/// Appends cdataSafe(text) to `out`.
void appendCdataSafe(std::string& out, std::string_view text, bool ansi = false);
/// A name as an XML element name: characters that cannot stand in a name
/// become "_", and a name that cannot start as it is gets "_" in front.
std::string xmlElementName(std::string_view name);
/// A CSV cell: the text between single quotes, with a single quote doubled
/// and NUL bytes dropped.
std::string csvCell(std::string_view text);
/// Appends csvCell(text) to `out`.
void appendCsvCell(std::string& out, std::string_view text);

}  // namespace zorv
