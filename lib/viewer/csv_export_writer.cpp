#include "lib/viewer/csv_export_writer.h"

#include "lib/general/out_file.h"
#include "lib/viewer/export_file.h"
#include "platform/runtime/text.h"

namespace zorv {

CsvExportWriter::CsvExportWriter(OutFile& file, std::span<const ExportColumn> columns)
    : file_(file), columns_(columns) {}

void CsvExportWriter::header() {
    std::string line;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i) line += ',';
        appendCsvCell(line, columns_[i].name);
    }
    file_.writeLine(line);
}

void CsvExportWriter::row(std::span<const ExportCell> cells) {
    std::string& out = file_.buffer();
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out.push_back(',');
        appendCsvCell(out, trimBlanks(cells[i].text));
    }
    out.append("\r\n", 2);
    file_.flushIfFull();
}

}  // namespace zorv
