// The start-up step: commands file or command-line file.

#include <unistd.h>

#include <filesystem>

#include "lib/general/program_folder.h"
#include "support/zorv_test.h"
#include "viewer_fixtures.h"
#include "viewer_window.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

// Every test works in a folder of its own, with no error report about.
class GrovikCommands : public ::testing::Test {
protected:
    // The program folder override and the working directory both belong to the whole process, so
    // each test sets them afresh. Grovik_commands.XML is looked up in the current folder, which is
    // why the tests write it to "work" and why the process has to be there before a window is
    // shown. A failed chdir is a fatal failure here, and gtest then skips the test body.
    void SetUp() override {
        setProgramDirForTests((tempDir() / "prog").string());
        fs::create_directories(tempDir() / "prog");
        fs::create_directories(tempDir() / "work");
        ASSERT_EQ(::chdir((tempDir() / "work").c_str()), 0);
        people = writePeopleDbf(tempDir() / "data");
    }
    void TearDown() override { setProgramDirForTests(std::nullopt); }
    // Wraps the body in the GROVIK root element with CR LF line ends and returns the path of the
    // written file, so a test can also pass it as the command-line parameter. An empty body gives
    // a valid commands file with no command in it.
    std::string commands(const std::string& body, const fs::path& where) {
        return writeFile(where, "<GROVIK>\r\n" + body + "\r\n</GROVIK>\r\n").string();
    }
    // Path of the sample table, written anew for each test. Its rows have the IDs 7, 12 and 345,
    // which the expected counts and exports below rely on.
    std::string people;
};

// The "work" folder holds no commands file here, so the parameter is taken as the data file itself
// and opened without a question.
TEST_F(GrovikCommands, WithoutACommandsFileTheCommandLineFileIsOpened) {
    frmGrovik w;
    w.cFileNmParameter = people;
    w.PostShowDialog();
    EXPECT_EQ(w.cFileNm, people);
    EXPECT_FALSE(w.lDoingCommands);
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(GrovikCommands, ACommandsFileRunsTheSelectionSilentlyAndEndsTheDialog) {
    // The flags are spelled false, True, f, T and TRUE on purpose: the long and the one-letter
    // form count in either case. ASKTODOCOMMANDS false is what keeps the question box away.
    const std::string file =
        commands("<ASKTODOCOMMANDS>false</ASKTODOCOMMANDS><FILENM>" + people +
                     "</FILENM><SQLSELECT>SELECT ID FROM PEOPLE</SQLSELECT>"
                     "<EXPORTTXT>True</EXPORTTXT><EXPORTOPEN>f</EXPORTOPEN>"
                     "<DOSQLSELECT>T</DOSQLSELECT><CLOSEWINDOW>TRUE</CLOSEWINDOW>",
                 tempDir() / "work" / "Grovik_commands.XML");
    frmGrovik w;
    EXPECT_EQ(w.Show(), 0);  // ended by the commands file
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.lDoingCommands);
    EXPECT_TRUE(w.oDCCBEXPORTTXT->Checked());
    // The TXT export starts with the data file's path. Cutting off that many characters leaves the
    // rest of the file, from the CR LF that ends the first line.
    EXPECT_EQ(readFile(tempDir() / "data" / "PEOPLE_PEOPLE.TXT").substr(people.size()),
              "\r\nSQL selection: >>SELECT ID FROM PEOPLE<<\r\nID   |\r\nN 5,0|\r\n-----|\r\n    "
              "7|\r\n   12|\r\n  345|\r\n");
    EXPECT_TRUE(test::ui().boxes().empty());
    (void)file;
}

// A SELECT text far longer than an edit field's usual limit runs whole: its
// last condition counts, and the export's header holds the whole text.
TEST_F(GrovikCommands, ASelectOf33000CharactersRunsWhole) {
    // The blanks push "AND ID > 10" far behind the first condition. If the text were cut, ID < 100
    // alone would select two rows, 7 and 12; with both conditions only 12 is left, so the row
    // count shows whether the end was read.
    const std::string select =
        "SELECT * FROM PEOPLE WHERE ID < 100" + std::string(33000, ' ') + "AND ID > 10";
    commands("<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + people + "</FILENM><SQLSELECT>" +
                 select + "</SQLSELECT><EXPORTTXT>T</EXPORTTXT><DOSQLSELECT>T</DOSQLSELECT>",
             tempDir() / "work" / "Grovik_commands.XML");
    frmGrovik w;
    w.PostShowDialog();
    EXPECT_EQ(w.cSqlSelect, select);
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "1 rows and 2 columns selected");
    EXPECT_EQ(readFile(tempDir() / "data" / "PEOPLE_PEOPLE.TXT"),
              people + "\r\nSQL selection: >>" + select +
                  "<<\r\nID   |NAME      |\r\nN 5,0|C 10      |\r\n-----|----------|\r\n"
                  "   12|Jones     |\r\n");
    EXPECT_FALSE(w.hadFailure());
}

TEST_F(GrovikCommands, TheCurrentFoldersCommandsFileWinsOverTheCommandLineFile) {
    // This commands file names no data file. An empty cFileNm afterwards therefore means that the
    // parameter was ignored, not that it was opened later.
    commands("<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS>", tempDir() / "work" / "Grovik_commands.XML");
    frmGrovik w;
    w.cFileNmParameter = people;
    w.PostShowDialog();
    EXPECT_TRUE(w.cFileNm.empty());
}

TEST_F(GrovikCommands, ACommandsFileNamedOnTheCommandLineInExactCaseIsUsed) {
    // "elsewhere" is not the current folder, so this file can be found only through the parameter.
    const std::string exact =
        commands("<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + people + "</FILENM>",
                 tempDir() / "elsewhere" / "Grovik_commands.XML");
    frmGrovik w;
    w.cFileNmParameter = exact;
    w.PostShowDialog();
    EXPECT_EQ(w.cFileNm, people);

    // The same name in lower case is not recognised as a commands file. It is treated as a data
    // file, and its extension leads to the "Unknown file-type" box.
    const std::string other = commands("", tempDir() / "elsewhere" / "grovik_commands.xml");
    frmGrovik v;
    v.cFileNmParameter = other;
    // Answers are queued before the call that shows the box, because PostShowDialog waits for one
    // while it runs.
    test::ui().answerBox(IDOK);
    v.PostShowDialog();
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "Unknown file-type");
}

TEST_F(GrovikCommands, TheQuestionShowsTheWholeFileAndNoStopsEverything) {
    const std::string path = (tempDir() / "work" / "Grovik_commands.XML").string();
    const std::string file = commands("<FILENM>" + people + "</FILENM>", path);
    const std::string text = readFile(path);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // Drops the box recorded in the previous round; the count of one below would fail for the
        // second answer otherwise.
        test::ui().clear();
        frmGrovik w;
        test::ui().answerBox(answer);
        w.PostShowDialog();
        const auto boxes = test::ui().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Do commands in " + path);
        EXPECT_EQ(boxes[0].text,
                  "Would you like to do the commands from file " + path + " ?\r\n\r\n\r\n" + text);
        EXPECT_EQ(boxes[0].style & MB_TYPEMASK, MB_YESNO);
        // No leaves the window without a data file, Yes opens the one named in FILENM. In both
        // cases lDoingCommands has to be off again afterwards.
        EXPECT_EQ(w.cFileNm, answer == IDYES ? people : "");
        EXPECT_FALSE(w.lDoingCommands);
    }
    (void)file;
}

TEST_F(GrovikCommands, AMissingDataFileWarnsAndTheOtherCommandsStillRun) {
    const std::string missing = (tempDir() / "data" / "NONE.DBF").string();
    // Commands after the failing FILENM are still carried out: the flags are set, the column list
    // arrives upper-cased in cExportColumns, and DOSQLSELECT runs into the second box because no
    // file is open.
    commands("<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + missing +
                 "</FILENM><EXPORTCSV>t</EXPORTCSV><EXPORTXMLCDATA>T</"
                 "EXPORTXMLCDATA><EXPORTUTF8>yes</EXPORTUTF8>"
                 "<EXORTCOLUMNS>|id|Name|</EXORTCOLUMNS><DOSQLSELECT>T</DOSQLSELECT>",
             tempDir() / "work" / "Grovik_commands.XML");
    frmGrovik w;
    // Ticked beforehand, so that the check below can tell "left alone" from "set to false".
    w.oDCCBEXPORTXML->Checked(true);
    test::ui().answerBox(IDOK);
    test::ui().answerBox(IDOK);
    w.PostShowDialog();
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Zorv waarschuwing");
    EXPECT_EQ(boxes[0].text, "File " + missing + " does not exist.");
    EXPECT_EQ(boxes[1].caption, "Select file first");
    EXPECT_TRUE(w.oDCCBEXPORTCSV->Checked());
    EXPECT_TRUE(w.oDCCBEXPORTXML->Checked());  // not named: left as it was
    EXPECT_TRUE(w.oDCCBEXPORTXMLCDATA->Checked());
    EXPECT_FALSE(w.oDCCBEXPORTUTF8->Checked());  // "yes" is neither T nor F
    EXPECT_EQ(w.cExportColumns, "|ID|NAME|");
}

TEST_F(GrovikCommands, AWorkbookFromTheCommandsFileKeepsItsSelectTextAndGivesNoHint) {
    const std::string xls = writeBudgetXls(tempDir() / "data");
    // The helper returns an empty path when it cannot build the workbook, and the test is then
    // skipped instead of failed.
    if (xls.empty()) GTEST_SKIP() << "SKIPPED: /usr/bin/python3 with xlwt is not available";
    commands("<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + xls +
                 "</FILENM><SQLSELECT>SELECT Item FROM [Budget$]</SQLSELECT>",
             tempDir() / "work" / "Grovik_commands.XML");
    frmGrovik w;
    w.PostShowDialog();
    EXPECT_EQ(w.oDCSLESQLSELECT->TextValue(), "SELECT Item FROM [Budget$]");
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(GrovikCommands, ACommandsFileWithNoElementsAsksAndThenDoesNothing) {
    // Without an ASKTODOCOMMANDS element the question is asked. Even this empty file takes the
    // place of the parameter, so after Yes there is still no data file.
    commands("", tempDir() / "work" / "Grovik_commands.XML");
    frmGrovik w;
    w.cFileNmParameter = people;
    test::ui().answerBox(IDYES);
    w.PostShowDialog();
    EXPECT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_TRUE(w.cFileNm.empty());
}

}  // namespace

// Commented-out commands, CDATA and processing instructions are no
// commands: the FILENM and SQLSELECT that count are the elements.
TEST_F(GrovikCommands, CommandsInACommentOrCdataAreNotCarriedOut) {
    // This table is never written. If the commented FILENM were obeyed, a missing-file warning
    // would show up in the boxes checked at the end.
    const std::string old = (tempDir() / "data" / "OLD.DBF").string();
    // Each dead command differs from the live one or has no live one: another file, another
    // SELECT, EXPORTTXT F against T, and a DOSQLSELECT that would leave a TXT file behind.
    commands("<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS>\r\n<!-- <FILENM>" + old +
                 "</FILENM>\r\n<SQLSELECT>SELECT NAME FROM OLD</SQLSELECT> -->\r\n"
                 "<?note <SQLSELECT>SELECT 1</SQLSELECT> ?>"
                 "<![CDATA[<EXPORTTXT>F</EXPORTTXT>]]>"
                 "<FILENM>" +
                 people +
                 "</FILENM><SQLSELECT>SELECT ID FROM PEOPLE</SQLSELECT><EXPORTTXT>T</EXPORTTXT>"
                 "<!-- <DOSQLSELECT>T</DOSQLSELECT> -->",
             tempDir() / "work" / "Grovik_commands.XML");
    frmGrovik w;
    w.PostShowDialog();
    EXPECT_EQ(w.cFileNm, people);
    EXPECT_EQ(w.oDCSLESQLSELECT->TextValue(), "SELECT ID FROM PEOPLE");
    EXPECT_TRUE(w.oDCCBEXPORTTXT->Checked());
    EXPECT_FALSE(fs::exists(tempDir() / "data" / "PEOPLE_PEOPLE.TXT"));  // no selection ran
    EXPECT_TRUE(test::ui().boxes().empty());
}
