// The Select button: the screen text, the three export files and their faults.

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "platform/dbf/dbf_table.h"
#include "support/zorv_test.h"
#include "viewer_fixtures.h"
#include "viewer_window.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

std::string exportOf(const std::string& dataFile, const std::string& table, const char* ext) {
    return readFile(fs::path(dataFile).parent_path() / (fs::path(dataFile).stem().string() + "_" + table + ext));
}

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
    test::ui().clear();
    test::ui().answerBox(IDOK);
    click(w.oDCPBSQLSELECT);
    EXPECT_EQ(exportOf(people, "PEOPLE", ".TXT"), expectedExport("PEOPLE_PEOPLE.TXT", people));
    EXPECT_EQ(exportOf(people, "PEOPLE", ".CSV"), expectedExport("PEOPLE_PEOPLE.CSV", people));
    EXPECT_EQ(exportOf(people, "PEOPLE", ".XML"), expectedExport("PEOPLE_PEOPLE.XML", people));
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), expectedExport("PEOPLE_PEOPLE.TXT", people));
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "3 rows and 2 columns selected");
    EXPECT_EQ(w.cSqlSelect, "SELECT * FROM PEOPLE");
    const std::string stem = (fs::path(people).parent_path() / "PEOPLE_PEOPLE").string();
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "Zorv melding");
    EXPECT_EQ(test::ui().boxes()[0].text, "Output will be sent to file: " + stem + ".TXT\r\nOutput will be sent to file: " +
                                              stem + ".CSV\r\nOutput will be sent to file: " + stem +
                                              ".XML\r\n\r\n\r\nOutput files have been filled.\r\n"
                                              "Check the box Open export file to open the file(s) with Windows notepad.");
}

TEST(GrovikSelection, OpenExportOpensEachFileAndShowsNoMessage) {
    const std::string people = writePeopleDbf(tempDir());
    frmGrovik w;
    w.pbFileOpen(Value(people));
    checkAll(w);
    w.oDCCBEXPORTOPEN->Checked(true);
    w.pbSqlSelect();
    EXPECT_TRUE(test::ui().boxes().empty());
    const auto viewers = test::ui().callsOf(UiCall::Kind::TextViewer);
    ASSERT_EQ(viewers.size(), 3u);
    EXPECT_NE(viewers[0].text.find("PEOPLE_PEOPLE.TXT"), std::string::npos);
    EXPECT_NE(viewers[2].text.find("PEOPLE_PEOPLE.XML"), std::string::npos);
}

TEST(GrovikSelection, ValueRulesWidthsAndTrimming) {
    const std::string file = writeDbf(tempDir() / "V.DBF",
                                      {{"LONGNAME", 'C', 3, 0}, {"AMOUNT", 'N', 8, 2}, {"OK", 'L', 1, 0},
                                       {"DAY", 'D', 8, 0}, {"NOTE", 'C', 12, 0}},
                                      {{Value("ab"), Value(3.5), Value(true), Value(Date::fromYmd(2024, 2, 29)), Value(" two words  ")},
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
    EXPECT_EQ(exportOf(file, "V", ".CSV"),
              "'LONGNAME','AMOUNT','OK','DAY','NOTE'\r\n'ab','3.50','T','2024-02-29','two words'\r\n"
              "'xyz','-1.00','F','',''\r\n");
    const std::string xml = exportOf(file, "V", ".XML");
    EXPECT_NE(xml.find("  <NOTE ColNr=\"0005\" FieldNr=\"0005\">two words</NOTE>\r\n"), std::string::npos);
    EXPECT_NE(xml.find(" <V_RowContent RowNr=\"0002\">\r\n  <LONGNAME ColNr=\"0001\" FieldNr=\"0006\">xyz</LONGNAME>"),
              std::string::npos);
}

TEST(GrovikSelection, ColumnChoiceFromTheListsAndFromTheCommandsColumnList) {
    const std::string people = writePeopleDbf(tempDir());
    frmGrovik w;
    w.show();
    w.pbFileOpen(Value(people));
    clickItem(w.oDCLBSTRUCTSELECT, 0);  // ID left out
    w.pbSqlSelect();
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "3 rows and 1 columns selected") << w.oDCMLETABLEINFO->TextValue();
    EXPECT_NE(w.oDCMLETABLEINFO->TextValue().find("NAME      |\r\n"), std::string::npos);

    w.cExportColumns = "|ID|";  // named in the list: shown even though left out
    w.pbSqlSelect();
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "3 rows and 1 columns selected");
    EXPECT_NE(w.oDCMLETABLEINFO->TextValue().find("ID   |\r\nN 5,0|"), std::string::npos);

    w.cExportColumns = "|NOPE|";
    w.pbSqlSelect();
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), "Nu columns to be shown");
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "0 rows and 0 columns selected");
}

TEST(GrovikSelection, AFailingStatementIsShownInTheResultField) {
    const std::string people = writePeopleDbf(tempDir());
    frmGrovik w;
    w.pbFileOpen(Value(people));
    w.oDCSLESQLSELECT->TextValue("SELECT nothing FROM nowhere");
    w.oDCCBEXPORTTXT->Checked(true);
    w.pbSqlSelect();
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue().rfind("Error in selection\r\n", 0), 0u);
    EXPECT_FALSE(fs::exists(tempDir() / "PEOPLE_PEOPLE.TXT"));
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "0 rows and 0 columns selected");
}

TEST(GrovikSelection, TheScreenStopsNear400000CharactersWhileTheFilesGetEveryRow) {
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 30000; ++i) rows.push_back({Value(i), Value("row " + std::to_string(i))});
    const std::string file = writeDbf(tempDir() / "BIG.DBF", {{"ID", 'N', 5, 0}, {"NAME", 'C', 10, 0}}, rows);
    frmGrovik w;
    w.pbFileOpen(Value(file));
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCCBEXPORTCSV->Checked(true);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const std::string screen = w.oDCMLETABLEINFO->TextValue();
    // path, statement and three header lines; every row line is 19 bytes with CR LF
    const size_t header = file.size() + 2 + std::string("SQL selection: >>SELECT * FROM BIG<<\r\n").size() + 3 * 19;
    const size_t shown = (400000 - header + 18) / 19;
    ASSERT_GE(screen.size(), 400000u);
    const std::string note = "\r\n" + std::to_string(30000 - shown) + " rows truncated to keep some speed\r\n";
    ASSERT_GT(screen.size(), note.size());
    EXPECT_EQ(screen.substr(screen.size() - note.size()), note);
    EXPECT_NE(screen.find("|row " + std::to_string(shown) + " "), std::string::npos);
    EXPECT_EQ(screen.find("|row " + std::to_string(shown + 1) + " "), std::string::npos);
    const std::string txt = exportOf(file, "BIG", ".TXT");
    EXPECT_NE(txt.find("30000|row 30000 |\r\n"), std::string::npos);
    EXPECT_EQ(txt.find("truncated"), std::string::npos);
    const std::string csv = exportOf(file, "BIG", ".CSV");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 30001);
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "30000 rows and 2 columns selected");
}

TEST(GrovikSelection, AWorkbookSheetNamesTheExportsUntilTheNextReset) {
    const std::string xls = writeBudgetXls(tempDir());
    if (xls.empty()) GTEST_SKIP() << "SKIPPED: /usr/bin/python3 with xlwt is not available";
    frmGrovik w;
    w.lDoingCommands = true;
    w.pbFileOpen(Value(xls));
    w.oDCSLESQLSELECT->TextValue("SELECT * FROM [Budget$]");
    w.oDCCBEXPORTXML->Checked(true);
    w.pbSqlSelect();
    EXPECT_EQ(w.cTableName, "Sheet-Budget");
    const std::string xml = exportOf(xls, "Sheet-Budget", ".XML");
    EXPECT_NE(xml.find("<Sheet-Budget_TableContent>\r\n <Sheet-Budget_RowContent RowNr=\"0001\">\r\n"
                       "  <Item ColNr=\"0001\" FieldNr=\"0001\">Rent</Item>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(items(w.oDCLBSTRUCTSELECT).size(), 2u);  // the sheet's columns now fill the lists
    // Another sheet's exports are named after that sheet; the first ones stay.
    w.oDCSLESQLSELECT->TextValue("SELECT * FROM [Staff$]");
    w.pbSqlSelect();
    EXPECT_NE(exportOf(xls, "Sheet-Staff", ".XML").find(">Ann</Name>"), std::string::npos);
    EXPECT_NE(exportOf(xls, "Sheet-Budget", ".XML").find(">Rent</Item>"), std::string::npos);
    EXPECT_EQ(w.cTableName, "Sheet-Budget");
}

TEST(GrovikSelection, Utf8WritesTwoBytesForAnAccentedLetter) {
    const std::string file = writeDbf(tempDir() / "U.DBF", {{"NAME", 'C', 6, 0}}, {{Value("Jos\xE9")}});
    frmGrovik w;
    w.pbFileOpen(Value(file));
    checkAll(w);
    w.oDCCBEXPORTUTF8->Checked(true);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    EXPECT_NE(exportOf(file, "U", ".TXT").find("Jos\xC3\xA9 |"), std::string::npos);
    EXPECT_NE(exportOf(file, "U", ".CSV").find("'Jos\xC3\xA9'"), std::string::npos);
    const std::string xml = exportOf(file, "U", ".XML");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", 0), 0u);
    EXPECT_NE(xml.find(">Jos\xC3\xA9</NAME>"), std::string::npos);
    EXPECT_NE(w.oDCMLETABLEINFO->TextValue().find("Jos\xC3\xA9 |"), std::string::npos);

    w.oDCCBEXPORTUTF8->Checked(false);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    EXPECT_NE(exportOf(file, "U", ".CSV").find("'Jos\xE9'"), std::string::npos);
}

// Values with XML or CSV specials are escaped; names that are no XML names are mapped.
TEST(GrovikSelection, SpecialCharactersAreEscapedInXmlAndCsv) {
    const std::string file = writeDbf(tempDir() / "S.DBF", {{"TXT", 'C', 12, 0}},
                                      {{Value("a&b<c>d")}, {Value("x]]>y")}, {Value("O'Brien")}});
    frmGrovik w;
    w.pbFileOpen(Value(file));
    w.oDCSLESQLSELECT->TextValue("SELECT TXT AS \"my col\" FROM S");
    w.oDCCBEXPORTCSV->Checked(true);
    w.oDCCBEXPORTXML->Checked(true);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const std::string xml = exportOf(file, "S", ".XML");
    EXPECT_NE(xml.find("<my_col ColNr=\"0001\" FieldNr=\"0001\">a&amp;b&lt;c&gt;d</my_col>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(">x]]&gt;y</my_col>"), std::string::npos);
    EXPECT_EQ(exportOf(file, "S", ".CSV"), "'my col'\r\n'a&b<c>d'\r\n'x]]>y'\r\n'O''Brien'\r\n");

    w.oDCCBEXPORTXMLCDATA->Checked(true);
    w.oDCCBEXPORTCSV->Checked(false);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const std::string cdata = exportOf(file, "S", ".XML");
    EXPECT_NE(cdata.find("FieldNr=\"0001\"><![CDATA[a&b<c>d]]></my_col>"), std::string::npos) << cdata;
    EXPECT_NE(cdata.find("><![CDATA[x]]]]><![CDATA[>y]]></my_col>"), std::string::npos);
}

// The table name becomes a safe file-name part; only that one old file is deleted.
TEST(GrovikSelection, TheExportNameCannotDeleteOtherFilesOrLeaveTheFolder) {
    const fs::path dir = tempDir() / "old.DBF";
    const std::string people = writePeopleDbf(dir);
    for (const char* keep : {"PEOPLE_keep.TXT", "PEOPLE_PEOPLE.TXT"}) writeFile(dir / keep, "keep");
    writeFile(tempDir() / "outside.TXT", "keep");
    frmGrovik w;
    w.pbFileOpen(Value(people));
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCSLESQLSELECT->TextValue("SELECT 1 AS ONE");  // reads no table: the chosen one names the exports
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
    writeFile(tempDir() / "PEOPLE_PEOPLE.TXT" / "inside", "x");  // a folder in the way
    frmGrovik w;
    w.pbFileOpen(Value(people));
    checkAll(w);
    w.cTableName = "PEOPLE";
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
    EXPECT_EQ(boxes[1].text.find("PEOPLE_PEOPLE.TXT"), std::string::npos);

    // a name too long for the file system: none of the files can be made
    test::ui().clear();
    w.oDCCBEXPORTTXT->Checked(true);
    w.cTableName = std::string(300, 'x');
    w.oDCSLESQLSELECT->TextValue("SELECT 1 AS ONE");
    for (int i = 0; i < 3; ++i) test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const auto failed = test::ui().boxes();
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[0].caption, "Problem to create export file");
    EXPECT_EQ(failed[2].text, "Output file " + (tempDir() / ("PEOPLE_" + std::string(300, 'x') + ".XML")).string() +
                                  " cannot be created.\r\nXML export will NOT be made.");
    EXPECT_FALSE(w.oDCCBEXPORTCSV->Checked());
}

// A write that fails is reported for its file, never as filled.
TEST(GrovikSelection, AFailedWriteIsReportedAndNotTakenForSuccess) {
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 2000; ++i) rows.push_back({Value(i), Value("row")});
    const std::string file = writeDbf(tempDir() / "W.DBF", {{"ID", 'N', 5, 0}, {"NAME", 'C', 10, 0}}, rows);
    frmGrovik w;
    w.pbFileOpen(Value(file));
    w.oDCCBEXPORTTXT->Checked(true);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Problem to write export file");
    EXPECT_EQ(boxes[0].text, "Output file " + (tempDir() / "W_W.TXT").string() +
                                 " could not be written completely.\r\nTXT export is NOT complete.");
}

}  // namespace
