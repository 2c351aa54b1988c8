#include "lib/viewer/xml_export_writer.h"

#include <algorithm>
#include <cstring>

#include "lib/general/out_file.h"
#include "lib/viewer/export_file.h"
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

}  // namespace

XmlExportWriter::Piece::Piece(std::string bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {
    bytes_.append(kChunk, '\0');
}

char* XmlExportWriter::Piece::put(char* p) const {
    for (size_t k = 0; k < size_; k += kChunk) std::memcpy(p + k, bytes_.data() + k, kChunk);
    return p + size_;
}

char* XmlExportWriter::DecimalCounter::next(char* p) {
    // The count before is copied first, in one fixed-size piece (what lies
    // past it is written over next), then its changed digits are set in both
    // places: a copy of digits just set would wait for their stores.
    std::memcpy(p, digits_ + first_, kRoom);
    size_t i = kRoom - 1;
    for (; digits_[i] == '9'; --i) digits_[i] = p[i - first_] = '0';
    if (i < first_) {  // one digit more
        digits_[first_ = i] = '1';
        std::memcpy(p, digits_ + first_, kRoom);
    } else {
        p[i - first_] = ++digits_[i];
    }
    return p + (kRoom - first_);
}

namespace {

char* put(char* p, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());  // an empty view may be null
    return p + bytes.size();
}

}  // namespace

XmlExportWriter::XmlExportWriter(OutFile& file, std::span<const ExportColumn> columns,
                                 std::string_view table, bool utf8, bool cdata)
    : file_(file),
      utf8_(utf8),
      cdata_(cdata),
      table_(xmlElementName(table, utf8)),
      rowOpen_(" <" + table_ + "_RowContent RowNr=\"") {
    rowClose_ = " </" + table_ + "_RowContent>\r\n";
    std::vector<std::string> open, close;
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string name = xmlElementName(columns[i].name, utf8);
        std::string o = "  <" + name + " ColNr=\"";
        appendFourDigits(o, i + 1);
        o += "\" FieldNr=\"";
        open.push_back(std::move(o));
        close.push_back((cdata ? "]]></" : "</") + name + ">\r\n");
    }
    // What stands between two texts is written as one piece.
    for (size_t i = 0; i < columns.size(); ++i) {
        beforeCell_.emplace_back((i == 0 ? std::string("\">\r\n") : close[i - 1]) + open[i]);
        rowEnd_.emplace_back(close[i] + rowClose_);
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
    const size_t n = std::min(cells.size(), beforeCell_.size());
    if (texts_.size() < n) {
        texts_.resize(n);
        escaped_.resize(n);
    }
    const std::string_view textOpen = cdata_ ? "\"><![CDATA[" : "\">";
    size_t room = rowOpen_.size() + Piece::kChunk + DecimalCounter::kRoom + 4 + rowClose_.size();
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
        room += beforeCell_[i].size() + DecimalCounter::kRoom + textOpen.size() + text.size() +
                rowEnd_[i].size() + 2 * Piece::kChunk;
    }
    char* p = file_.room(room);
    p = rowOpen_.put(p);
    p = rows_.next(p);
    for (size_t i = 0; i < n; ++i) {
        p = beforeCell_[i].put(p);
        p = cells_.next(p);
        p = put(p, textOpen);
        p = put(p, texts_[i]);
    }
    p = n > 0 ? rowEnd_[n - 1].put(p) : put(put(p, "\">\r\n"), rowClose_);
    file_.commit(p);
}

void XmlExportWriter::footer() {
    file_.writeLine("</" + table_ + "_TableContent>");
}

}  // namespace zorv
