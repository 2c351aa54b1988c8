#pragma once
// The XML export: one element per row and one per cell, numbered with at
// least four digits; the cell number runs on across rows.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/viewer/export_column.h"
#include "lib/viewer/export_writer.h"

namespace zorv {

class OutFile;

class XmlExportWriter : public ExportWriter {
public:
    /// `table` names the elements; with `utf8` the file is UTF-8 (names
    /// converted), else Windows-1252; `cdata` puts cell texts in CDATA sections.
    XmlExportWriter(OutFile& file, std::span<const ExportColumn> columns, std::string_view table,
                    bool utf8, bool cdata);

    void header() override;
    void row(std::span<const ExportCell> cells) override;
    void footer() override;

private:
    OutFile& file_;
    bool utf8_;
    bool cdata_;
    std::string table_;
    // A count of at least four digits, kept as its digits and counted on in place.
    class DecimalCounter {
    public:
        static constexpr size_t kRoom = 24;  ///< bytes next() may write
        /// Counts one on and writes the count at `p`; returns its end.
        char* next(char* p);

    private:
        // the digits end at kRoom; the rest is room for the fixed-size copy
        char digits_[2 * kRoom] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                                   '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
        size_t first_ = kRoom - 4;  // where the digits start
    };

    // A fixed part of every row, padded so that it is copied in whole chunks.
    class Piece {
    public:
        static constexpr size_t kChunk = 16;  ///< bytes put() may write past the piece
        explicit Piece(std::string bytes);
        size_t size() const { return size_; }
        /// Writes the piece at `p`; returns its end.
        char* put(char* p) const;

    private:
        std::string bytes_;  // the piece, then kChunk NUL bytes
        size_t size_;
    };

    Piece rowOpen_;  // the start of a row
    std::string rowClose_;
    std::vector<Piece> beforeCell_;  // per cell: the end of the last line and its own start
    std::vector<Piece> rowEnd_;      // per last cell: its end and the row's
    DecimalCounter rows_;
    DecimalCounter cells_;
    std::vector<std::string_view> texts_;  // per cell of the row being written: as written
    std::vector<std::string> escaped_;     // per cell: its escaped text, when it needs one
};

}  // namespace zorv
