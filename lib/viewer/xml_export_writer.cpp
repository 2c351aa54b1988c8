#include "lib/viewer/xml_export_writer.h"

#include <algorithm>
#include <cstring>

#include "lib/general/out_file.h"
#include "lib/viewer/export_file.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// `n` with at least four digits, leading zeros, appended to `out`.
void appendFourDigits(std::string& out, size_t n) {
    char buf[24];
    char* const end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (end - p < 4) *--p = '0';
    out.append(p, static_cast<size_t>(end - p));
}

// `n` with at least four digits, leading zeros, at `p`; returns the end.
char* putFourDigits(char* p, size_t n) {
    size_t digits = 4;
    for (size_t v = n / 10000; v > 0; v /= 10) ++digits;
    char* const end = p + digits;
    for (char* q = end; q != p; n /= 10) *--q = static_cast<char>('0' + n % 10);
    return end;
}

char* put(char* p, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());  // an empty view may be null
    return p + bytes.size();
}

std::string elementName(std::string_view name, bool utf8) {
    std::string out = xmlElementName(name);
    return utf8 ? ansiToUtf8(out) : out;
}

}  // namespace

XmlExportWriter::XmlExportWriter(OutFile& file, std::span<const ExportColumn> columns,
                                 std::string_view table, bool utf8, bool cdata)
    : file_(file), utf8_(utf8), cdata_(cdata), table_(elementName(table, utf8)) {
    rowOpen_ = " <" + table_ + "_RowContent RowNr=\"";
    rowClose_ = " </" + table_ + "_RowContent>\r\n";
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string name = elementName(columns[i].name, utf8);
        std::string open = "  <" + name + " ColNr=\"";
        appendFourDigits(open, i + 1);
        open += "\" FieldNr=\"";
        cellOpen_.push_back(std::move(open));
        cellClose_.push_back("</" + name + ">\r\n");
    }
}

void XmlExportWriter::header() {
    file_.writeLine(utf8_ ? "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
                          : "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>");
    file_.writeLine("<" + table_ + "_TableContent>");
}

void XmlExportWriter::row(std::span<const ExportCell> cells) {
    // The texts as written first (most need no escaping), then the row goes
    // straight into the file's buffer.
    const size_t n = std::min(cells.size(), cellOpen_.size());
    if (texts_.size() < n) {
        texts_.resize(n);
        escaped_.resize(n);
    }
    constexpr size_t kCount = 20;  // the digits of any count
    size_t room = rowOpen_.size() + kCount + 4 + rowClose_.size();
    for (size_t i = 0; i < n; ++i) {
        std::string_view text = trimBlanks(cells[i].text);
        if (!cells[i].whole && !xmlPlain(text, cdata_, !utf8_)) {
            std::string& e = escaped_[i];
            e.clear();
            if (cdata_)
                appendCdataSafe(e, text, !utf8_);
            else
                appendXmlEscaped(e, text, !utf8_);
            text = e;
        }
        texts_[i] = text;
        room += cellOpen_[i].size() + kCount + 2 + 12 + text.size() + cellClose_[i].size();
    }
    char* p = file_.room(room);
    p = put(p, rowOpen_);
    p = putFourDigits(p, ++rows_);
    p = put(p, "\">\r\n");
    for (size_t i = 0; i < n; ++i) {
        p = put(p, cellOpen_[i]);
        p = putFourDigits(p, ++cells_);
        p = put(p, "\">");
        if (cdata_) {
            p = put(p, "<![CDATA[");
            p = put(p, texts_[i]);
            p = put(p, "]]>");
        } else {
            p = put(p, texts_[i]);
        }
        p = put(p, cellClose_[i]);
    }
    p = put(p, rowClose_);
    file_.commit(p);
}

void XmlExportWriter::footer() {
    file_.writeLine("</" + table_ + "_TableContent>");
}

}  // namespace zorv
