#pragma once
// The CSV export: the names, then one line per row, every cell trimmed and
// between single quotes.

#include <span>

#include "lib/viewer/export_column.h"
#include "lib/viewer/export_writer.h"

namespace zorv {

class OutFile;

class CsvExportWriter : public ExportWriter {
public:
    /// `utf8`: the file is UTF-8 (the cells' texts already are).
    CsvExportWriter(OutFile& file, std::span<const ExportColumn> columns, bool utf8 = false);

    void header() override;
    void row(std::span<const ExportCell> cells) override;
    void footer() override {}

private:
    OutFile& file_;
    std::span<const ExportColumn> columns_;
    bool utf8_ = false;
};

}  // namespace zorv
