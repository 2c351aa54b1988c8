#include "lib/viewer/xml_export_writer.h"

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
    std::string& out = file_.buffer();
    out.append(rowOpen_);
    appendFourDigits(out, ++rows_);
    out.append("\">\r\n", 4);
    for (size_t i = 0; i < cells.size() && i < cellOpen_.size(); ++i) {
        const std::string_view text = trimBlanks(cells[i].text);
        out.append(cellOpen_[i]);
        appendFourDigits(out, ++cells_);
        out.append("\">", 2);
        if (cdata_) {
            out.append("<![CDATA[", 9);
            appendCdataSafe(out, text, !utf8_);
            out.append("]]>", 3);
        } else {
            appendXmlEscaped(out, text, !utf8_);
        }
        out.append(cellClose_[i]);
    }
    out.append(rowClose_);
    file_.flushIfFull();
}

void XmlExportWriter::footer() {
    file_.writeLine("</" + table_ + "_TableContent>");
}

}  // namespace zorv
