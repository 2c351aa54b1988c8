/*
 * Exports small tables through Data2Source and compares the program text it writes line by line.
 * The output goes to the working folder as the method name plus .PRG, so a CwdGuard is set after
 * the table is made and before the export runs. The path from makeTable stays usable after that
 * change of folder. Where a message box is expected, its answer is laid ready before the call that
 * shows it. Later tests check what is left on disk when the old file is kept, the output cannot be
 * opened or a record cannot be read.
 */
#include <filesystem>

#include "lib/dbf/db_server.h"
#include "tests/dbf/table_fixture.h"
#include "tests/support/cwd_guard.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using Mode = DbfTable::OpenMode;

// Cuts the text after each CR LF and drops the separators. The start position ends just past the
// last separator, so it equals the text size only if nothing follows it. For "a", CR LF, "b" it
// stops at 3 while the size is 4, and the check fails, though the lines found so far are still
// returned. An empty text passes and gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

// Compares the whole output, so an added, lost or moved line fails here. The apostrophe in d'Arc
// must come out as a double quote, because it would otherwise end the single-quoted literal.
// Trailing blanks of the ten wide field are dropped, while 12.5 keeps its full width of eight with
// two decimals, as "   12.50".
TEST(Data2Source, WritesTheCheckedMethodWithOneLinePerRecord) {
    const std::string path =
        test::makeTable("KLANT.DBF", {{"NAAM", 'C', 10, 0}, {"BEDRAG", 'N', 8, 2}},
                        {{Value("d'Arc"), Value(12.5)}, {Value(""), Value(-3.0)}});
    test::CwdGuard cwd(test::tempDir());
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(path), Mode::Shared).ok());
    s.Data2Source(std::string("KLANT"), std::string("VulKlant"), false);

    const auto lines = linesOf(test::readFile(test::tempDir() / "VulKlant.PRG"));
    const std::vector<std::string> expected = {
        "METHOD VulKlant CLASS KLANT",
        "\t*",
        "\t* Methode om data in dbServer te schrijven",
        "\tLOCAL aStruct AS ARRAY",
        "\tLOCAL aData := {} AS ARRAY",
        "\tLOCAL dwIndexNr AS DWORD",
        "\tLOCAL dwVeldNr AS DWORD",
        "\t*",
        "\t* Struktuur ophalen",
        "\taStruct := SELF:DBStruct",
        "\t*",
        "\t* Checks op afkeur",
        "\tDO CASE",
        "\tCASE ! IsInstanceOf(SELF,#KLANT)",
        "\t\tToonMelding('W','dbServer is niet van juiste klasse.<.>Deze moet van de klasse KLANT "
        "zijn.',"
        "GetShellWindow())",
        "\tCASE ! ALen(aStruct) = 2",
        "\t\tToonMelding('W','dbServer heeft '+NTrim(ALen(aStruct))+' velden.<.><.>Bij export had "
        "dbServer er 2 "
        "!?',GetShellWindow())",
        "\tCASE ! aStruct[1,DBS_TYPE]+aStruct[1,DBS_NAME] == 'CNAAM'",
        "\t\tToonMelding('W','dbServer heeft geen veld NAAM van het type C',GetShellWindow())",
        "\tCASE ! aStruct[2,DBS_TYPE]+aStruct[2,DBS_NAME] == 'NBEDRAG'",
        "\t\tToonMelding('W','dbServer heeft geen veld BEDRAG van het type N',GetShellWindow())",
        "\tOTHERWISE",
        "\t\t*",
        "\t\t* Vullen van array om later Server te vullen",
        "\t\tAAdd(aData,{'d\"Arc',Val('   12.50')})",
        "\t\tAAdd(aData,{'',Val('   -3.00')})",
        "\t\t*",
        "\t\t* 2 records in array gezet",
        "\t\t*",
        "\t\t* Data in server zetten",
        "\t\tFOR dwIndexNr := 1 UPTO ALen(aData)",
        "\t\t\tSELF:WachtAppend()",
        "\t\t\tFOR dwVeldNr := 1 UPTO ALen(aStruct)",
        "\t\t\t\tSELF:FieldPut(dwVeldNr,aData[dwIndexNr,dwVeldNr])",
        "\t\t\tNEXT",
        "\t\tNEXT",
        "\tENDCASE",
        "RETURN NIL",
    };
    EXPECT_EQ(lines, expected);
    // The export walks the server's own record position and leaves it at the end, so a caller that
    // needs its record must go back to it.
    EXPECT_TRUE(s.eof());
}

// One field, one value for it, and the literal expected between the braces of the AAdd line. The
// field name also names the folder of the case, so it must be unique in the table: a second export
// into the same folder would meet the first Source2Data.PRG and ask a question.
struct ValueCase {
    const char* label;
    DbfField field;
    Value value;
    const char* written;
};

TEST(Data2Source, WritesEachFieldTypeAsALiteral) {
    // The date literal is written in the current date format, so the format is fixed before the
    // expected CToD text can hold.
    setDateFormat("DD-MM-YYYY");
    // A control byte closes the literal, is added as CHR, and a new literal is opened, even when
    // that leaves an empty one at the start or the end. In the C++ strings the letter t ends the
    // hex escape before it; a letter from a to f there would be read as part of the byte.
    const ValueCase cases[] = {
        {"memo line breaks", {"M1", 'M', 10, 0}, Value("A\r\nB"), "'A'+CHR(13)+CHR(10)+'B'"},
        {"leading CR keeps the empty text", {"M2", 'M', 10, 0}, Value("\rA"), "''+CHR(13)+'A'"},
        {"tab and 179", {"C1", 'C', 10, 0}, Value("a\tb\xB3"), "'a'+CHR(9)+'b'+CHR(179)+''"},
        {"byte 130 becomes 233", {"C2", 'C', 5, 0}, Value("\x82t\x82"), "'\xE9t\xE9'"},
        {"date", {"D1", 'D', 8, 0}, Value(Date::fromYmd(2024, 3, 1)), "CToD('01-03-2024')"},
        {"empty date", {"D2", 'D', 8, 0}, Value(Date()), "NULL_DATE"},
        {"logic", {"L1", 'L', 1, 0}, Value(true), "Onverwachte veldsoort: L"},
        {"whole number", {"N1", 'N', 4, 0}, Value(42), "Val('  42')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path dir = test::tempDir() / c.field.name;
        fs::create_directories(dir);
        const std::string path =
            test::makeTable(std::string(c.field.name) + "/T.DBF", {c.field}, {{c.value}});
        test::CwdGuard cwd(dir);
        DbServer s;
        ASSERT_TRUE(s.open(test::osPath(path), Mode::Shared).ok());
        s.Data2Source();
        const auto lines = linesOf(test::readFile(dir / "Source2Data.PRG"));
        // Guards the fixed indexes below. With one field and no class name the ALen check moves up
        // to index 13, its message and the two lines for the field follow, and after OTHERWISE and
        // two comment lines the single record lands at index 20.
        ASSERT_GT(lines.size(), 20u);
        EXPECT_EQ(lines[0], "METHOD Source2Data CLASS DBSERVER");
        EXPECT_EQ(lines[13], "\tCASE ! ALen(aStruct) = 1");  // no class check lines
        EXPECT_EQ(lines[20], std::string("\t\tAAdd(aData,{") + c.written + "})");
    }
}

TEST(Data2Source, AnExistingFileIsReplacedOnlyOnYes) {
    const std::string path = test::makeTable("K.DBF", {{"NAAM", 'C', 5, 0}}, {{Value("x")}});
    test::CwdGuard cwd(test::tempDir());
    const fs::path prg = test::tempDir() / "Source2Data.PRG";
    test::writeFile(prg, "oud");
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(path), Mode::Shared).ok());

    test::ui().answerBox(IDNO);
    s.Data2Source();
    EXPECT_EQ(test::readFile(prg), "oud");
    // Checked before the second export, which asks again and would add to the count. Keeping the
    // old file ends the export without a further message.
    ASSERT_EQ(test::ui().boxes().size(), 1u);  // the question only
    EXPECT_EQ(test::ui().boxes()[0].caption, "Oude source-file verwijderen");
    EXPECT_EQ(test::ui().boxes()[0].text,
              "Wilt U bestaand source-file Source2Data.PRG verwijderen ?");

    test::ui().answerBox(IDYES);
    s.Data2Source();
    EXPECT_EQ(test::readFile(prg).substr(0, 18), "METHOD Source2Data");
}

// The folder geen_map does not exist, so opening the output fails. Two boxes are answered, and the
// last one must be the export's own message. The check for an empty list comes first because
// back() on an empty list is undefined.
TEST(Data2Source, AFileThatCannotBeMadeIsReported) {
    const std::string path = test::makeTable("K.DBF", {{"NAAM", 'C', 5, 0}}, {{Value("x")}});
    test::CwdGuard cwd(test::tempDir());
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(path), Mode::Shared).ok());
    test::ui().answerBox(IDOK);  // the output file's own warning
    test::ui().answerBox(IDOK);
    s.Data2Source(std::nullopt, std::string("geen_map/Vul"));
    ASSERT_FALSE(test::ui().boxes().empty());
    EXPECT_EQ(
        test::ui().boxes().back().text,
        "Bestand geen_map/Vul.PRG was niet te openen.\r\n\r\nEr is geen source kode geschreven.");
    EXPECT_FALSE(fs::exists(test::tempDir() / "geen_map"));
}

// A record here takes 11 bytes, one for the deletion mark and ten for NAAM. Cutting 12 bytes
// removes the third record and the end-of-file byte, and leaves the first two whole. The table is
// opened before the cut, so it still expects three records.
TEST(Data2Source, ARecordThatCannotBeReadIsReportedAndNoSourceIsLeft) {
    const std::string path = test::makeTable("KORT.DBF", {{"NAAM", 'C', 10, 0}},
                                             {{Value("een")}, {Value("twee")}, {Value("drie")}});
    test::CwdGuard cwd(test::tempDir());
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(path), Mode::Shared).ok());
    // The file loses its last record behind the open table's back.
    fs::resize_file(path, fs::file_size(path) - 12);
    test::ui().answerBox(IDOK);
    s.Data2Source(std::nullopt, std::string("Kort"));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    const std::string text = test::ui().boxes()[0].text;
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for a prefix. The reason between the brackets is left free.
    EXPECT_EQ(text.rfind("Bestand Kort.PRG is niet volledig: na 2 records was het volgende "
                         "record niet te lezen (",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("Er is geen source kode geschreven."), std::string::npos);
    EXPECT_FALSE(fs::exists(test::tempDir() / "Kort.PRG"));
}

}  // namespace
}  // namespace zorv
