#pragma once
// The memo file beside a table: dBASE III and IV (.DBT) or FoxPro (.FPT).
// Texts are bytes in the table's code page; new texts are appended in new
// blocks, as the formats do.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dbf/dbf_status.h"
#include "platform/os/file_handle.h"

namespace zorv {

class MemoFile {
public:
    enum class Kind { Dbt3, Dbt4, Fpt };

    /// Creates an empty dBASE III memo file, replacing one left without its table.
    static DbfStatus create(const OsPath& path);

    DbfStatus open(const OsPath& path, Kind kind, bool writable);
    void close() { file_.close(); }
    bool isOpen() const { return file_.isOpen(); }
    const FileHandle::ReadCount& readCount() const { return file_.readCount(); }
    const OsPath& path() const { return path_; }

    /// The text of block `block`; fails for a block or length past the end.
    DbfStatus read(uint32_t block, std::string& text);
    /// Appends `text` in new blocks and gives the first block's number.
    DbfStatus append(std::string_view text, uint32_t& block);
    /// Empties the memo file.
    DbfStatus zap();

private:
    DbfStatus fail(const std::string& what) const;
    bool lockHeader() const;
    uint32_t readNextFree() const;
    bool writeNextFree(uint32_t next) const;

    FileHandle file_;
    OsPath path_;
    Kind kind_ = Kind::Dbt3;
    uint32_t blockSize_ = 512;
};

}  // namespace zorv
