// Opening files through the window's controls, the table list, the column
// lists and the connection strings.

#include <filesystem>

#include "lib/general/directory_stack.h"
#include "platform/runtime/cp1252.h"
#include "platform/sql/connect_string.h"
#include "support/zorv_test.h"
#include "viewer_fixtures.h"
#include "viewer_window.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

// Drives the window from choosing a file to its table list, column lists, connection string and
// export, using small files written to a temporary folder. Dialog and message box answers are
// queued before the call that needs them, and the recorded calls are checked afterwards.
// pbFileOpen takes a path as its argument or asks the file dialog when it has none. The window's
// public fields, such as cFileNm and aStruct, are read and sometimes set directly to reach a
// state. lDoingCommands switches to the quieter commands run.
TEST(GrovikCatalogue, OpeningADbfByHandFillsTablesColumnsAndSelectText) {
    const std::string people = writePeopleDbf(tempDir());
    // This second table lies in the same folder and sorts before PEOPLE. Its longest column name,
    // CUSTOMERNO, has 10 characters.
    writeDbf(tempDir() / "ALONGERNAMES.DBF", {{"CUSTOMERNO", 'N', 8, 0}, {"X", 'C', 2, 0}}, {});
    ASSERT_FALSE(people.empty());
    frmGrovik w;
    w.show();
    test::ui().answerFile(people);
    click(w.oDCPBFILEOPEN);
    EXPECT_EQ(w.cFileNm, people);
    EXPECT_EQ(w.oDCPBFILEOPEN->TextValue(), people);
    ASSERT_EQ(test::ui().callsOf(UiCall::Kind::FileDialog).size(), 1u);
    EXPECT_EQ(test::ui().callsOf(UiCall::Kind::FileDialog)[0].caption, "Select a file");
    EXPECT_EQ(items(w.oDCLBTABLE), (std::vector<std::string>{"ALONGERNAMES", "PEOPLE"}));
    // The first table in the list becomes current, even though the file picked was PEOPLE.DBF.
    EXPECT_EQ(w.cTableName, "ALONGERNAMES");
    EXPECT_EQ(w.oDCFTTABLESTRUCT->TextValue(), "Structure for table ALONGERNAMES");
    EXPECT_EQ(w.oDCSLESQLSELECT->TextValue(), "SELECT * FROM ALONGERNAMES");
    EXPECT_EQ(w.nMaxNameLen, 10u);
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "");

    // choosing the other table: its columns, laid out for the longer names seen before
    clickItem(w.oDCLBTABLE, 1);
    EXPECT_EQ(w.cTableName, "PEOPLE");
    EXPECT_EQ(w.oDCSLESQLSELECT->TextValue(), "SELECT * FROM PEOPLE");
    // Names are right-aligned in nMaxNameLen + 1 places. The width stays at 10 + 1 = 11 from the
    // first table, so ID gets 9 leading spaces although the longest name here has only 4
    // characters.
    EXPECT_EQ(items(w.oDCLBSTRUCTSELECT),
              (std::vector<std::string>{"         ID NUMERIC     5", "       NAME CHAR       10"}));
    EXPECT_TRUE(test::ui().boxes().empty());
}

// The folder holds just this one table, so no longer name from another table widens the lines.
TEST(GrovikCatalogue, ColumnLinesFollowTheLongestNameOfAFreshFile) {
    const std::string people = writePeopleDbf(tempDir() / "one");
    frmGrovik w;
    w.pbFileOpen(Value(people));
    EXPECT_EQ(w.nMaxNameLen, 4u);
    EXPECT_EQ(items(w.oDCLBSTRUCTSELECT),
              (std::vector<std::string>{"   ID NUMERIC     5", " NAME CHAR       10"}));
    // The name takes 4 + 1 = 5 places, and the type and length with their spacing take another 14,
    // which makes 19.
    EXPECT_EQ(items(w.oDCLBSTRUCTSELECT)[0].size(), 19u);
}

// Columns leave in the order C, A but are listed as A, C, so the lists follow the order of aStruct
// and not that of the clicks.
TEST(GrovikCatalogue, ClickingAColumnMovesItKeepingTheTableOrder) {
    const std::string file =
        writeDbf(tempDir() / "T.DBF", {{"A", 'C', 1, 0}, {"B", 'C', 1, 0}, {"C", 'C', 1, 0}}, {});
    frmGrovik w;
    w.show();
    w.pbFileOpen(Value(file));
    ASSERT_EQ(w.oDCLBSTRUCTSELECT->ItemCount(), 3);
    clickItem(w.oDCLBSTRUCTSELECT, 2);  // C out
    // An index counts the lines still in the list at that moment. With C gone, A is still at 0 and
    // B at 1.
    clickItem(w.oDCLBSTRUCTSELECT, 0);  // A out
    EXPECT_EQ(items(w.oDCLBSTRUCTSELECT), (std::vector<std::string>{" B CHAR        1"}));
    EXPECT_EQ(items(w.oDCLBSTRUCTDESELECT),
              (std::vector<std::string>{" A CHAR        1", " C CHAR        1"}));
    clickItem(w.oDCLBSTRUCTDESELECT, 1);  // C back
    EXPECT_EQ(items(w.oDCLBSTRUCTSELECT),
              (std::vector<std::string>{" B CHAR        1", " C CHAR        1"}));
    // The selected flag in aStruct records which list a column belongs to: A is still out, and C
    // is back in.
    EXPECT_FALSE(w.aStruct[0].selected);
    EXPECT_TRUE(w.aStruct[2].selected);
}

TEST(GrovikCatalogue, AColumnThatIsNoLongerThereIsNamedInTheStatusLine) {
    const std::string file = writeDbf(tempDir() / "T.DBF", {{"A", 'C', 1, 0}}, {});
    frmGrovik w;
    w.show();
    w.pbFileOpen(Value(file));
    // Only the structure is renamed; the list line still reads A. The click looks up the name
    // taken from the line, finds no such column and reports A.
    w.aStruct[0].name = "Z";
    clickItem(w.oDCLBSTRUCTSELECT, 0);
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "Field not found A ??");
}

TEST(GrovikCatalogue, RejectedChoicesResetTheWindowWithoutAMessage) {
    const std::string people = writePeopleDbf(tempDir());
    frmGrovik w;
    // The choices are an empty name, the filter pattern itself and a path where no file exists.
    for (const Value& choice : {Value(std::string()), Value("*.MDB; *.XLS; *.DBF"),
                                Value((tempDir() / "NONE.DBF").string())}) {
        // A good file is opened before each bad choice, so the empty fields afterwards come from
        // the reset and not from a window that never held a file.
        w.pbFileOpen(Value(people));
        ASSERT_FALSE(w.cFileNm.empty());
        w.pbFileOpen(choice);
        EXPECT_TRUE(w.cFileNm.empty());
        EXPECT_EQ(w.oDCLBTABLE->ItemCount(), 0);
    }
    test::ui().answerFile(std::nullopt);  // the dialog cancelled
    w.pbFileOpen();
    EXPECT_TRUE(w.cFileNm.empty());
    EXPECT_TRUE(test::ui().boxes().empty());
    // Each directory pushed while opening must have been popped again, on the rejected paths too.
    EXPECT_EQ(dirStackDepth(), 0u);
}

TEST(GrovikCatalogue, AnUnknownTypeWarnsAndResets) {
    const auto file = writeFile(tempDir() / "notes.txt", "x");
    frmGrovik w;
    // Opening a valid table first makes the reset visible when the unknown type is refused.
    w.pbFileOpen(Value(writePeopleDbf(tempDir())));
    test::ui().answerBox(IDOK);
    w.pbFileOpen(Value(file.string()));
    EXPECT_TRUE(w.cFileNm.empty());
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "Unknown file-type");
    EXPECT_EQ(test::ui().boxes()[0].text, "File-type unknown: " + file.string() +
                                              "\r\nSelect a file by clicking on the Open button.");
}

TEST(GrovikCatalogue, LowerCaseMdbIsOpenedAsAnAccessFile) {
    const auto file = writeFile(tempDir() / "broken.mdb", "no database");
    frmGrovik w;
    test::ui().answerBox(IDOK);
    w.pbFileOpen(Value(file.string()));
    // The driver is chosen from the extension before connecting, and it stays set although the
    // connection then fails.
    EXPECT_EQ(w.cConnectString, "Driver=Microsoft Access Driver (*.mdb)");
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "Cannot connect");
    // the box says why the data layer refused the file
    const std::string text = test::ui().boxes()[0].text,
                      first = "Cannot connect to " + file.string() + "\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    // The wording of the reason is left open; the test only asks for more than 10 characters after
    // the first line.
    EXPECT_GT(text.size(), first.size() + 10) << text;
}

// A workbook gets no table list; the user has to type the sheet name into a prepared select text
// instead.
TEST(GrovikCatalogue, AWorkbookByHandGivesTheHintAndNoTableList) {
    const std::string xls = writeBudgetXls(tempDir());
    if (xls.empty()) GTEST_SKIP() << "SKIPPED: /usr/bin/python3 with xlwt is not available";
    frmGrovik w;
    test::ui().answerBox(IDOK);
    w.pbFileOpen(Value(xls));
    EXPECT_EQ(w.oDCSLESQLSELECT->TextValue(), "SELECT * FROM [sheet1$]");
    EXPECT_EQ(w.oDCLBTABLE->ItemCount(), 0);
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "Opening XLS");
    EXPECT_EQ(test::ui().boxes()[0].text,
              "The selection string is now filled with:\r\nSELECT * FROM [sheet1$]\r\n"
              "Replace sheet1 with the sheetname you want to view. Leave the $ !!\r\nThen click "
              "the Select button.");

    // Clearing the recorded calls lets the next check count from zero. In a commands run the hint
    // is left out, so no answer is queued.
    test::ui().clear();
    w.lDoingCommands = true;
    w.pbFileOpen(Value(xls));
    EXPECT_TRUE(test::ui().boxes().empty());
}

// The two failures are told apart by state: at first no file name is set, later the name is set
// but the file is gone from disk.
TEST(GrovikCatalogue, ConnectingWithoutAFileOrToAVanishedFileSaysSo) {
    frmGrovik w;
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(w.FileConnect());
    const std::string people = writePeopleDbf(tempDir());
    w.pbFileOpen(Value(people));
    // The file is removed after opening, so cFileNm still holds its path when FileConnect looks
    // for it.
    fs::remove(people);
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(w.FileConnect());
    ASSERT_EQ(test::ui().boxes().size(), 2u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "Select file first");
    EXPECT_EQ(test::ui().boxes()[0].text, "Select a file first by clicking on the Open button.");
    EXPECT_EQ(test::ui().boxes()[1].caption, "File does not exist");
    EXPECT_EQ(test::ui().boxes()[1].text, "File " + people + " does not exist.");
}

TEST(GrovikCatalogue, ConnectionStringsByExtension) {
    frmGrovik w;
    w.oDCSLEUSERNM->TextValue("anna");
    w.oDCSLEPASSWORD->TextValue("pw");
    struct Case {
        const char* file;
        const char* driver;
        const char* expected;
    };
    // The extension is compared with regard to case. People.DBF yields the driver alone, while
    // People.dbf also gets Dbq, Uid and Pwd, as the Access file does.
    for (const Case& c : std::vector<Case>{
             {"/d/People.DBF", "Driver=Microsoft dBASE Driver (*.dbf)",
              "Driver=Microsoft dBASE Driver (*.dbf)"},
             {"/d/People.dbf", "Driver=Microsoft dBASE Driver (*.dbf)",
              "Driver=Microsoft dBASE Driver (*.dbf);Dbq=/d/People.dbf;Uid=anna;Pwd=pw"},
             {"/d/Sales.mdb", "Driver=Microsoft Access Driver (*.mdb)",
              "Driver=Microsoft Access Driver (*.mdb);Dbq=/d/Sales.mdb;Uid=anna;Pwd=pw"}}) {
        // The fields are set directly because connectionString only builds text from them and the
        // login controls; no file is opened.
        w.cFileNm = c.file;
        w.cConnectString = c.driver;
        EXPECT_EQ(w.connectionString(), c.expected);
    }
}

// A ";" in the path, user name or password stays inside its own value.
TEST(GrovikCatalogue, SemicolonsInPathOrLoginAddNoAttributes) {
    frmGrovik w;
    w.cConnectString = "Driver=Microsoft Access Driver (*.mdb)";
    // Each value carries characters that have a meaning in a connection string: a semicolon, an
    // equals sign or a brace.
    w.cFileNm = "/d/a;Driver=x;b}.mdb";
    w.oDCSLEUSERNM->TextValue("u;DefaultDir=/etc");
    w.oDCSLEPASSWORD->TextValue("p}w;x={");
    const sql::ConnectString parts(w.connectionString());
    EXPECT_EQ(parts.value("Driver"), "Microsoft Access Driver (*.mdb)");
    EXPECT_EQ(parts.value("Dbq"), "/d/a;Driver=x;b}.mdb");
    EXPECT_EQ(parts.value("Uid"), "u;DefaultDir=/etc");
    EXPECT_EQ(parts.value("Pwd"), "p}w;x={");
    // If a value were split at its semicolon, the rest would turn up as an attribute of its own,
    // such as DefaultDir from the user name or x from the password.
    EXPECT_FALSE(parts.contains("DefaultDir"));
    EXPECT_FALSE(parts.contains("x"));
}

TEST(GrovikCatalogue, AFileWithASemicolonInItsFolderOpens) {
    const std::string people = writePeopleDbf(tempDir() / "a;b");
    frmGrovik w;
    const std::string lower = (fs::path(people).parent_path() / "people.dbf").string();
    // The lower-case extension is needed to bring the folder into the connection string at all,
    // since a .DBF name yields only the driver. The listed table then keeps the lower case of the
    // file name.
    fs::rename(people, lower);
    w.pbFileOpen(Value(lower));
    EXPECT_EQ(items(w.oDCLBTABLE), (std::vector<std::string>{"people"}));
    EXPECT_TRUE(test::ui().boxes().empty());
}

}  // namespace

// A file that is no dBASE table fails clearly, once, with the data layer's
// reason, whether its extension is written in capitals or not.
TEST(GrovikCatalogue, AFileThatIsNoTableFailsOnceWithItsReason) {
    // The two spellings lead to different connection strings, so both ways of connecting are
    // checked for the same single message.
    for (const char* name : {"BAD.DBF", "bad.dbf"}) {
        SCOPED_TRACE(name);
        // The recorded boxes are cleared for each name, so the count of one applies to this round
        // alone.
        test::ui().clear();
        const auto file = writeFile(tempDir() / name, "this is no dBASE table at all, only text");
        frmGrovik w;
        test::ui().answerBox(IDOK);
        w.pbFileOpen(Value(file.string()));
        ASSERT_EQ(test::ui().boxes().size(), 1u);
        EXPECT_EQ(test::ui().boxes()[0].caption, "Cannot connect");
        const std::string text = test::ui().boxes()[0].text,
                          first = "Cannot connect to " + file.string() + "\r\n";
        EXPECT_EQ(text.substr(0, first.size()), first);
        // Differing first and last positions mean that the name occurs at least twice: once in the
        // opening line and again in the reason.
        EXPECT_NE(text.find(name), text.rfind(name)) << "the reason names the file: " << text;
        EXPECT_EQ(w.oDCLBTABLE->ItemCount(), 0);
        EXPECT_TRUE(w.hadFailure());
        // The first bad file must not lie beside the second one, or it could appear in the
        // folder's table list.
        std::filesystem::remove(file);
    }
}

// A connection that failed is not tried again until the file is opened again:
// a commands run says so once; a user who asks again is told again.  The
// file becomes a table in between, so a second try would succeed.
TEST(GrovikCatalogue, AFailedConnectionIsNotTriedAgainUntilTheFileIsOpenedAgain) {
    const fs::path file = writeFile(tempDir() / "LATER.DBF", "no dBASE table yet");
    frmGrovik w;
    w.lDoingCommands = true;
    test::ui().answerBox(IDOK);
    w.pbFileOpen(Value(file.string()));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    const UiCall first = test::ui().boxes()[0];
    EXPECT_EQ(first.caption, "Cannot connect");

    // From here on the file is a valid table. Without overwrite_existing, copy_file would fail on
    // the existing name.
    fs::copy_file(writePeopleDbf(tempDir() / "table"), file, fs::copy_options::overwrite_existing);
    w.oDCSLESQLSELECT->TextValue("SELECT * FROM LATER");
    // A second connection attempt would leave an export file behind, so its absence shows that
    // none was made or that it did not succeed.
    w.oDCCBEXPORTTXT->Checked(true);
    w.pbSqlSelect();
    EXPECT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_FALSE(fs::exists(tempDir() / "LATER_LATER.TXT"));
    EXPECT_TRUE(w.hadFailure());

    // Outside a commands run the select reports the failure again, with the same caption and text
    // as before, although the file on disk is now good.
    w.lDoingCommands = false;
    test::ui().answerBox(IDOK);
    w.pbSqlSelect();
    ASSERT_EQ(test::ui().boxes().size(), 2u);
    EXPECT_EQ(test::ui().boxes()[1].caption, first.caption);
    EXPECT_EQ(test::ui().boxes()[1].text, first.text);
    EXPECT_FALSE(fs::exists(tempDir() / "LATER_LATER.TXT"));

    // Opening the file again drops the remembered failure. The table is listed and the box count
    // stays at 2.
    w.pbFileOpen(Value(file.string()));
    EXPECT_EQ(items(w.oDCLBTABLE), std::vector<std::string>{"LATER"});
    EXPECT_EQ(test::ui().boxes().size(), 2u);
}

// A path outside Windows-1252 opens from the Open dialog, shows whole on the
// button, and the exports land beside the file.
TEST(GrovikCatalogue, AFileInACyrillicFolderOpensFromTheDialog) {
    const std::filesystem::path dir = tempDir() / "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";
    const std::string people = writePeopleDbf(dir);
    frmGrovik w;
    test::ui().answerFile(pathFromUtf8(people));
    w.pbFileOpen();
    // The comparison uses the button's QString itself, and fromStdString reads the path as UTF-8,
    // so characters outside Windows-1252 count too.
    EXPECT_EQ(w.oDCPBFILEOPEN->text(), QString::fromStdString(people));
    ASSERT_EQ(w.cTableName, "PEOPLE");
    w.oDCCBEXPORTCSV->Checked(true);
    w.lDoingCommands = true;
    w.pbSqlSelect();
    EXPECT_TRUE(test::ui().boxes().empty());
    // The header and the numbers are quoted like text, and the numbers carry no padding: 7 from
    // the five-wide ID column becomes '7'.
    EXPECT_EQ(readFile(dir / "PEOPLE_PEOPLE.CSV"),
              "'ID','NAME'\r\n'7','Smith'\r\n'12','Jones'\r\n'345','Brown'\r\n");
    EXPECT_FALSE(w.hadFailure());
}
