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
    std::string rowOpen_, rowClose_;
    std::vector<std::string> cellOpen_, cellClose_;  // the fixed parts of each cell line
    size_t rows_ = 0;
    size_t cells_ = 0;
    std::vector<std::string_view> texts_;  // per cell of the row being written: as written
    std::vector<std::string> escaped_;     // per cell: its escaped text, when it needs one
};

}  // namespace zorv
