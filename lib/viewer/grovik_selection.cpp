// Running the SELECT: the rows on screen and in the TXT, CSV and XML exports.

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "lib/general/message.h"
#include "lib/general/out_file.h"
#include "lib/general/paths.h"
#include "lib/viewer/csv_export_writer.h"
#include "lib/viewer/export_file.h"
#include "lib/viewer/frm_grovik.h"
#include "lib/viewer/txt_export_writer.h"
#include "lib/viewer/value_text.h"
#include "lib/viewer/xml_export_writer.h"
#include "platform/gui/check_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/single_line_edit.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_select.h"
#include "platform/sql/statement_text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Size in bytes at which the screen text takes no more rows. The row that crosses it is still
// added whole, and the export files go on to the last row.
constexpr size_t kScreenLimit = 400000;

// `text` right-aligned in `width` (never cut).
void alignRight(std::string& text, size_t width) {
    // "12.5" in width 8 gets four blanks in front; a text that is already as wide stays as it is.
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
}

// Whether the text is a plain decimal number ("-12.3400").
bool isDecimalText(std::string_view t) {
    t = trimBlanks(t);
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    if (t.empty()) return false;
    bool point = false;
    for (char c : t) {
        // The first point is accepted; a second one, as in "1.2.3", falls to the digit test and
        // fails there. So do a plus sign and an exponent.
        if (c == '.' && !point)
            point = true;
        else if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The cell of column `c` from its field `f` into `out`; its text lives in the row or in `scratch`.
void cellOf(const sql::FieldText& f, const ExportColumn& c, std::string& scratch, ExportCell& out) {
    // written member by member: a whole returned cell would be read back before its stores land
    out.lead = 0;
    // Each branch sets both text and whole, because `out` is used again for the next row and would
    // otherwise keep that column's previous value.
    switch (f.kind) {
        case sql::FieldText::Kind::Text:
            if (c.type == 'N' && isDecimalText(f.text)) {
                // an exact decimal the source gives as text (currency)
                const std::string_view digits = trimBlanks(f.text);
                // " 12.3400 " in a column of width 10 loses its own blanks and gets three in
                // front. The digits are not converted, so trailing zeros stay.
                std::string aligned(digits);
                alignRight(aligned, c.width);
                scratch = std::move(aligned);
                out.text = scratch;
                out.whole = true;
                return;
            }
            out.text = f.text;
            out.whole = false;
            return;
        case sql::FieldText::Kind::Number:
            // Infinity and NaN have no decimal text, so the cell stays empty.
            if (!f.numberPending && !std::isfinite(f.number)) {
                out.text = {};
                out.whole = false;
                return;
            }
            // With length 8 the stored text "12.50" is used as it is and lead becomes 3. The
            // blanks are counted rather than written, which saves a copy.
            if (f.layoutKept || (c.layoutDeclared && c.length > 0 &&
                                 keepsDeclaredLayout(f.text, c.length, c.decimals))) {
                // the stored digits are the text: no formatting
                const size_t length = c.length > 0 ? static_cast<size_t>(c.length) : c.width;
                out.text = f.text;
                out.whole = true;
                out.lead = length > f.text.size() ? length - f.text.size() : 0;
                return;
            }
            if (f.computed) {
                // the engine's number: never wider than the column
                const bool declared = c.layoutDeclared && c.length > 0;
                scratch =
                    numberWithin(f.numberValue(), declared ? c.length : static_cast<int>(c.width),
                                 declared ? c.decimals : -1);
            } else if (c.layoutDeclared && c.length > 0) {
                // from the stored digits where the source has them: a double holds only 15
                if (!f.text.empty()) scratch = declaredNumberText(f.text, c.length, c.decimals);
                // `scratch` still holds the previous row's text when the field has no stored
                // digits. The first test is therefore needed: an empty scratch alone would not
                // tell that nothing was written.
                if (f.text.empty() || scratch.empty())
                    scratch = declaredNumberText(f.numberValue(), c.length, c.decimals);
            } else {
                if (!f.text.empty()) scratch = storedNumberText(f.text);
                if (f.text.empty() || scratch.empty())
                    scratch = shortestNumberText(f.numberValue());
                // No length was declared here, so the column's width sets the alignment.
                alignRight(scratch, c.width);
            }
            out.text = scratch;
            out.whole = true;
            return;
        case sql::FieldText::Kind::Logic:
            out.text = f.logic ? "T" : "F";
            out.whole = false;
            return;
        case sql::FieldText::Kind::Date: {
            // 10101 is 1 January of year 1 and 99991231 the last day of year 9999; outside these
            // the four-digit year written below does not fit.
            if (f.ymd < 10101 || f.ymd > 99991231) {  // a year outside 1 to 9999
                scratch.clear();
                appendIsoDate(scratch, f.dateValue());
                out.text = scratch;
                out.whole = true;
                return;
            }
            // YYYY-MM-DD written in place
            int32_t v = f.ymd;
            scratch.resize(10);
            char* const d = scratch.data();
            // Digits are taken from the right. 20240315 gives 5 and 1 for the day, then 3 and 0
            // for the month, and the remaining 2024 fills the first four places: "2024-03-15". A
            // short year such as 987 gets a leading zero.
            d[9] = static_cast<char>('0' + v % 10), v /= 10;
            d[8] = static_cast<char>('0' + v % 10), v /= 10;
            d[7] = '-';
            d[6] = static_cast<char>('0' + v % 10), v /= 10;
            d[5] = static_cast<char>('0' + v % 10), v /= 10;
            d[4] = '-';
            for (int i = 3; i >= 0; --i, v /= 10) d[i] = static_cast<char>('0' + v % 10);
            out.text = scratch;
            out.whole = true;
            return;
        }
        case sql::FieldText::Kind::Other:
            // A kind without a text form shows its type letter after two question marks, so that
            // the column is not silently empty.
            scratch.assign("?? ").push_back(c.type);
            out.text = scratch;
            out.whole = false;
            return;
        default:
            out.text = {};
            out.whole = false;
            return;
    }
}

// The table name of the exports: the one table the statement reads, else
// the chosen table; a sheet "[name$]" gives "Sheet-name".
std::string exportTableName(const std::string& read, const std::string& chosen,
                            const std::string& statement) {
    // The chosen table is used when the statement does not come down to one table, and the first
    // table named in the statement when nothing is chosen either.
    std::string name = read;
    if (name.empty()) name = chosen;
    if (name.empty()) name = sql::firstTableName(statement);
    // "[sheet1$]" becomes "Sheet-sheet1". This test has to come before the next one, which would
    // take off the brackets and leave the "$".
    if (name.size() >= 3 && name.front() == '[' && name.compare(name.size() - 2, 2, "$]") == 0)
        return "Sheet-" + name.substr(1, name.size() - 3);
    // Takes off one pair of matching quotes: "[Orders]" gives "Orders".
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') ||
                             (name.front() == '"' && name.back() == '"') ||
                             (name.front() == '`' && name.back() == '`')))
        return name.substr(1, name.size() - 2);
    return name;
}

// Why a selection shows no column: the column list or the left-out list.
std::string noColumnsReason(const std::string& columnList,
                            const std::vector<sql::ResultColumn>& structure) {
    // The result names are listed in both messages, so that the user can compare them with the
    // list that shut them out.
    std::string names;
    for (const sql::ResultColumn& c : structure) names += (names.empty() ? "" : ", ") + c.name;
    if (!columnList.empty())
        return "The column list " + columnList + " names none of the result columns (" + names +
               ").";
    return "Every result column (" + names + ") is in the list of columns left out.";
}

// One export format during a run. The writer is declared after the file it writes to, so it is
// destroyed before it.
struct Export {
    const char* extension;
    const char* label;
    // A pointer to the member of ExportOptions that asks for this format, read as
    // options.*e.option, so one loop can serve the three formats.
    bool ExportOptions::*option;
    CheckBox* box;
    OutFile file;
    std::unique_ptr<ExportWriter> writer;
};

}  // namespace

ExportOptions frmGrovik::exportOptions() const {
    ExportOptions o;
    o.txt = oDCCBEXPORTTXT->Checked();
    o.csv = oDCCBEXPORTCSV->Checked();
    o.xml = oDCCBEXPORTXML->Checked();
    o.open = oDCCBEXPORTOPEN->Checked();
    o.utf8 = oDCCBEXPORTUTF8->Checked();
    o.xmlCdata = oDCCBEXPORTXMLCDATA->Checked();
    return o;
}

void frmGrovik::setExportOptions(const ExportOptions& o) {
    oDCCBEXPORTTXT->Checked(o.txt);
    oDCCBEXPORTCSV->Checked(o.csv);
    oDCCBEXPORTXML->Checked(o.xml);
    oDCCBEXPORTOPEN->Checked(o.open);
    oDCCBEXPORTUTF8->Checked(o.utf8);
    oDCCBEXPORTXMLCDATA->Checked(o.xmlCdata);
}

// A non-empty cExportColumns decides alone; without it, the flags of the two column lists do. A
// result column that is in neither list, such as a computed one, is shown.
std::vector<ExportColumn> frmGrovik::shownColumns(const std::vector<sql::ResultColumn>& structure,
                                                  std::vector<GrovikColumn>* sheet) const {
    std::vector<ExportColumn> shown;
    for (size_t i = 0; i < structure.size(); ++i) {
        const sql::ResultColumn& rc = structure[i];
        // One-based position in aStruct; 0 means that the column is not there.
        size_t p = 0;
        for (size_t k = 0; k < aStruct.size(); ++k)
            if (aStruct[k].name == rc.name) {
                p = k + 1;
                break;
            }
        // The bars on both sides make the match exact: with "|PAID|NAME|" the key "|NAME|" is
        // found, but "|ID|" is not. Both texts are in capitals.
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
            ExportColumn c;
            c.name = rc.name;
            c.type = rc.type;
            c.length = rc.length;
            c.decimals = rc.decimals;
            c.layoutDeclared = rc.layoutDeclared;
            // Wide enough for the heading and the values: "AMOUNT" with length 10 gives 10, with
            // length 4 it gives 6.
            c.width = std::max<size_t>(rc.name.size(), rc.length > 0 ? size_t(rc.length) : 0);
            // One-based position in the result, not among the shown columns: with the second of
            // three left out, the fields are 1 and 3. planRow uses it to pick the fields.
            c.field = static_cast<int>(i) + 1;
            shown.push_back(std::move(c));
        }
        // Left-out columns are added too, with their flag off, so that they can appear in the
        // other list.
        if (sheet)
            sheet->push_back({rc.name, std::string(1, rc.type), rc.length, rc.decimals, show});
    }
    return shown;
}

// Connects, runs the statement, decides the columns and hands the rows to runExports. Every
// outcome after the connection passes through the closing steps at the end, which record failure,
// disconnect and release the window.
void frmGrovik::pbSqlSelect() {
    ZORV_ROUTINE("FRMGROVIK:PBSQLSELECT");
    // runExports lets window events through while it reads, so the button can be clicked again
    // during a run.
    if (busy_) return;
    if (!FileConnect()) return;
    // Set after the connection is made: the return above would otherwise leave the window busy,
    // and QueryClose would keep it open.
    busy_ = true;
    status("Getting Sql selection ...");
    oDCMLETABLEINFO->TextValue("");
    cSqlSelect = oDCSLESQLSELECT->TextValue();

    size_t rowsRead = 0;
    std::vector<ExportColumn> shown;
    const ExportOptions options = exportOptions();
    // Exports count as missing until runExports reports otherwise, so the branches that never get
    // there still mark the run as failed.
    exportsMissing_ = options.anyFile();
    {
        // The inner block ends the life of the selection before FileDisconnect takes away the
        // connection it was made on.
        SQLSelect sel(cSqlSelect, *oConn);
        const int columns = sel.numResultColumns();
        // A statement without result columns is no failure in itself; it becomes one through
        // exportsMissing_ when a file was asked for.
        if (columns == 0) {
            oDCMLETABLEINFO->TextValue("Nothing selected");
            // with exports asked for, the run fails: say why
            if (options.anyFile())
                ui().failureInWindow("Nothing selected",
                                     "The statement selects no columns: " + cSqlSelect);
        } else if (columns < 0) {
            oDCMLETABLEINFO->TextValue("Error in selection\r\n" + sel.status().description());
            ui().failureInWindow("Error in selection", sel.status().description());
            failed_ = true;
        } else {
            // Opening a workbook reads no catalogue, so its columns are taken from the result
            // here.
            const bool workbook = Upper(LeesAlleenFileExt(cFileNm)) == "XLS";
            std::vector<GrovikColumn> sheet;
            shown = shownColumns(sel.structure(), workbook ? &sheet : nullptr);
            // Comes before the exports, because it can fill cTableName, which exportTableName
            // below uses.
            noteSelectedTable(sel.tableName(), !shown.empty(), std::move(sheet));
            if (shown.empty()) {
                oDCMLETABLEINFO->TextValue("Nu columns to be shown");
                ui().failureInWindow("Nu columns to be shown",
                                     noColumnsReason(cExportColumns, sel.structure()));
                failed_ = true;
            } else {
                rowsRead = runExports(
                    sel, shown, options,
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

// Prepares the files, feeds each row to the open writers and the screen text, then closes the
// files and reports. A format whose file cannot be made drops out while the others go on. Returns
// the number of rows read, which can be more than the screen shows.
size_t frmGrovik::runExports(SQLSelect& sel, const std::vector<ExportColumn>& shown,
                             const ExportOptions& options, const std::string& tableName) {
    // The order matters: the writers below are made by position, 0 for TXT, 1 for CSV and 2 for
    // XML.
    std::array<Export, 3> exports{{{".TXT", "TXT", &ExportOptions::txt, oDCCBEXPORTTXT, {}, {}},
                                   {".CSV", "CSV", &ExportOptions::csv, oDCCBEXPORTCSV, {}, {}},
                                   {".XML", "XML", &ExportOptions::xml, oDCCBEXPORTXML, {}, {}}}};
    for (Export& e : exports) {
        if (!(options.*e.option)) continue;
        const std::string name = exportFileName(cFileNm, tableName, e.extension);
        const OsPath path = pathToUtf8(name);
        struct stat old {};
        // lstat looks at the name itself, so an old link is removed rather than the file it points
        // to, and a link that leads nowhere is noticed too.
        if (os::lstat(path, &old) == 0) {
            // Only a file is replaced: a folder at the name stays, empty or not.
            if (!S_ISDIR(old.st_mode)) os::remove(path);
            // Looking again covers both a failed removal and a folder that was left in place.
            if (os::lstat(path, &old) == 0) {
                // This changes the box but not `options`, so the format still counts as asked for
                // and is reported as missing after the loop.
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
    const std::span<const ExportColumn> columns(shown);
    // A writer is made only for a file that was opened, so formats not asked for or refused above
    // take no part in what follows.
    if (exports[0].file.isOpen())
        exports[0].writer = std::make_unique<TxtExportWriter>(
            exports[0].file, columns, pathForAnsi(cFileNm), cSqlSelect, options.utf8);
    if (exports[1].file.isOpen())
        exports[1].writer = std::make_unique<CsvExportWriter>(exports[1].file, columns);
    if (exports[2].file.isOpen())
        exports[2].writer = std::make_unique<XmlExportWriter>(exports[2].file, columns, tableName,
                                                              options.utf8, options.xmlCdata);
    std::vector<ExportWriter*> writers;
    for (Export& e : exports)
        if (e.writer) writers.push_back(e.writer.get());

    // The TXT file holds Windows-1252 only: its first line is the path in that form.
    // The screen text stops at its limit plus one row: room for that, so it does not double past
    // it.
    size_t lineRoom = 2;
    // Each column needs its width and one separator, and the line end takes 2: widths 5 and 10
    // give 2 + 6 + 11 = 19.
    for (const ExportColumn& c : shown) lineRoom += c.width + 1;
    std::string screen;
    screen.reserve(kScreenLimit + lineRoom + 64);
    // the first two lines: the path and the statement
    const size_t headingSize = TxtExportWriter::appendHeader(screen, cFileNm, cSqlSelect, columns);
    screen += "\r\n";
    for (ExportWriter* w : writers) w->header();

    size_t rows = 0, rowsShown = 0;
    QElapsedTimer shownAt;
    shownAt.start();
    // One cell, one scratch text and one field for each shown column. The cells hold views into
    // these texts, so the vectors keep their size during the loop and no two columns share a
    // scratch.
    std::vector<ExportCell> cells(shown.size());
    std::vector<std::string> scratch(shown.size()), texts(shown.size());
    std::vector<sql::FieldText> fields(shown.size());
    std::vector<int> asked;
    for (const ExportColumn& c : shown) asked.push_back(c.field);
    sel.planRow(asked);
    while (!sel.eof()) {
        ++rows;
        // The clock is read at every 256th row, and the status changes when at least 200 ms have
        // passed, so that fast reads are not slowed by the window.
        if ((rows & 255) == 0 && shownAt.elapsed() >= 200) {
            status("Row " + std::to_string(rows));
            ui().pumpEvents();
            shownAt.restart();
        }
        // Fills the same buffers again, so the cells of the previous row are no longer valid;
        // every writer has to be done with a row before the next is read.
        sel.getRow(options.utf8, fields.data(), texts.data());
        for (size_t i = 0; i < shown.size(); ++i) cellOf(fields[i], shown[i], scratch[i], cells[i]);
        for (ExportWriter* w : writers) w->row(cells);
        if (screen.size() < kScreenLimit) {
            TxtExportWriter::appendRow(screen, columns, cells, options.utf8);
            screen += "\r\n";
            ++rowsShown;
        }
        sel.skip();
    }
    // With 10000 rows in the result and 4000 on screen, the line reports 6000.
    if (screen.size() >= kScreenLimit)
        screen += "\r\n" + std::to_string(sel.rowCount() - rowsShown) +
                  " rows truncated to keep some speed\r\n";
    // A row that could not be read ends the walk early: the files lack the rest.
    const bool readFailed = sel.status().failed();
    // Added even when the text is over its limit, so the reason for the early end is visible under
    // the last row.
    if (readFailed) screen += "\r\nError in selection\r\n" + sel.status().description();
    // The path and the statement show as they are; names and values byte by byte.
    const size_t heading = std::min(screen.size(), headingSize);
    oDCMLETABLEINFO->TextValue(std::string_view(screen).substr(0, heading),
                               std::string_view(screen).substr(heading));

    // Written after a read failure as well; the file is then closed normally, and the warning
    // below tells that rows are lacking.
    for (ExportWriter* w : writers) w->footer();
    std::string message;
    bool allWritten = true;
    for (Export& e : exports) {
        if (!e.file.isOpen()) {
            // A closed file is an error only when its format was asked for.
            if (options.*e.option) allWritten = false;
            continue;
        }
        // A write that failed earlier can come to light at the close, so success is not reported
        // before it.
        if (!e.file.close()) {
            allWritten = false;
            warningBox("Problem to write export file", "Output file " + e.file.name() +
                                                           " could not be written completely.\r\n" +
                                                           e.label + " export is NOT complete.");
            continue;
        }
        message += "Output will be sent to file: " + e.file.name() + "<.>";
        if (options.open) ui().openTextViewer(e.file.name());
    }
    if (readFailed) {
        allWritten = false;
        // An empty message also suppresses the closing report below.
        message.clear();  // nothing was filled completely
        warningBox("Problem to read the selection",
                   "Reading stopped after row " + std::to_string(rows) + ": " +
                       sel.status().description() + "\r\nThe export files are NOT complete.");
    }
    size_t unread = 0;
    const std::vector<std::string> warnings = sel.warnings(unread);
    // Unread values warn but do not change allWritten: the files are complete, with empty cells in
    // those places.
    if (unread > 0) {
        std::string text = "Values that could not be read are empty in the result (" +
                           std::to_string(unread) + "):";
        for (const std::string& w : warnings) text += "\r\n" + w;
        // `warnings` may hold fewer texts than there were values: with 5 unread and 3 texts, the
        // last line says 2 more.
        if (unread > warnings.size())
            text += "\r\n(and " + std::to_string(unread - warnings.size()) + " more)";
        warningBox("Problem to read values", text);
    }
    exportsMissing_ = !allWritten;
    // Left out when the files have just been opened in the viewer, and in a commands run.
    if (!message.empty() && !options.open && !lDoingCommands)
        ToonMelding(
            "I",
            message +
                "<.><.>Output files have been filled.<.>Check the box Open export file to open the "
                "file(s) with Windows notepad.",
            Value(handle()));
    return rows;
}

}  // namespace zorv
