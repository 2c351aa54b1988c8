#pragma once
// The TXT export: the header lines and the rows as fixed-width text with a
// bar after every cell.  Its line formatters also build the screen text.

#include <span>
#include <string>
#include <string_view>

#include "lib/viewer/export_column.h"
#include "lib/viewer/export_writer.h"

namespace zorv {

class OutFile;

class TxtExportWriter : public ExportWriter {
public:
    /// `firstLine` heads the file (the data file's name), `select` is the
    /// statement, both as the file holds them; `utf8`: the file is UTF-8,
    /// its cells' texts too (see appendRow).
    TxtExportWriter(OutFile& file, std::span<const ExportColumn> columns, std::string firstLine,
                    std::string select, bool utf8 = false);

    /// Appends the five header lines (first line, statement, names, types,
    /// dashes) with CR LF between them and none after; returns the bytes of
    /// the first two lines (with their line ends).  With `utf8` the column
    /// names are written in UTF-8, fitted to their width in characters.
    static size_t appendHeader(std::string& out, std::string_view firstLine,
                               std::string_view select, std::span<const ExportColumn> columns,
                               bool utf8 = false);
    /// Appends one row: every cell padded with blanks or cut to its column's
    /// width (a `whole` cell is never cut), then "|"; no line end.  With
    /// `utf8` the width counts characters of the UTF-8 texts, else bytes.
    static void appendRow(std::string& out, std::span<const ExportColumn> columns,
                          std::span<const ExportCell> cells, bool utf8 = false);

    void header() override;
    void row(std::span<const ExportCell> cells) override;
    void footer() override {}

private:
    OutFile& file_;
    std::span<const ExportColumn> columns_;
    std::string firstLine_;
    std::string select_;
    bool utf8_ = false;
};

}  // namespace zorv
