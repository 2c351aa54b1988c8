#include "lib/viewer/csv_export_writer.h"

#include <cstring>

#include "lib/general/out_file.h"
#include "lib/viewer/export_file.h"
#include "platform/runtime/text.h"

namespace zorv {

CsvExportWriter::CsvExportWriter(OutFile& file, std::span<const ExportColumn> columns, bool utf8)
    : file_(file), columns_(columns), utf8_(utf8) {}

void CsvExportWriter::header() {
    std::string line;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i) line += ',';
        appendCsvCell(line, utf8_ ? utf8ExportText(columns_[i].name) : columns_[i].name);
    }
    file_.writeLine(line);
}

void CsvExportWriter::row(std::span<const ExportCell> cells) {
    // The row is written straight into the file's buffer: room for the worst
    // case (every byte a doubled quote) first, then the bytes.
    size_t room = 2;
    for (const ExportCell& c : cells) room += 3 + 2 * c.text.size();
    char* p = file_.room(room);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) *p++ = ',';
        const std::string_view text = trimBlanks(cells[i].text);
        *p++ = '\'';
        bool plain = true;
        if (!cells[i].whole)  // a number or date has no quote
            for (const char c : text)
                if (c == '\'' || c == '\0') {
                    plain = false;
                    break;
                }
        if (plain) {
            if (!text.empty())
                std::memcpy(p, text.data(), text.size());  // an empty view may be null
            p += text.size();
        } else {
            for (const char c : text) {
                if (c == '\0') continue;
                *p++ = c;
                if (c == '\'') *p++ = '\'';
            }
        }
        *p++ = '\'';
    }
    *p++ = '\r';
    *p++ = '\n';
    file_.commit(p);
}

}  // namespace zorv
