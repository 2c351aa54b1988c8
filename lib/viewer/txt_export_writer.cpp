#include "lib/viewer/txt_export_writer.h"

#include "lib/general/out_file.h"
#include "lib/viewer/export_file.h"

namespace zorv {
namespace {

// `text` padded with blanks or cut to `width` bytes; a `whole` text is never cut.
void appendFitted(std::string& line, std::string_view text, size_t width, bool whole = false) {
    if (text.size() >= width && !whole) {
        line.append(text.substr(0, width));
    } else {
        line.append(text);
        if (text.size() < width) line.append(width - text.size(), ' ');
    }
}

}  // namespace

TxtExportWriter::TxtExportWriter(OutFile& file, std::span<const ExportColumn> columns,
                                 std::string firstLine, std::string select)
    : file_(file),
      columns_(columns),
      firstLine_(std::move(firstLine)),
      select_(std::move(select)) {}

void TxtExportWriter::appendHeader(std::string& out, std::string_view firstLine,
                                   std::string_view select, std::span<const ExportColumn> columns) {
    out.append(firstLine).append("\r\nSQL selection: >>").append(select).append("<<\r\n");
    for (const ExportColumn& c : columns) {
        appendFitted(out, c.name, c.width);
        out += '|';
    }
    out += "\r\n";
    for (const ExportColumn& c : columns) {
        std::string t(1, c.type);
        t.append(" ").append(std::to_string(c.length));
        if (c.type == 'N') t.append(",").append(std::to_string(c.decimals));
        appendFitted(out, t, c.width);
        out += '|';
    }
    out += "\r\n";
    for (const ExportColumn& c : columns) {
        out.append(c.width, '-');
        out += '|';
    }
}

void TxtExportWriter::appendRow(std::string& out, std::span<const ExportColumn> columns,
                                std::span<const ExportCell> cells) {
    for (size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
        appendFitted(out, cells[i].text, columns[i].width, cells[i].whole);
        out += '|';
    }
}

void TxtExportWriter::header() {
    std::string text;
    appendHeader(text, firstLine_, select_, columns_);
    file_.writeLine(text);
}

void TxtExportWriter::row(std::span<const ExportCell> cells) {
    std::string& out = file_.buffer();
    appendRow(out, columns_, cells);
    out.append("\r\n", 2);
    file_.flushIfFull();
}

}  // namespace zorv
