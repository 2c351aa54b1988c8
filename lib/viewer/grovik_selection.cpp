// Running the SELECT: the rows on screen and in the TXT, CSV and XML exports.

#include <QElapsedTimer>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/viewer/export_file.h"
#include "lib/viewer/frm_grovik.h"
#include "lib/viewer/value_text.h"
#include "platform/gui/check_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/single_line_edit.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_select.h"
#include "platform/sql/statement_text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

constexpr size_t kScreenLimit = 400000;

}  // namespace

struct frmGrovik::ShownColumn {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    size_t width = 0;
    int field = 0;
    std::string xmlName;
    bool layoutDeclared = true;
};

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

// `text` padded with blanks or cut to `width` bytes; a `whole` text is never cut.
void appendFitted(std::string& line, std::string_view text, size_t width, bool whole = false) {
    if (text.size() >= width && !whole) {
        line.append(text.substr(0, width));
    } else {
        line.append(text);
        line.append(width - text.size(), ' ');
    }
}

std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// `text` right-aligned in `width` (never cut).
void alignRight(std::string& text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
}

// Whether the text is a plain decimal number ("-12.3400").
bool isDecimalText(std::string_view t) {
    t = trimmed(t);
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    if (t.empty()) return false;
    bool point = false;
    for (char c : t) {
        if (c == '.' && !point)
            point = true;
        else if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The cell's text; it lives in `v` or `scratch` until the next cell.
// `whole` is set when the text must not be cut to the column's width.
std::string_view cellText(const SQLSelect& sel, const frmGrovik::ShownColumn& c, bool utf8,
                          Value& v, std::string& scratch, bool& whole) {
    whole = false;
    v = sel.getData(c.field);
    if (v.isString()) {
        if (c.type == 'N' && isDecimalText(v.asString())) {
            // an exact decimal the source gives as text (currency)
            scratch = trimmed(v.asString());
            alignRight(scratch, c.width);
            whole = true;
            return scratch;
        }
        if (!utf8) return v.asString();
        scratch = sel.getDataUtf8(c.field);
    } else if (v.isNumber()) {
        const double n = v.asNumber();
        if (!std::isfinite(n)) return {};
        whole = true;
        if (c.layoutDeclared && c.length > 0) {
            scratch = declaredNumberText(n, c.length, c.decimals);
        } else {
            scratch = shortestNumberText(n);
            alignRight(scratch, c.width);
        }
    } else if (v.isLogic()) {
        return v.asLogic() ? "T" : "F";
    } else if (v.isNil() || (v.isDate() && v.asDate().isNull())) {
        return {};
    } else if (v.isDate()) {
        whole = true;
        scratch = isoDateText(v.asDate());
    } else {
        scratch.assign("?? ").push_back(c.type);
    }
    return scratch;
}

// The table name of the exports: the one table the statement reads, else
// the chosen table; a sheet "[name$]" gives "Sheet-name".
std::string exportTableName(const std::string& read, const std::string& chosen,
                            const std::string& statement) {
    std::string name = read;
    if (name.empty()) name = chosen;
    if (name.empty()) name = sql::firstTableName(statement);
    if (name.size() >= 3 && name.front() == '[' && name.compare(name.size() - 2, 2, "$]") == 0)
        return "Sheet-" + name.substr(1, name.size() - 3);
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') ||
                             (name.front() == '"' && name.back() == '"') ||
                             (name.front() == '`' && name.back() == '`')))
        return name.substr(1, name.size() - 2);
    return name;
}

struct Export {
    const char* extension;
    const char* label;
    CheckBox* box;
    ExportFile file;
    bool requested = false;
};

}  // namespace

void frmGrovik::pbSqlSelect() {
    ZORV_ROUTINE("FRMGROVIK:PBSQLSELECT");
    if (busy_) return;
    if (!FileConnect()) return;
    busy_ = true;
    status("Getting Sql selection ...");
    oDCMLETABLEINFO->TextValue("");
    cSqlSelect = oDCSLESQLSELECT->TextValue();

    size_t rowsRead = 0;
    std::vector<ShownColumn> shown;
    exportsMissing_ =
        oDCCBEXPORTTXT->Checked() || oDCCBEXPORTCSV->Checked() || oDCCBEXPORTXML->Checked();
    {
        SQLSelect sel(cSqlSelect, *oConn);
        const int columns = sel.numResultColumns();
        if (columns == 0) {
            oDCMLETABLEINFO->TextValue("Nothing selected");
        } else if (columns < 0) {
            oDCMLETABLEINFO->TextValue("Error in selection\r\n" + sel.status().description());
            failed_ = true;
        } else {
            const bool workbook = Upper(LeesAlleenFileExt(cFileNm)) == "XLS";
            const bool utf8 = oDCCBEXPORTUTF8->Checked();
            std::vector<GrovikColumn> sheetStruct;
            const auto& structure = sel.structure();
            for (size_t i = 0; i < structure.size(); ++i) {
                const sql::ResultColumn& rc = structure[i];
                size_t p = 0;
                for (size_t k = 0; k < aStruct.size(); ++k)
                    if (aStruct[k].name == rc.name) {
                        p = k + 1;
                        break;
                    }
                std::string key = "|";
                key.append(Upper(rc.name)).append("|");
                bool show;
                if (cExportColumns.find(key) != std::string::npos)
                    show = true;
                else if (!cExportColumns.empty())
                    show = false;
                else
                    show = p == 0 || aStruct.empty() || aStruct[p - 1].selected;
                if (show) {
                    ShownColumn c;
                    c.name = rc.name;
                    c.type = rc.type;
                    c.length = rc.length;
                    c.decimals = rc.decimals;
                    c.layoutDeclared = rc.layoutDeclared;
                    c.width =
                        std::max<size_t>(rc.name.size(), rc.length > 0 ? size_t(rc.length) : 0);
                    c.field = static_cast<int>(i) + 1;
                    c.xmlName = xmlElementName(rc.name);
                    if (utf8) c.xmlName = ansiToUtf8(c.xmlName);
                    shown.push_back(std::move(c));
                }
                if (workbook) {
                    sheetStruct.push_back(
                        {rc.name, std::string(1, rc.type), rc.length, rc.decimals, show});
                    if (rc.name.size() > nMaxNameLen)
                        nMaxNameLen = static_cast<uint32_t>(rc.name.size());
                }
            }
            if (shown.empty()) {
                oDCMLETABLEINFO->TextValue("Nu columns to be shown");
            } else {
                if (cTableName.empty()) {
                    cTableName = sel.tableName();
                    if (cTableName.size() >= 3 && cTableName.front() == '[' &&
                        cTableName.compare(cTableName.size() - 2, 2, "$]") == 0)
                        cTableName = "Sheet-" + cTableName.substr(1, cTableName.size() - 3);
                }
                if (workbook && aStruct.empty()) {
                    aStruct = std::move(sheetStruct);
                    ShowTableStruct();
                }
                rowsRead = runExports(
                    sel, shown, utf8,
                    exportTableName(sql::soleTableName(cSqlSelect), cTableName, cSqlSelect));
            }
        }
    }

    if (exportsMissing_) failed_ = true;
    FileDisconnect();
    status(std::to_string(rowsRead) + " rows and " + std::to_string(shown.size()) +
           " columns selected");
    busy_ = false;
}

size_t frmGrovik::runExports(SQLSelect& sel, const std::vector<ShownColumn>& shown, bool utf8,
                             const std::string& tableName) {
    std::array<Export, 3> exports{{{".TXT", "TXT", oDCCBEXPORTTXT, {}},
                                   {".CSV", "CSV", oDCCBEXPORTCSV, {}},
                                   {".XML", "XML", oDCCBEXPORTXML, {}}}};
    for (Export& e : exports) {
        e.requested = e.box->Checked();
        if (!e.requested) continue;
        const std::string name = exportFileName(cFileNm, tableName, e.extension);
        const std::filesystem::path path(ansiToUtf8(name));
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            std::filesystem::remove(path, ec);
            if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
                e.box->Checked(false);
                warningBox("Problem to delete old export file",
                           "Old export file " + name + " cannot be deleted.\r\n" + e.label +
                               " export will NOT be made.");
                continue;
            }
        }
        if (!e.file.create(name)) {
            e.box->Checked(false);
            warningBox("Problem to create export file", "Output file " + name +
                                                            " cannot be created.\r\n" + e.label +
                                                            " export will NOT be made.");
            continue;
        }
    }
    ExportFile& txt = exports[0].file;
    ExportFile& csv = exports[1].file;
    ExportFile& xml = exports[2].file;
    const bool cdata = oDCCBEXPORTXMLCDATA->Checked();
    std::string table = xmlElementName(tableName);
    if (utf8) table = ansiToUtf8(table);

    // header
    std::string names, types, dashes, csvLine;
    for (size_t i = 0; i < shown.size(); ++i) {
        const ShownColumn& c = shown[i];
        appendFitted(names, c.name, c.width);
        names += '|';
        std::string t(1, c.type);
        t.append(" ").append(std::to_string(c.length));
        if (c.type == 'N') t.append(",").append(std::to_string(c.decimals));
        appendFitted(types, t, c.width);
        types += '|';
        dashes.append(c.width, '-');
        dashes += '|';
        if (i) csvLine += ',';
        csvLine += csvCell(c.name);
    }
    const std::string header =
        "\r\nSQL selection: >>" + cSqlSelect + "<<\r\n" + names + "\r\n" + types + "\r\n" + dashes;
    std::string screen = cFileNm + header;
    txt.writeLine(pathForAnsi(cFileNm) + header);  // the file holds Windows-1252 only
    csv.writeLine(csvLine);
    xml.writeLine(utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
                       : "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>");
    xml.writeLine("<" + table + "_TableContent>");
    screen += "\r\n";

    size_t rows = 0, rowsShown = 0, cells = 0;
    QElapsedTimer shownAt;
    shownAt.start();
    // The rows are built straight in the files' buffers; the fixed parts of
    // every XML cell line are made once.
    std::vector<std::string> cellOpen, cellClose;
    for (size_t i = 0; i < shown.size(); ++i) {
        std::string open = "  <" + shown[i].xmlName + " ColNr=\"";
        appendFourDigits(open, i + 1);
        open += "\" FieldNr=\"";
        cellOpen.push_back(std::move(open));
        cellClose.push_back("</" + shown[i].xmlName + ">\r\n");
    }
    std::string* const txtOut = txt.isOpen() ? &txt.buffer() : nullptr;
    std::string* const csvOut = csv.isOpen() ? &csv.buffer() : nullptr;
    std::string* const xmlOut = xml.isOpen() ? &xml.buffer() : nullptr;
    std::string ownLine, scratch;
    Value value;
    const std::string rowOpen = " <" + table + "_RowContent RowNr=\"";
    const std::string rowClose = " </" + table + "_RowContent>\r\n";
    while (!sel.eof()) {
        ++rows;
        if ((rows & 255) == 0 && shownAt.elapsed() >= 200) {
            status("Row " + std::to_string(rows));
            ui().pumpEvents();
            shownAt.restart();
        }
        const bool toScreen = screen.size() < kScreenLimit;
        std::string* const line = txtOut ? txtOut : toScreen ? &ownLine : nullptr;
        if (line == &ownLine) ownLine.clear();
        const size_t lineStart = line ? line->size() : 0;
        if (xmlOut) {
            xmlOut->append(rowOpen);
            appendFourDigits(*xmlOut, rows);
            xmlOut->append("\">\r\n", 4);
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            const ShownColumn& c = shown[i];
            ++cells;
            bool whole = false;
            const std::string_view text = cellText(sel, c, utf8, value, scratch, whole);
            if (line) {
                appendFitted(*line, text, c.width, whole);
                line->push_back('|');
            }
            if (csvOut || xmlOut) {
                const std::string_view trimmedText = trimmed(text);
                if (csvOut) {
                    if (i) csvOut->push_back(',');
                    appendCsvCell(*csvOut, trimmedText);
                }
                if (xmlOut) {
                    xmlOut->append(cellOpen[i]);
                    appendFourDigits(*xmlOut, cells);
                    xmlOut->append("\">", 2);
                    if (cdata) {
                        xmlOut->append("<![CDATA[", 9);
                        appendCdataSafe(*xmlOut, trimmedText, !utf8);
                        xmlOut->append("]]>", 3);
                    } else {
                        appendXmlEscaped(*xmlOut, trimmedText, !utf8);
                    }
                    xmlOut->append(cellClose[i]);
                }
            }
        }
        if (toScreen) {
            screen.append(*line, lineStart, std::string::npos);
            screen += "\r\n";
            ++rowsShown;
        }
        if (txtOut) {
            txtOut->append("\r\n", 2);
            txt.flushIfFull();
        }
        if (csvOut) {
            csvOut->append("\r\n", 2);
            csv.flushIfFull();
        }
        if (xmlOut) {
            xmlOut->append(rowClose);
            xml.flushIfFull();
        }
        sel.skip();
    }
    if (screen.size() >= kScreenLimit)
        screen += "\r\n" + std::to_string(sel.rowCount() - rowsShown) +
                  " rows truncated to keep some speed\r\n";
    oDCMLETABLEINFO->TextValue(screen);

    xml.writeLine("</" + table + "_TableContent>");
    std::string message;
    bool allWritten = true;
    for (Export& e : exports) {
        if (!e.file.isOpen()) {
            if (e.requested) allWritten = false;
            continue;
        }
        if (!e.file.close()) {
            allWritten = false;
            warningBox("Problem to write export file", "Output file " + e.file.name() +
                                                           " could not be written completely.\r\n" +
                                                           e.label + " export is NOT complete.");
            continue;
        }
        message += "Output will be sent to file: " + e.file.name() + "<.>";
        if (oDCCBEXPORTOPEN->Checked()) ui().openTextViewer(e.file.name());
    }
    exportsMissing_ = !allWritten;
    if (!message.empty() && !oDCCBEXPORTOPEN->Checked() && !lDoingCommands)
        ToonMelding(
            "I",
            message +
                "<.><.>Output files have been filled.<.>Check the box Open export file to open the "
                "file(s) with Windows notepad.",
            Value(handle()));
    return rows;
}

}  // namespace zorv
