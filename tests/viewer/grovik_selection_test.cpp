// The Select button: the screen text, the three export files and their faults.

#include <signal.h>
#include <sys/resource.h>

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dbf/dbf_table.h"
#include "platform/dbf/deleted_setting.h"
#include "platform/runtime/cp1252.h"
#include "support/zorv_test.h"
#include "tests/platform/sql/raw_dbf.h"
#include "viewer_fixtures.h"
#include "viewer_window.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

// Builds the export's name the way the viewer does: the data file's folder and stem, an
// underscore, the table and the extension. PEOPLE.DBF with table PEOPLE and ".TXT" gives
// PEOPLE_PEOPLE.TXT beside the table.
std::string exportOf(const std::string& dataFile, const std::string& table, const char* ext) {
    return readFile(fs::path(dataFile).parent_path() /
                    (fs::path(dataFile).stem().string() + "_" + table + ext));
}

// A run unticks the box of an export it could not make, so these boxes are both input and result
// of pbSqlSelect.
void checkAll(frmGrovik& w) {
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCCBEXPORTCSV->Checked(true);
    w.oDCCBEXPORTXML->Checked(true);
}

TEST(GrovikSelection, ThreeRowsOnScreenAndInEveryExportByteForByte) {
    const std::string people = writePeopleDbf(tempDir());
    frmGrovik w;
    w.show();
    w.pbFileOpen(Value(people));
    checkAll(w);
    // Forgets what was recorded while the file was opened, so that the single box counted below is
    // the closing message of the selection.
    test::ui().clear();
    test::ui().answerBox(IDOK);
    click(w.oDCPBSQLSELECT);
    EXPECT_EQ(exportOf(people, "PEOPLE", ".TXT"), expectedExport("PEOPLE_PEOPLE.TXT", people));
    EXPECT_EQ(exportOf(people, "PEOPLE", ".CSV"), expectedExport("PEOPLE_PEOPLE.CSV", people));
    EXPECT_EQ(exportOf(people, "PEOPLE", ".XML"), expectedExport("PEOPLE_PEOPLE.XML", people));
    // Without special settings the result field shows the same text as the TXT file, header lines
    // included.
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), expectedExport("PEOPLE_PEOPLE.TXT", people));
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "3 rows and 2 columns selected");
    EXPECT_EQ(w.cSqlSelect, "SELECT * FROM PEOPLE");
    const std::string stem = (fs::path(people).parent_path() / "PEOPLE_PEOPLE").string();
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "Zorv melding");
    // One message covers the three files: a line for each in the order TXT, CSV, XML, followed by
    // the hint about the Open export file box.
    EXPECT_EQ(test::ui().boxes()[0].text,
              "Output will be sent to file: " + stem + ".TXT\r\nOutput will be sent to file: " +
                  stem + ".CSV\r\nOutput will be sent to file: " + stem +
                  ".XML\r\n\r\n\r\nOutput files have been filled.\r\n"
                  "Check the box Open export file to open the file(s) with Windows notepad.");
}

TEST(GrovikSelection, OpenExportOpensEachFileAndShowsNoMessage) {
    const std::string people = writePeopleDbf(tempDir());
    frmGrovik w;
    w.pbFileOpen(Value(people));
    checkAll(w);
    // Opening the files takes the place of the closing message. No answer is queued for that
    // reason, and the viewers start in the order TXT, CSV, XML.
    w.oDCCBEXPORTOPEN->Checked(true);
    w.pbSqlSelect();
    EXPECT_TRUE(test::ui().boxes().empty());
    const auto viewers = test::ui().callsOf(UiCall::Kind::TextViewer);
    ASSERT_EQ(viewers.size(), 3u);
    EXPECT_NE(viewers[0].text.find("PEOPLE_PEOPLE.TXT"), std::string::npos);
    EXPECT_NE(viewers[2].text.find("PEOPLE_PEOPLE.XML"), std::string::npos);
}

TEST(GrovikSelection, ValueRulesWidthsAndTrimming) {
    // A column is as wide as the larger of its name and its values: LONGNAME gets 8 although its
    // field is C 3, and OK gets 2 although its field is L 1. The second row holds an empty date
    // and an empty text.
    const std::string file =
        writeDbf(tempDir() / "V.DBF",
                 {{"LONGNAME", 'C', 3, 0},
                  {"AMOUNT", 'N', 8, 2},
                  {"OK", 'L', 1, 0},
                  {"DAY", 'D', 8, 0},
                  {"NOTE", 'C', 12, 0}},
                 {{Value("ab"), Value(3.5), Value(true), Value(Date::fromYmd(2024, 2, 29)),
                   Value(" two words  ")},
                  {Value("xyz"), Value(-1), Value(false), Value(Date()), Value("")}});
    frmGrovik w;
    w.pbFileOpen(Value(file));
    checkAll(w);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const std::string txt = exportOf(file, "V", ".TXT");
    // names and types are cut to the width too ("L 1" in a column 2 wide)
    // a date is ISO text in a column wide enough for it
    EXPECT_NE(txt.find("LONGNAME|AMOUNT  |OK|DAY       |NOTE        |\r\n"
                       "C 3     |N 8,2   |L |D 10      |C 12        |\r\n"
                       "--------|--------|--|----------|------------|\r\n"
                       "ab      |    3.50|T |2024-02-29| two words  |\r\n"
                       "xyz     |   -1.00|F |          |            |\r\n"),
              std::string::npos)
        << txt;
    // In CSV the text loses its blanks at both ends, whereas the TXT line above keeps the leading
    // one. The empty date and the empty text both become ''.
    EXPECT_EQ(
        exportOf(file, "V", ".CSV"),
        "'LONGNAME','AMOUNT','OK','DAY','NOTE'\r\n'ab','3.50','T','2024-02-29','two words'\r\n"
        "'xyz','-1.00','F','',''\r\n");
    const std::string xml = exportOf(file, "V", ".XML");
    EXPECT_NE(xml.find("  <NOTE ColNr=\"0005\" FieldNr=\"0005\">two words</NOTE>\r\n"),
              std::string::npos);
    // ColNr starts again in each row, FieldNr counts on through the whole file. With five columns
    // the first cell of row 2 is therefore field 6.
    EXPECT_NE(xml.find(" <V_RowContent RowNr=\"0002\">\r\n  <LONGNAME ColNr=\"0001\" "
                       "FieldNr=\"0006\">xyz</LONGNAME>"),
              std::string::npos);
}

TEST(GrovikSelection, ColumnChoiceFromTheListsAndFromTheCommandsColumnList) {
    const std::string people = writePeopleDbf(tempDir());
    frmGrovik w;
    w.show();
    w.pbFileOpen(Value(people));
    // The items start out selected, so one click takes ID out of the selection and leaves NAME as
    // the only column.
    clickItem(w.oDCLBSTRUCTSELECT, 0);  // ID left out
    w.pbSqlSelect();
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "3 rows and 1 columns selected")
        << w.oDCMLETABLEINFO->TextValue();
    EXPECT_NE(w.oDCMLETABLEINFO->TextValue().find("NAME      |\r\n"), std::string::npos);

    // A non-empty cExportColumns takes precedence over the list: ID is shown although it is
    // deselected there, and NAME is left out although it is selected.
    w.cExportColumns = "|ID|";  // named in the list: shown even though left out
    w.pbSqlSelect();
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "3 rows and 1 columns selected");
    EXPECT_NE(w.oDCMLETABLEINFO->TextValue().find("ID   |\r\nN 5,0|"), std::string::npos);

    // A list that matches no column selects nothing. The run then ends with a text in the result
    // field, and the row count stays 0 as well.
    w.cExportColumns = "|NOPE|";
    w.pbSqlSelect();
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), "Nu columns to be shown");
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "0 rows and 0 columns selected");
}

TEST(GrovikSelection, AFailingStatementIsShownInTheResultField) {
    const std::string people = writePeopleDbf(tempDir());
    frmGrovik w;
    w.pbFileOpen(Value(people));
    // The engine rejects this statement before there is a first row, so no export file may be
    // created even though the TXT box is ticked.
    w.oDCSLESQLSELECT->TextValue("SELECT * FROM nowhere");
    w.oDCCBEXPORTTXT->Checked(true);
    test::ui().clear();
    w.pbSqlSelect();
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), "Error in selection\r\nno such table: nowhere");
    // told to the UI service too, which prints it where no one sees the window
    const auto told = test::ui().callsOf(UiCall::Kind::WindowFailure);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, "Error in selection");
    EXPECT_EQ(told[0].text, "no such table: nowhere");
    EXPECT_TRUE(w.hadFailure());
    EXPECT_FALSE(fs::exists(tempDir() / "PEOPLE_PEOPLE.TXT"));
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "0 rows and 0 columns selected");
}

TEST(GrovikSelection, TheScreenStopsNear400000CharactersWhileTheFilesGetEveryRow) {
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 30000; ++i) rows.push_back({Value(i), Value("row " + std::to_string(i))});
    const std::string file =
        writeDbf(tempDir() / "BIG.DBF", {{"ID", 'N', 5, 0}, {"NAME", 'C', 10, 0}}, rows);
    frmGrovik w;
    w.pbFileOpen(Value(file));
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCCBEXPORTCSV->Checked(true);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const std::string screen = w.oDCMLETABLEINFO->TextValue();
    // path, statement and three header lines; every row line is 19 bytes with CR LF
    const size_t header =
        file.size() + 2 + std::string("SQL selection: >>SELECT * FROM BIG<<\r\n").size() + 3 * 19;
    // Rows are added until the text reaches 400000 characters, so the row that crosses the limit
    // is still shown; adding 18 before dividing by 19 rounds up. With a header of 150 this gives
    // 399868 / 19 = 21045 rows: 21044 rows would take 399836 of the 399850 characters left, 21045
    // take 399855.
    const size_t shown = (400000 - header + 18) / 19;
    ASSERT_GE(screen.size(), 400000u);
    const std::string note =
        "\r\n" + std::to_string(30000 - shown) + " rows truncated to keep some speed\r\n";
    ASSERT_GT(screen.size(), note.size());
    EXPECT_EQ(screen.substr(screen.size() - note.size()), note);
    // The blank after the number ends it. Without it a search for a shorter number would also
    // match the start of a longer one.
    EXPECT_NE(screen.find("|row " + std::to_string(shown) + " "), std::string::npos);
    EXPECT_EQ(screen.find("|row " + std::to_string(shown + 1) + " "), std::string::npos);
    const std::string txt = exportOf(file, "BIG", ".TXT");
    EXPECT_NE(txt.find("30000|row 30000 |\r\n"), std::string::npos);
    EXPECT_EQ(txt.find("truncated"), std::string::npos);
    const std::string csv = exportOf(file, "BIG", ".CSV");
    // 30000 rows and the line with the column names: the limit of the screen does not apply to the
    // files.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 30001);
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "30000 rows and 2 columns selected");
}

TEST(GrovikSelection, AWorkbookSheetNamesTheExportsUntilTheNextReset) {
    const std::string xls = writeBudgetXls(tempDir());
    if (xls.empty()) GTEST_SKIP() << "SKIPPED: /usr/bin/python3 with xlwt is not available";
    frmGrovik w;
    // Marks the run as driven by commands, which keeps message boxes away; no answer is queued in
    // this test.
    w.lDoingCommands = true;
    w.pbFileOpen(Value(xls));
    w.oDCSLESQLSELECT->TextValue("SELECT * FROM [Budget$]");
    w.oDCCBEXPORTXML->Checked(true);
    w.pbSqlSelect();
    // Opening the workbook does not fix a table. The first sheet that is read sets cTableName,
    // with "Sheet-" in front of the sheet's name.
    EXPECT_EQ(w.cTableName, "Sheet-Budget");
    const std::string xml = exportOf(xls, "Sheet-Budget", ".XML");
    EXPECT_NE(
        xml.find("<Sheet-Budget_TableContent>\r\n <Sheet-Budget_RowContent RowNr=\"0001\">\r\n"
                 "  <Item ColNr=\"0001\" FieldNr=\"0001\">Rent</Item>"),
        std::string::npos)
        << xml;
    EXPECT_EQ(items(w.oDCLBSTRUCTSELECT).size(), 2u);  // the sheet's columns now fill the lists
    // Another sheet's exports are named after that sheet; the first ones stay.
    w.oDCSLESQLSELECT->TextValue("SELECT * FROM [Staff$]");
    // The second run writes under the name of the sheet it reads, but cTableName keeps the first
    // sheet, as the last check shows.
    w.pbSqlSelect();
    EXPECT_NE(exportOf(xls, "Sheet-Staff", ".XML").find(">Ann</Name>"), std::string::npos);
    EXPECT_NE(exportOf(xls, "Sheet-Budget", ".XML").find(">Rent</Item>"), std::string::npos);
    EXPECT_EQ(w.cTableName, "Sheet-Budget");
}

// The column keeps its width in characters: the two bytes count as one.
TEST(GrovikSelection, Utf8WritesTwoBytesForAnAccentedLetter) {
    // The field holds the letter as the single Windows-1252 byte E9. In UTF-8 it becomes C3 A9, so
    // the padded TXT value has 7 bytes for 6 characters.
    const std::string file =
        writeDbf(tempDir() / "U.DBF", {{"NAME", 'C', 6, 0}}, {{Value("Jos\xE9")}});
    frmGrovik w;
    w.pbFileOpen(Value(file));
    checkAll(w);
    w.oDCCBEXPORTUTF8->Checked(true);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    EXPECT_NE(exportOf(file, "U", ".TXT").find("Jos\xC3\xA9  |"), std::string::npos);
    EXPECT_NE(exportOf(file, "U", ".CSV").find("'Jos\xC3\xA9'"), std::string::npos);
    const std::string xml = exportOf(file, "U", ".XML");
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // file begins with the declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", 0), 0u);
    EXPECT_NE(xml.find(">Jos\xC3\xA9</NAME>"), std::string::npos);
    EXPECT_NE(w.oDCMLETABLEINFO->TextValue().find("Jos\xC3\xA9  |"), std::string::npos);

    // The same window goes back to the single byte once the box is unticked; the choice is read at
    // each run.
    w.oDCCBEXPORTUTF8->Checked(false);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    EXPECT_NE(exportOf(file, "U", ".CSV").find("'Jos\xE9'"), std::string::npos);
}

// Values with XML or CSV specials are escaped; names that are no XML names are mapped.
// Row and cell numbers keep at least four digits and grow past them.
TEST(GrovikSelection, XmlNumbersGrowPastFourDigits) {
    std::vector<std::vector<Value>> rows;
    // With one column the field number equals the row number, so both counters pass from four to
    // five digits in the same row. 10001 rows give one row beyond that step.
    for (int i = 1; i <= 10001; ++i) rows.push_back({Value(i)});
    const std::string file = writeDbf(tempDir() / "N.DBF", {{"ID", 'N', 5, 0}}, rows);
    frmGrovik w;
    w.pbFileOpen(Value(file));
    w.oDCCBEXPORTXML->Checked(true);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const std::string xml = exportOf(file, "N", ".XML");
    // First row, last with four digits, first with five, and the last row together with the
    // closing tags, which shows that nothing follows it.
    for (const char* line :
         {" <N_RowContent RowNr=\"0001\">\r\n  <ID ColNr=\"0001\" FieldNr=\"0001\">1</ID>\r\n",
          " <N_RowContent RowNr=\"9999\">\r\n  <ID ColNr=\"0001\" FieldNr=\"9999\">9999</ID>\r\n",
          " <N_RowContent RowNr=\"10000\">\r\n  <ID ColNr=\"0001\" "
          "FieldNr=\"10000\">10000</ID>\r\n",
          " <N_RowContent RowNr=\"10001\">\r\n  <ID ColNr=\"0001\" FieldNr=\"10001\">10001</ID>\r\n"
          " </N_RowContent>\r\n</N_TableContent>\r\n"})
        EXPECT_NE(xml.find(line), std::string::npos) << line;
}

TEST(GrovikSelection, SpecialCharactersAreEscapedInXmlAndCsv) {
    // The three values cover the markup characters, the sequence "]]>" and the quote that encloses
    // CSV values.
    const std::string file = writeDbf(tempDir() / "S.DBF", {{"TXT", 'C', 12, 0}},
                                      {{Value("a&b<c>d")}, {Value("x]]>y")}, {Value("O'Brien")}});
    frmGrovik w;
    w.pbFileOpen(Value(file));
    // The alias has a blank, which no XML name may contain. The element becomes my_col, while the
    // CSV header keeps "my col".
    w.oDCSLESQLSELECT->TextValue("SELECT TXT AS \"my col\" FROM S");
    w.oDCCBEXPORTCSV->Checked(true);
    w.oDCCBEXPORTXML->Checked(true);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const std::string xml = exportOf(file, "S", ".XML");
    EXPECT_NE(xml.find("<my_col ColNr=\"0001\" FieldNr=\"0001\">a&amp;b&lt;c&gt;d</my_col>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(">x]]&gt;y</my_col>"), std::string::npos);
    // CSV changes just one of the specials: a quote inside a value is doubled. The markup
    // characters stay as they are.
    EXPECT_EQ(exportOf(file, "S", ".CSV"), "'my col'\r\n'a&b<c>d'\r\n'x]]>y'\r\n'O''Brien'\r\n");

    w.oDCCBEXPORTXMLCDATA->Checked(true);
    w.oDCCBEXPORTCSV->Checked(false);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const std::string cdata = exportOf(file, "S", ".XML");
    EXPECT_NE(cdata.find("FieldNr=\"0001\"><![CDATA[a&b<c>d]]></my_col>"), std::string::npos)
        << cdata;
    // "]]>" would end a CDATA section early. The section is therefore closed after "]]" and a new
    // one opened for ">", so that a reader joins the two parts to the old value.
    EXPECT_NE(cdata.find("><![CDATA[x]]]]><![CDATA[>y]]></my_col>"), std::string::npos);
}

// The table name becomes a safe file-name part; only that one old file is deleted.
TEST(GrovikSelection, TheExportNameCannotDeleteOtherFilesOrLeaveTheFolder) {
    // The folder itself ends in ".DBF", so a careless replacement of the extension in the whole
    // path would change the folder and not the file.
    const fs::path dir = tempDir() / "old.DBF";
    const std::string people = writePeopleDbf(dir);
    // Files that "*" would match if it were used as a pattern. Their content shows afterwards
    // whether they were deleted or written over.
    for (const char* keep : {"PEOPLE_keep.TXT", "PEOPLE_PEOPLE.TXT"}) writeFile(dir / keep, "keep");
    writeFile(tempDir() / "outside.TXT", "keep");
    frmGrovik w;
    w.pbFileOpen(Value(people));
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCSLESQLSELECT->TextValue(
        "SELECT 1 AS ONE");  // reads no table: the chosen one names the exports
    // A pattern, a path that climbs out of the folder, and characters that file names cannot have
    // everywhere. Each such character becomes one underscore, so the last name ends in six of them
    // after the b; dots are kept.
    for (const char* table : {"*", "../../outside", "a:b?\"<>|\x01"}) {
        w.cTableName = table;
        test::ui().answerBox(IDOK);
        w.pbSqlSelect();
    }
    EXPECT_EQ(readFile(dir / "PEOPLE_keep.TXT"), "keep");
    EXPECT_EQ(readFile(dir / "PEOPLE_PEOPLE.TXT"), "keep");
    EXPECT_EQ(readFile(tempDir() / "outside.TXT"), "keep");
    EXPECT_TRUE(fs::exists(dir / "PEOPLE__.TXT"));
    EXPECT_TRUE(fs::exists(dir / "PEOPLE_.._.._outside.TXT"));
    EXPECT_TRUE(fs::exists(dir / "PEOPLE_a_b______.TXT"));
    // only the trailing extension is replaced: the folder "old.DBF" stays
    EXPECT_FALSE(fs::exists(tempDir() / "old_*.TXT"));
}

TEST(GrovikSelection, AnOldFileThatCannotGoOrAFileThatCannotBeMadeUnchecksItsBox) {
    const std::string people = writePeopleDbf(tempDir());
    // Writing a file below this name makes PEOPLE_PEOPLE.TXT a folder, which the viewer can
    // neither delete as an old export nor write to.
    writeFile(tempDir() / "PEOPLE_PEOPLE.TXT" / "inside", "x");  // a folder in the way
    frmGrovik w;
    w.pbFileOpen(Value(people));
    checkAll(w);
    w.cTableName = "PEOPLE";
    // Two boxes come up: the warning for TXT and then the closing message for the two files that
    // were made.
    test::ui().answerBox(IDOK);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    EXPECT_FALSE(w.oDCCBEXPORTTXT->Checked());
    EXPECT_TRUE(w.oDCCBEXPORTCSV->Checked());
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Problem to delete old export file");
    EXPECT_EQ(boxes[0].text, "Old export file " + (tempDir() / "PEOPLE_PEOPLE.TXT").string() +
                                 " cannot be deleted.\r\nTXT export will NOT be made.");
    EXPECT_EQ(boxes[1].caption, "Zorv melding");
    // The closing message must not name the refused file among those that have been filled.
    EXPECT_EQ(boxes[1].text.find("PEOPLE_PEOPLE.TXT"), std::string::npos);

    // a name too long for the file system: none of the files can be made
    test::ui().clear();
    // The first run unticked this box, so it has to be ticked again before all three files can be
    // tried.
    w.oDCCBEXPORTTXT->Checked(true);
    // 300 characters are more than the 255 bytes that the usual Linux file systems allow for one
    // name. Creating the file fails, while deleting an old one is no problem as there is none.
    w.cTableName = std::string(300, 'x');
    w.oDCSLESQLSELECT->TextValue("SELECT 1 AS ONE");
    for (int i = 0; i < 3; ++i) test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const auto failed = test::ui().boxes();
    // Three warnings and nothing else: when no file could be made there is no closing message
    // either.
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[0].caption, "Problem to create export file");
    EXPECT_EQ(failed[2].text,
              "Output file " + (tempDir() / ("PEOPLE_" + std::string(300, 'x') + ".XML")).string() +
                  " cannot be created.\r\nXML export will NOT be made.");
    EXPECT_FALSE(w.oDCCBEXPORTCSV->Checked());
}

// A folder at an export's name stays, empty or not: that export is refused
// with its warning, the others are made, and the run counts as failed.
TEST(GrovikSelection, AFolderAtAnExportsNameIsKeptAndThatExportRefused) {
    // An empty folder needs a case of its own, because a plain remove call deletes an empty folder
    // but fails on a full one.
    const struct {
        const char* what;
        const char* inside;  // a file in the folder, or none
    } cases[] = {{"empty", nullptr}, {"full", "inside"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ui().clear();
        const fs::path dir = tempDir() / c.what;
        const std::string people = writePeopleDbf(dir);
        const fs::path txt = dir / "PEOPLE_PEOPLE.TXT";
        fs::create_directories(txt);
        if (c.inside) writeFile(txt / c.inside, "kept");
        frmGrovik w;
        w.pbFileOpen(Value(people));
        w.oDCCBEXPORTTXT->Checked(true);
        w.oDCCBEXPORTCSV->Checked(true);
        test::ui().answerBox(IDOK);
        test::ui().answerBox(IDOK);
        w.pbSqlSelect();
        EXPECT_TRUE(fs::is_directory(txt));
        if (c.inside) {
            EXPECT_EQ(readFile(txt / c.inside), "kept");
        }
        EXPECT_FALSE(w.oDCCBEXPORTTXT->Checked());
        // The run counts as failed although the CSV file is complete, so a caller can see that
        // part of what was asked for is missing.
        EXPECT_TRUE(w.hadFailure());
        const auto boxes = test::ui().boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, "Problem to delete old export file");
        EXPECT_EQ(boxes[0].text, "Old export file " + txt.string() +
                                     " cannot be deleted.\r\nTXT export will NOT be made.");
        EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_EQ(boxes[1].text.find("PEOPLE_PEOPLE.TXT"), std::string::npos) << boxes[1].text;
        EXPECT_EQ(exportOf(people, "PEOPLE", ".CSV"), expectedExport("PEOPLE_PEOPLE.CSV", people));
    }
}

// A write that fails is reported for its file, never as filled.
TEST(GrovikSelection, AFailedWriteIsReportedAndNotTakenForSuccess) {
    // 2000 rows make a TXT file of about 38000 bytes, far beyond the limit set below. The table is
    // large too, so it has to be written before the limit takes effect.
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 2000; ++i) rows.push_back({Value(i), Value("row")});
    const std::string file =
        writeDbf(tempDir() / "W.DBF", {{"ID", 'N', 5, 0}, {"NAME", 'C', 10, 0}}, rows);
    frmGrovik w;
    w.pbFileOpen(Value(file));
    w.oDCCBEXPORTTXT->Checked(true);
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 4096 bytes returns an error instead of ending the
    // process, and the viewer gets the chance to report it. The limit applies to the whole process
    // and lasts after this test body.
    rlimit limit{4096, 4096};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const auto boxes = test::ui().boxes();
    // One box only: the warning replaces the message that the files have been filled.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Problem to write export file");
    EXPECT_EQ(boxes[0].text,
              "Output file " + (tempDir() / "W_W.TXT").string() +
                  " could not be written completely.\r\nTXT export is NOT complete.");
}

// A read that fails part-way is reported, never taken for a complete export.
TEST(GrovikSelection, ARowThatCannotBeReadIsReportedAndNotTakenForSuccess) {
    // Three rows with the fault in the middle one, so that both "nothing read" and "read to the
    // end" would give a different result.
    const std::string file =
        writeDbf(tempDir() / "R.DBF", {{"ID", 'N', 5, 0}}, {{Value(1)}, {Value(2)}, {Value(3)}});
    frmGrovik w;
    w.pbFileOpen(Value(file));
    w.oDCCBEXPORTCSV->Checked(true);
    // the engine stops at row 2: abs() of the smallest integer overflows
    w.oDCSLESQLSELECT->TextValue(
        "SELECT ID, abs(CASE WHEN ID = 2 THEN -9223372036854775807 - 1 ELSE ID END) AS A FROM R");
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    // What was read before the fault stays in the file: the header and row 1. Row 3 is never
    // reached.
    EXPECT_EQ(exportOf(file, "R", ".CSV"), "'ID','A'\r\n'1','1'\r\n");
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Problem to read the selection");
    EXPECT_EQ(
        boxes[0].text,
        "Reading stopped after row 1: integer overflow\r\nThe export files are NOT complete.");
    const std::string screen = w.oDCMLETABLEINFO->TextValue();
    // The result field keeps row 1 too and puts the engine's error below it. The column A has no
    // declared layout and is 20 characters wide.
    EXPECT_EQ(screen.substr(screen.find("    1|")),
              "    1|                   1|\r\n\r\nError in selection\r\ninteger overflow");
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "1 rows and 2 columns selected");
}

}  // namespace

// ---- values as the file holds them ---------------------------------------------------------

namespace {

// Runs /usr/bin/python3 with these arguments; exit code (-1 when it could not run) and output.
struct PythonRun {
    // Starts at -1 so that an empty result counts as "could not run" and is never mistaken for
    // success.
    int code = -1;
    std::string out;
};

// Error output is merged into the normal output, so a Python traceback ends up in the failure text
// of the test. A program that does not start or takes more than 60 seconds gives the empty result,
// and a crash gives -1 with what was printed until then.
PythonRun python(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("/usr/bin/python3", args);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

// The script is taken from the source tree, so the test does not depend on the current folder.
QString compareScript() {
    return QString::fromStdString(
        (fs::path(ZORV_SOURCE_DIR) / "tests/viewer/compare_export.py").string());
}

// Tries the import itself; a missing interpreter and a missing module both give a code other than
// 0, and the test is skipped in either case.
bool haveDbfread() {
    return python({"-c", "import dbfread"}).code == 0;
}

// "" when Qt's reader takes the XML as well-formed, else its complaint.
std::string qtXmlError(const std::string& bytes) {
    // The reader also reports the end after an error, so the loop stops at the first fault and the
    // error is still there to be asked for.
    QXmlStreamReader r(QByteArray::fromStdString(bytes));
    while (!r.atEnd()) r.readNext();
    return r.hasError() ? r.errorString().toStdString() : std::string();
}

// A Visual FoxPro table as tools outside write them: deleted records, text
// padded with NUL, control characters, an N(24,15) column whose values are
// stored with fewer decimals, a date-time and a date column.
std::string writeRealDbf(const fs::path& dir) {
    const fs::path path = dir / "REAL.DBF";
    const std::vector<RawField> fields = {{"ID", 'N', 3, 0},
                                          {"NAME", 'C', 12, 0},
                                          {"AREA", 'N', 24, 15},
                                          {"SEEN", 'T', 8, 0},
                                          {"DAY", 'D', 8, 0}};
    // Right-aligns the stored digits in the 24 bytes of the field. The text must not be longer
    // than 24 characters, since the subtraction is unsigned and would wrap round.
    auto area = [](const char* stored) {
        return std::string(24 - std::strlen(stored), ' ') + stored;
    };
    // The flag true marks records 2 and 5 as deleted. Texts with NUL bytes are given with a
    // length, as the string would end at the first NUL otherwise, and the literals are split after
    // \x01 and \x1F because the next letter would be read as part of the hex number. A date-time
    // is a day number and milliseconds: 45296000 ms are 12:34:56. Eight NUL bytes are an empty
    // one.
    writeRawDbf(
        path, 0x30, fields,
        {{false,
          {"  1", std::string("Ann\0\0\0\0\0\0\0\0\0", 12), area("328239523"),
           dateTimeBytes(2460370, 45296000), "20240229"}},
         {true, {"  2", "Deleted", area("1"), dateTimeBytes(2460370, 0), "20240101"}},
         {false,
          {"  3",
           "a\x01"
           "b\tc\x1F"
           "d",
           area("0.123456789012345"), dateTimeBytes(2460370, 0), "        "}},
         {false, {"  4", "Caf\xE9 \x80 5", area("-12.5"), std::string(8, '\0'), "19991231"}},
         {true, {"  5", "Gone too", area("7"), std::string(8, '\0'), "        "}},
         {false,
          {"  6", "x]]>y<&", area("1234567890.12"), dateTimeBytes(2451545, 86399000), "20000101"}},
         {false, {"  7", std::string("in\0side", 7), area(""), std::string(8, '\0'), "        "}}});
    return path.string();
}

}  // namespace

// Every export of a table as other tools write it holds every value as the
// file holds it (compared with dbfread field by field), and every XML export
// is well-formed for Qt's reader and for Python's, in all four modes.
TEST(GrovikSelection, ADbfExportHoldsEveryValueTheFileHolds) {
    if (!haveDbfread()) GTEST_SKIP() << "SKIPPED: /usr/bin/python3 with dbfread is not available";
    const std::string file = writeRealDbf(tempDir());
    frmGrovik w;
    w.pbFileOpen(Value(file));
    checkAll(w);
    w.lDoingCommands = true;  // no closing message
    struct Mode {
        bool utf8, cdata;
    } modes[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    // The same window runs all four combinations, each run replacing the files of the one before,
    // so the files are checked inside the loop.
    for (const Mode& m : modes) {
        SCOPED_TRACE(std::string(m.utf8 ? "UTF-8" : "ANSI") + (m.cdata ? " CDATA" : " plain"));
        w.oDCCBEXPORTUTF8->Checked(m.utf8);
        w.oDCCBEXPORTXMLCDATA->Checked(m.cdata);
        w.pbSqlSelect();
        EXPECT_TRUE(test::ui().boxes().empty());
        // Seven records are stored and two of them are marked as deleted.
        EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "5 rows and 5 columns selected");
        const std::string xml = exportOf(file, "REAL", ".XML");
        EXPECT_EQ(qtXmlError(xml), "") << xml;
        EXPECT_EQ(xml.rfind(m.utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
                                   : "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>",
                            0),
                  0u);
        const fs::path dir = fs::path(file).parent_path();
        // The script gets the table, the export and its encoding, and reads the table on its own.
        // Its output is shown when the exit code is not 0.
        for (const char* ext : {".XML", ".CSV"}) {
            const PythonRun r =
                python({compareScript(), "dbf", QString::fromStdString(file),
                        QString::fromStdString((dir / (std::string("REAL_REAL") + ext)).string()),
                        m.utf8 ? "utf-8" : "cp1252"});
            EXPECT_EQ(r.code, 0) << ext << "\n" << r.out;
        }
        const std::string txt = exportOf(file, "REAL", ".TXT");
        // The search for stars starts behind "<<", the end of the statement line, because "SELECT
        // *" has a star of its own.
        EXPECT_EQ(txt.find('*', txt.find("<<")), std::string::npos) << txt;
        EXPECT_EQ(txt.find("Deleted"), std::string::npos);
        EXPECT_EQ(txt.find("Gone"), std::string::npos);
    }
    // The layout of screen and TXT: dates whole, numbers in their declared
    // layout or widened, never cut or starred.
    const std::string txt = exportOf(file, "REAL", ".TXT");
    EXPECT_NE(
        txt.find("ID |NAME        |AREA                    |SEEN               |DAY       |\r\n"
                 "N 3|C 12        |N 24,15                 |D 19               |D 10      |\r\n"),
        std::string::npos)
        << txt;
    // Nine digits, the point and the declared 15 decimals would need 25 characters in a column of
    // 24. One decimal is dropped, a zero, so no stored digit is lost.
    EXPECT_NE(
        txt.find("  1|Ann         |328239523.00000000000000|2024-02-29 12:34:56|2024-02-29|\r\n"),
        std::string::npos)
        << txt;
    // A date-time at midnight is shown without its time and padded to the 19 characters of the
    // column. Each control character counts as one, which leaves five blanks after the seven
    // characters of NAME.
    EXPECT_NE(txt.find("  3|a\x01"
                       "b\tc\x1F"
                       "d     |       0.123456789012345|2024-02-29         |          |\r\n"),
              std::string::npos)
        << txt;
    // Ten digits before the point leave room for 13 decimals, again in exactly 24 characters.
    EXPECT_NE(
        txt.find("  6|x]]>y<&     |1234567890.1200000000000|2000-01-01 23:59:59|2000-01-01|\r\n"),
        std::string::npos)
        << txt;
    // Screen and file are compared from the end of their first line, which holds the path of the
    // data file.
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue().substr(w.oDCMLETABLEINFO->TextValue().find("\r\n")),
              txt.substr(txt.find("\r\n")));
}

// Where the source declares no number layout (expressions: a SUM, a column
// whose first value is NULL), numbers keep every digit.
TEST(GrovikSelection, NumbersWithoutADeclaredLayoutKeepEveryDigit) {
    // AMOUNT is declared with eight decimals, so a result such as 3.25 shows that the layout of
    // the field is not carried over to an expression.
    const std::string file = writeDbf(
        tempDir() / "N.DBF", {{"ID", 'N', 3, 0}, {"AMOUNT", 'N', 20, 8}},
        {{Value(1), Value(1.25)}, {Value(2), Value(2.0)}, {Value(3), Value(1234567.89012345)}});
    frmGrovik w;
    w.pbFileOpen(Value(file));
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCCBEXPORTCSV->Checked(true);
    w.lDoingCommands = true;
    struct Case {
        const char* select;
        const char* csv;
        const char* txtRow;  // a row of the TXT file
    } cases[] = {
        {"SELECT SUM(AMOUNT) AS TOTAL FROM N WHERE ID < 3", "'TOTAL'\r\n'3.25'\r\n",
         "                3.25|"},
        {"SELECT AMOUNT * 1 AS A FROM N WHERE ID = 3", "'A'\r\n'1234567.89012345'\r\n",
         "    1234567.89012345|"},
        {"SELECT CASE WHEN ID = 1 THEN NULL ELSE AMOUNT + 0.29 END AS V FROM N",
         "'V'\r\n''\r\n'2.29'\r\n'1234568.18012345'\r\n", "2.29|"},
        {"SELECT 1.29 AS R, 7 AS I", "'R','I'\r\n'1.29','7'\r\n",
         "                1.29|                   7|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        w.oDCSLESQLSELECT->TextValue(c.select);
        w.pbSqlSelect();
        EXPECT_EQ(exportOf(file, "N", ".CSV"), c.csv);
        // The CR LF ties the expected text to the end of a line, so a longer number or a further
        // column would not match.
        EXPECT_NE(exportOf(file, "N", ".TXT").find(std::string(c.txtRow) + "\r\n"),
                  std::string::npos)
            << exportOf(file, "N", ".TXT");
    }
    // a declared column keeps its layout
    w.oDCSLESQLSELECT->TextValue("SELECT AMOUNT FROM N");
    // Selected directly, the same field shows its eight decimals again, zeros included.
    w.pbSqlSelect();
    EXPECT_EQ(exportOf(file, "N", ".CSV"),
              "'AMOUNT'\r\n'1.25000000'\r\n'2.00000000'\r\n'1234567.89012345'\r\n");
}

// The exports are named after the table the SELECT reads, not the table
// chosen in the list, and an earlier export of the chosen table stays.
TEST(GrovikSelection, ExportsAreNamedAfterTheTableTheSelectReads) {
    const fs::path dir = tempDir() / "two";
    const std::string a = writeDbf(dir / "A.DBF", {{"X", 'N', 2, 0}}, {{Value(1)}});
    writeDbf(dir / "B.DBF", {{"Y", 'C', 3, 0}}, {{Value("b")}});
    // A table whose name contains a quote. The statement has to double it, and in the export's
    // name it becomes an underscore.
    writeDbf(dir / "C\"D.DBF", {{"Z", 'C', 3, 0}}, {{Value("c")}});
    writeFile(dir / "A_A.TXT", "earlier");
    frmGrovik w;
    w.pbFileOpen(Value(a));
    ASSERT_EQ(w.cTableName, "A");
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCCBEXPORTXML->Checked(true);
    w.lDoingCommands = true;
    struct Case {
        const char* select;
        const char* table;
    } cases[] = {
        {"SELECT * FROM B", "B"},
        {"select y from \"B\" where 1", "B"},
        {"SELECT * FROM A, B", "A"},  // several tables: the chosen one
        {"SELECT * FROM B JOIN A ON 1", "A"},
        {"SELECT * FROM \"C\"\"D\"", "C_D"},  // a quote in a quoted name is doubled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        w.oDCSLESQLSELECT->TextValue(c.select);
        w.pbSqlSelect();
        // The first part stays "A" in each case, since it comes from the opened file; only the
        // second part follows the SELECT.
        const fs::path xml = dir / (std::string("A_") + c.table + ".XML");
        ASSERT_TRUE(fs::exists(xml));
        EXPECT_NE(readFile(xml).find(std::string("<") + c.table + "_TableContent>"),
                  std::string::npos);
        // Removed so that the next case cannot find the file of this one. The first two cases
        // expect the same name.
        fs::remove(xml);
    }
    // Reading other tables changes the names of the exports, but not the table chosen in the
    // window.
    EXPECT_EQ(w.cTableName, "A");
    EXPECT_TRUE(fs::exists(dir / "A_B.TXT"));
}

// Access tables with dates: every value of the exports as mdb-export reads it.
TEST(GrovikSelection, AccessExportsMatchAnIndependentReader) {
    ZORV_REQUIRE_SHARED_FIXTURE(nwind, "mdb/nwind.mdb");
    ZORV_REQUIRE_SHARED_FIXTURE(dates, "mdb/DateTestDatabase.mdb");
    if (QStandardPaths::findExecutable("mdb-export").isEmpty())
        GTEST_SKIP() << "SKIPPED: mdb-export is not installed";
    struct Case {
        std::string file;
        const char* table;
    } cases[] = {{nwind, "Orders"}, {nwind, "Employees"}, {dates, "DateTest"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Exports are written beside the data file as it was opened. Opening a link in the test's
        // folder keeps them out of the folder with the shared databases.
        const fs::path link = tempDir() / fs::path(c.file).filename();
        // The first two cases use the same database, so the link is already there in the second
        // one.
        if (!fs::exists(link)) fs::create_symlink(c.file, link);
        frmGrovik w;
        w.pbFileOpen(Value(link.string()));
        w.oDCCBEXPORTCSV->Checked(true);
        w.oDCCBEXPORTXML->Checked(true);
        w.oDCCBEXPORTUTF8->Checked(true);
        w.lDoingCommands = true;
        w.oDCSLESQLSELECT->TextValue(std::string("SELECT * FROM ") + c.table);
        w.pbSqlSelect();
        for (const char* ext : {".XML", ".CSV"}) {
            const std::string name = link.stem().string() + "_" + c.table + ext;
            // The script reads the database itself, not the link, and compares it with the export
            // that was written beside the link.
            const PythonRun r =
                python({compareScript(), "mdb", QString::fromStdString(c.file), c.table,
                        QString::fromStdString((tempDir() / name).string()), "utf-8"});
            EXPECT_EQ(r.code, 0) << name << "\n" << r.out;
        }
        EXPECT_EQ(qtXmlError(exportOf(link.string(), c.table, ".XML")), "");
        EXPECT_EQ(exportOf(link.string(), c.table, ".XML").find("?? D"), std::string::npos);
    }
}

// A plain scan is read straight from the file, row at a time; any other
// SELECT goes through the query engine.  Both must export the same bytes,
// whatever the stored digits, dates, texts and code page.
TEST(GrovikSelection, StraightScanExportsWhatTheEngineExports) {
    // One column for each type the scan has to format, with a text column of 254 characters as the
    // longest.
    std::vector<RawField> fields = {{"N0", 'N', 6, 0}, {"N2", 'N', 8, 2}, {"F3", 'F', 20, 3},
                                    {"D", 'D', 8, 0},  {"L", 'L', 1, 0},  {"C", 'C', 254, 0}};
    std::vector<RawRecord> records;
    // Stored digits as programs may leave them: leading zeros, a negative zero, a bare point, a
    // blank between digits, an exponent, stars. The expected result is not spelled out; what
    // counts is that both ways of reading agree on it.
    const char* n0[] = {"000007", "    -0", "   1. ", "  .5  ", " 1 2  ", "     -",
                        "  +7  ", "   -05", "      ", "999999", "1e3   ", "  ****"};
    const char* n2[] = {"   12.50", "   -0.00", "     .50", "   12.5 ", "  012.50", "1234.567",
                        "        ", "   -0.01", "  1,5   ", "   5.   ", "12345678", "  nan   "};
    const char* f3[] = {"  1234567890123456.5",  "                .125",   "               -0.000",
                        "                 1e5",  "            1234.5678",  "                    ",
                        "      12345678901.123", "      123456789012.123", "            -.5",
                        "                0.000", "            7.000",      "  inf"};
    // Valid days stand beside impossible ones such as 29 February 2023, month 13 and 32 December,
    // and beside texts that are no date.
    const char* d[] = {"20240229", "20230229", "        ", "00000000", "2024 101", "99991231",
                       "00010101", "abcdefgh", "2024-1-1", "20241301", "19000101", "20241232"};
    const char* l[] = {"T", "y", "N", "f", " ", "?", "1", "0", "t", "Y", "n", "F"};
    std::string c254(254, 'x');
    // The first six characters are replaced by quotes and markup, so the longest text also has to
    // be escaped.
    c254.replace(0, 6, "a'b<&\"");
    const char* c[] = {"plain", "O'Brien", "x]]>y", "\x80\x81\x9D\xE8", "tab\there", ""};
    // The five arrays of twelve are walked in step and need the same length. The six texts are
    // used twice over, except that record 5 gets the long one. Record 3 is the deleted one.
    for (size_t i = 0; i < std::size(n0); ++i) {
        RawRecord r;
        r.deleted = i == 3;
        r.values = {n0[i], n2[i], f3[i], d[i], l[i], i == 5 ? c254 : c[i % std::size(c)]};
        records.push_back(r);
    }
    const fs::path dir = tempDir();
    for (const uint8_t codePage : {uint8_t{0x03}, uint8_t{0x02}, uint8_t{0x64}}) {
        const fs::path path = dir / "T.DBF";
        writeRawDbf(path, 0x03, fields, records);
        {
            // Opened for reading and writing so that the table is not emptied. Byte 29 of a DBF
            // header is the code page mark. The block closes the stream, which brings the byte to
            // the file before the viewer opens it.
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(29);
            f.put(static_cast<char>(codePage));
        }
        frmGrovik w;
        w.pbFileOpen(Value(path.string()));
        checkAll(w);
        w.lDoingCommands = true;
        for (const bool deleted : {false, true}) {
            SetDeleted(deleted);
            for (const bool utf8 : {false, true}) {
                SCOPED_TRACE("code page mark " + std::to_string(codePage) +
                             (utf8 ? " UTF-8" : " ANSI") + (deleted ? " SetDeleted" : ""));
                w.oDCCBEXPORTUTF8->Checked(utf8);
                std::string out[2][3];
                // N2 and C are asked for twice, so a column that occurs again is covered too.
                // "WHERE 1 = 1" drops no row but makes the statement more than a plain scan and
                // sends it through the engine.
                const char* selects[] = {"SELECT N0, N2, F3, D, L, C, N2, C FROM T",
                                         "SELECT N0, N2, F3, D, L, C, N2, C FROM T WHERE 1 = 1"};
                for (int k = 0; k < 2; ++k) {
                    w.oDCSLESQLSELECT->TextValue(selects[k]);
                    // Both statements write to the same three files, so their content is taken
                    // over before the next run replaces it.
                    w.pbSqlSelect();
                    const std::string txt = exportOf(path.string(), "T", ".TXT");
                    // The statement line differs between the two runs, so the TXT files are
                    // compared from its end on.
                    out[k][0] = txt.substr(txt.find("\r\n", txt.find(" FROM T")));
                    out[k][1] = exportOf(path.string(), "T", ".CSV");
                    out[k][2] = exportOf(path.string(), "T", ".XML");
                }
                EXPECT_EQ(out[0][0], out[1][0]);
                EXPECT_EQ(out[0][1], out[1][1]);
                EXPECT_EQ(out[0][2], out[1][2]);
            }
        }
        // Puts the setting back, as it lives outside the window and would reach the next code page
        // and the tests after this one.
        SetDeleted(false);
    }
}

namespace {

// Qt puts a replacement character where bytes are not valid UTF-8, so such text does not come back
// the same when it is encoded again.
bool validUtf8(const std::string& bytes) {
    const QByteArray a = QByteArray::fromStdString(bytes);
    return QString::fromUtf8(a).toUtf8() == a;
}

}  // namespace

// A UTF-8 export is UTF-8 on every line: the data file's folder, the
// statement, the column names of the TXT header, the CSV header and the XML
// element names; the TXT names line keeps the widths in characters.
TEST(GrovikSelection, EveryLineOfAUtf8ExportIsUtf8) {
    const fs::path dir = tempDir() / "d\xC3\xA9";
    const std::string file = (dir / "T.DBF").string();
    // The letter in the field name and those in the values are single Windows-1252 bytes. The
    // conversion therefore has to reach the header as well as the rows.
    writeRawDbf(file, 0x03, {{"PR\xCFS", 'C', 6, 0}, {"N", 'N', 2, 0}},
                {{false, {"\xFC", " 1"}}, {false, {"caf\xE9", " 2"}}});
    frmGrovik w;
    w.pbFileOpen(Value(pathFromUtf8(file)));
    checkAll(w);
    w.lDoingCommands = true;
    // The condition has such letters in a column name and in a value. It drops the first record,
    // so a wrong conversion on the way to the engine would show in the rows.
    w.oDCSLESQLSELECT->TextValue("SELECT * FROM T WHERE PR\xCFS <> '\xFC'");
    w.oDCCBEXPORTUTF8->Checked(true);
    w.pbSqlSelect();
    const std::string txt = exportOf(file, "T", ".TXT");
    // The name has four characters but five bytes in UTF-8 and is padded to the six characters of
    // its column. "N 2" is cut to the two characters of the second column.
    EXPECT_EQ(txt, file +
                       "\r\nSQL selection: >>SELECT * FROM T WHERE PR\xC3\x8FS <> "
                       "'\xC3\xBC'<<\r\nPR\xC3\x8FS  |N |\r\nC 6   |N |\r\n------|--|\r\n"
                       "caf\xC3\xA9  | 2|\r\n");
    EXPECT_EQ(exportOf(file, "T", ".CSV"), "'PR\xC3\x8FS','N'\r\n'caf\xC3\xA9','2'\r\n");
    const std::string xml = exportOf(file, "T", ".XML");
    EXPECT_NE(xml.find("<PR\xC3\x8FS ColNr=\"0001\" FieldNr=\"0001\">caf\xC3\xA9</PR\xC3\x8FS>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(qtXmlError(xml), "");
    for (const std::string& f : {txt, exportOf(file, "T", ".CSV"), xml})
        EXPECT_TRUE(validUtf8(f)) << f;
    // the same selection in Windows-1252: every line Windows-1252
    w.oDCCBEXPORTUTF8->Checked(false);
    w.pbSqlSelect();
    EXPECT_EQ(exportOf(file, "T", ".CSV"), "'PR\xCFS','N'\r\n'caf\xE9','2'\r\n");
    // The folder's letter is one byte here and two bytes in the UTF-8 file, so the path line
    // follows the chosen encoding as well.
    EXPECT_EQ(exportOf(file, "T", ".TXT").rfind(tempDir().string() + "/d\xE9/T.DBF\r\nSQL", 0), 0u);
    EXPECT_FALSE(w.hadFailure());
}

// Tables named outside Windows-1252 beside Latin ones (one of them not
// UTF-8): the table list holds every name whole, choosing one writes a
// statement the engine runs, and each export is named after its own table
// and holds its values; a name that is no plain word is quoted in the
// statement.
TEST(GrovikSelection, TablesNamedOutsideWindows1252AreListedChosenAndExported) {
    const fs::path dir = tempDir() / "odd";
    // The entries stand in the order in which the table list shows them, because the loop below
    // uses the same index for both.
    const struct {
        std::string name;  // UTF-8
        const char* value;
        const char* ansiElement;  // its XML element in a Windows-1252 export
        std::string utf8Element;
    } tables[] = {
        {"caf\xE9", "latin", "caf_", "caf_"},  // a Latin-1 name, not UTF-8
        {"my table", "blank", "my_table", "my_table"},
        {"\xC3\x86r\xC3\xB8", "aero", "\xC6r\xF8", "\xC3\x86r\xC3\xB8"},  // Ærø
        {"\xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0", "cyr",
         "_________", "\xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "nihon", "__", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
    };
    for (const auto& t : tables)
        ASSERT_FALSE(
            writeDbf(dir / (t.name + ".dbf"), {{"V", 'C', 5, 0}}, {{Value(t.value)}}).empty());
    // The third table is the one opened, so the exports of the other four start with its stem too.
    const std::string opened = pathFromUtf8((dir / (tables[2].name + ".dbf")).string());
    frmGrovik w;
    w.pbFileOpen(Value(opened));
    // One entry for each file, the one whose name is not valid UTF-8 included.
    ASSERT_EQ(w.oDCLBTABLE->ItemCount(), 5);
    w.oDCCBEXPORTCSV->Checked(true);
    w.oDCCBEXPORTXML->Checked(true);
    w.lDoingCommands = true;
    const std::string stem = (dir / tables[2].name).string() + "_";
    for (int i = 0; i < 5; ++i) {
        const auto& t = tables[i];
        SCOPED_TRACE(t.name);
        // The list is compared as Qt text, cTableName as the program's own path text. Both come
        // from the same file name, and neither may lose a letter.
        EXPECT_EQ(w.oDCLBTABLE->item(i)->text(), pathToQString(pathFromUtf8(t.name)));
        clickItem(w.oDCLBTABLE, i);
        ASSERT_EQ(w.cTableName, pathFromUtf8(t.name));
        // Only the name with a blank needs quotes. The others count as plain words, letters
        // outside ASCII included.
        const std::string reference = t.name == "my table" ? "\"my table\"" : pathFromUtf8(t.name);
        EXPECT_EQ(w.oDCSLESQLSELECT->TextValue(), "SELECT * FROM " + reference);
        EXPECT_EQ(w.oDCSLESQLSELECT->text(), pathToQString("SELECT * FROM " + reference));
        for (const bool utf8 : {false, true}) {
            w.oDCCBEXPORTUTF8->Checked(utf8);
            w.pbSqlSelect();
            EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "1 rows and 1 columns selected");
            EXPECT_EQ(readFile(stem + t.name + ".CSV"),
                      "'V'\r\n'" + std::string(t.value) + "'\r\n");
            const std::string xml = readFile(stem + t.name + ".XML");
            EXPECT_EQ(qtXmlError(xml), "") << xml;
            // In Windows-1252 a letter without a code becomes an underscore in the element name:
            // nine for the Cyrillic name, two for the Japanese one. UTF-8 keeps them. The file
            // name itself is whole in both cases.
            const std::string element = utf8 ? t.utf8Element : t.ansiElement;
            EXPECT_NE(xml.find("\r\n<" + element + "_TableContent>\r\n"), std::string::npos) << xml;
        }
    }
    EXPECT_FALSE(w.hadFailure());
    EXPECT_TRUE(test::ui().boxes().empty());
}
