#include "lib/viewer/txt_export_writer.h"

#include <algorithm>
#include <cstring>

#include "lib/general/out_file.h"
#include "lib/viewer/export_file.h"

namespace zorv {
namespace {

// The characters of UTF-8 text: its bytes but the continuation bytes.
size_t utf8Length(std::string_view text) {
    size_t n = 0;
    for (const char b : text) n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return n;
}

// The bytes of the first `chars` characters of UTF-8 text.
size_t utf8Prefix(std::string_view text, size_t chars) {
    size_t i = 0;
    for (size_t n = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == chars) break;
    return i;
}

// `text` padded with blanks or cut to `width` bytes, or with `utf8` characters.
void appendFitted(std::string& line, std::string_view text, size_t width, bool utf8 = false) {
    const size_t size = utf8 ? utf8Length(text) : text.size();
    if (size >= width) {
        line.append(text.substr(0, utf8 ? utf8Prefix(text, width) : width));
    } else {
        line.append(text);
        line.append(width - size, ' ');
    }
}

// The cell padded with blanks or cut to `width` at `p`: bytes, or with
// `utf8` characters, so that no character is cut in two; returns the end.
char* putFitted(char* p, const ExportCell& c, size_t width, bool utf8) {
    const size_t size = c.lead + (utf8 ? utf8Length(c.text) : c.text.size());
    const size_t lead = c.whole ? c.lead : std::min(c.lead, width);
    std::memset(p, ' ', lead);
    p += lead;
    const size_t text = c.whole || size <= width ? c.text.size()
                        : utf8                   ? utf8Prefix(c.text, width - lead)
                                                 : width - lead;
    if (text) std::memcpy(p, c.text.data(), text);  // an empty view may be null
    p += text;
    if (size < width) {
        std::memset(p, ' ', width - size);
        p += width - size;
    }
    return p;
}

// Room for the row's line: every cell at its width or whole (UTF-8: its
// bytes and the blanks of its width).
size_t rowRoom(std::span<const ExportColumn> columns, std::span<const ExportCell> cells,
               bool utf8) {
    size_t room = 2;
    for (size_t i = 0; i < columns.size() && i < cells.size(); ++i)
        room += 1 + (utf8 ? columns[i].width + cells[i].lead + cells[i].text.size()
                          : std::max(columns[i].width, cells[i].lead + cells[i].text.size()));
    return room;
}

}  // namespace

TxtExportWriter::TxtExportWriter(OutFile& file, std::span<const ExportColumn> columns,
                                 std::string firstLine, std::string select, bool utf8)
    : file_(file),
      columns_(columns),
      firstLine_(std::move(firstLine)),
      select_(std::move(select)),
      utf8_(utf8) {}

size_t TxtExportWriter::appendHeader(std::string& out, std::string_view firstLine,
                                     std::string_view select, std::span<const ExportColumn> columns,
                                     bool utf8) {
    const size_t start = out.size();
    out.append(firstLine).append("\r\nSQL selection: >>").append(select).append("<<\r\n");
    const size_t heading = out.size() - start;
    for (const ExportColumn& c : columns) {
        appendFitted(out, utf8 ? utf8ExportText(c.name) : c.name, c.width, utf8);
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
    return heading;
}

void TxtExportWriter::appendRow(std::string& out, std::span<const ExportColumn> columns,
                                std::span<const ExportCell> cells, bool utf8) {
    const size_t start = out.size();
    out.resize(start + rowRoom(columns, cells, utf8));
    char* const first = out.data() + start;
    char* p = first;
    for (size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
        p = putFitted(p, cells[i], columns[i].width, utf8);
        *p++ = '|';
    }
    out.resize(start + static_cast<size_t>(p - first));
}

void TxtExportWriter::header() {
    std::string text;
    appendHeader(text, firstLine_, select_, columns_, utf8_);
    file_.writeLine(text);
}

void TxtExportWriter::row(std::span<const ExportCell> cells) {
    char* p = file_.room(rowRoom(columns_, cells, utf8_));
    for (size_t i = 0; i < columns_.size() && i < cells.size(); ++i) {
        p = putFitted(p, cells[i], columns_[i].width, utf8_);
        *p++ = '|';
    }
    *p++ = '\r';
    *p++ = '\n';
    file_.commit(p);
}

}  // namespace zorv
