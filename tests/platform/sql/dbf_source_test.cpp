// dBASE tables through the four SQL classes: a folder of .DBF files is the
// database, each file a table.

#include "platform/sql/dbf_source.h"

#include <malloc.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/dbf/dbf_table.h"
#include "platform/dbf/deleted_setting.h"
#include "platform/runtime/cp1252.h"
#include "platform/sql/sql_list_columns.h"
#include "platform/sql/sql_list_tables.h"
#include "raw_dbf.h"
#include "sql_test_support.h"
#include "support/zorv_test.h"

using namespace zorv;
using namespace zorv::test;

namespace {

// The tests append ;Dbq= with a table file or ;DefaultDir= with a folder, or use it bare when
// setDefaultFolder has named the folder.
const char* dbaseDriver = "Driver=Microsoft dBASE Driver (*.dbf)";

// PEOPLE.DBF (with memo), TOWNS.DBF and "Old Towns.dbf", written by the table core.
std::filesystem::path writeTables() {
    // Returns the folder. Queries see three of the four people, because the last is marked
    // deleted, and both towns tables hold the same two rows. The expected counts and texts of the
    // fixture's tests rest on these rows, so a change here shows up in many of them.
    const auto dir = tempDir() / "data";
    std::filesystem::create_directories(dir);
    const std::string people = (dir / "PEOPLE.DBF").string();
    EXPECT_TRUE(DbfTable::create(test::osPath(people), {{"ID", 'N', 5, 0},
                                                        {"NAME", 'C', 20, 0},
                                                        {"TOWN", 'C', 3, 0},
                                                        {"SALARY", 'N', 9, 2},
                                                        {"BORN", 'D', 8, 0},
                                                        {"ACTIVE", 'L', 1, 0},
                                                        {"NOTES", 'M', 10, 0}})
                    .ok());
    DbfTable t;
    EXPECT_TRUE(t.open(test::osPath(people), DbfTable::OpenMode::Exclusive).ok());
    // Salary is a Value so that nil can stand for a field left blank; an empty notes text likewise
    // means that no memo is written.
    struct Person {
        int id;
        const char* name;
        const char* town;
        Value salary;
        Date born;
        Value active;
        const char* notes;
    };
    // Each gap is there to be read back as nil: Smith has no birth date and no memo, Jansen no
    // salary. The bytes 0x80 and 0xE9 are the euro sign and é in Windows-1252, which the UTF-8
    // reads turn into three and two bytes.
    const Person rows[] = {
        {1, "Caf\xE9 Owner", "AMS", 2500.5, Date::fromYmd(1970, 3, 1), true, "Likes \x80 and \xE9"},
        {2, "Smith", "UTR", 3100.0, Date(), false, ""},
        {3, "Jansen", "AMS", Value(), Date::fromYmd(1985, 12, 31), true, "Second line\r\nhere"},
        {4, "Gone", "XXX", 1.0, Date(), false, ""},
    };
    for (const auto& p : rows) {
        EXPECT_TRUE(t.append().ok());
        t.fieldPut("ID", p.id);
        t.fieldPut("NAME", p.name);
        t.fieldPut("TOWN", p.town);
        // Putting nothing leaves the field as append() made it, which a select must report as nil
        // and not as 0.
        if (!p.salary.isNil()) t.fieldPut("SALARY", p.salary);
        t.fieldPut("BORN", p.born);
        t.fieldPut("ACTIVE", p.active);
        if (*p.notes) t.fieldPut("NOTES", p.notes);
        EXPECT_TRUE(t.commit().ok());
    }
    // The table still stands on the record appended last, so that is the one marked. Deleting sets
    // a mark and leaves the record in the file, which is what the tests of hidden records need.
    EXPECT_TRUE(t.deleteRecord().ok());  // "Gone"
    EXPECT_TRUE(t.close().ok());

    // The second name has a blank and a lower-case extension: it must be listed like the others,
    // and a statement has to put it in brackets.
    for (const char* file : {"TOWNS.DBF", "Old Towns.dbf"}) {
        const std::string towns = (dir / file).string();
        EXPECT_TRUE(
            DbfTable::create(test::osPath(towns), {{"CODE", 'C', 3, 0}, {"TOWN", 'C', 25, 0}})
                .ok());
        EXPECT_TRUE(t.open(test::osPath(towns), DbfTable::OpenMode::Exclusive).ok());
        for (auto [code, name] : {std::pair{"AMS", "Amsterdam"}, {"UTR", "Utrecht"}}) {
            t.append();
            t.fieldPut("CODE", code);
            t.fieldPut("TOWN", name);
        }
        EXPECT_TRUE(t.close().ok());
    }
    // A file that is no table must stay out of the catalogue.
    writeFile(dir / "readme.txt", "not a table");
    return dir;
}

}  // namespace

// Gives each test freshly written tables and an open connection. The deleted setting is shared by
// the whole program, so it is reset before the test and again after it; otherwise a test that ends
// with SetDeleted(true) would change the outcome of the next.
class DbfSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeletedSetting();
        dir = writeTables();
        // Dbq names one file, but its whole folder becomes the database, so the tests can also
        // select from the towns tables. The ASSERT keeps a test body from running without a
        // connection.
        ASSERT_TRUE(conn.DriverConnect(
            nullptr, 3,
            std::string(dbaseDriver) + ";Dbq=" + (dir / "PEOPLE.DBF").string() + ";Uid=;Pwd="))
            << conn.status().description();
    }
    void TearDown() override { resetDeletedSetting(); }
    std::filesystem::path dir;
    SQLConnection conn;
};

TEST_F(DbfSourceTest, EveryTableOfTheFolderIsListedWhicheverWayTheFolderIsNamed) {
    // Names come without their extension and in sorted order. The three connections below name the
    // same folder by a file in it, by the default folder and by DefaultDir, and must give this
    // same list.
    const std::vector<std::string> expected = {"Old Towns", "PEOPLE", "TOWNS"};
    SQLListTables viaFile("", "", "", "Table", conn);
    EXPECT_EQ(catalogColumn(viaFile, 3), expected);

    SQLConnection viaDefaultFolder;  // the connection string without a folder
    viaDefaultFolder.setDefaultFolder(test::osPath(dir));
    ASSERT_TRUE(viaDefaultFolder.DriverConnect(nullptr, 3, dbaseDriver))
        << viaDefaultFolder.status().description();
    SQLListTables t2("", "", "", "Table", viaDefaultFolder);
    EXPECT_EQ(catalogColumn(t2, 3), expected);

    SQLConnection viaDefaultDir;
    ASSERT_TRUE(viaDefaultDir.DriverConnect(
        nullptr, 3, std::string(dbaseDriver) + ";DefaultDir=" + dir.string()));
    SQLListTables t3("", "", "", "Table", viaDefaultDir);
    EXPECT_EQ(catalogColumn(t3, 3), expected);

    // The percent sign matches a run of characters, also an empty one, and case is ignored, so
    // both Old Towns and TOWNS fit.
    SQLListTables pattern("", "", "%towns", "Table", conn);
    EXPECT_EQ(catalogColumn(pattern, 3), (std::vector<std::string>{"Old Towns", "TOWNS"}));
}

TEST_F(DbfSourceTest, ColumnCatalogueComesFromTheHeader) {
    SQLListColumns cols("", "", "PEOPLE", "", conn);
    // The entries are name, type, length and decimals. Decimals are nil, not 0, for types that
    // have none, whereas ID is numeric and says 0.
    expectEntries(catalogEntries(cols), {{"ID", "NUMERIC", 5, 0},
                                         {"NAME", "CHAR", 20, Value()},
                                         {"TOWN", "CHAR", 3, Value()},
                                         {"SALARY", "NUMERIC", 9, 2},
                                         {"BORN", "DATE", 8, Value()},
                                         {"ACTIVE", "LOGICAL", 1, Value()},
                                         {"NOTES", "MEMO", 10, Value()}});
}

TEST_F(DbfSourceTest, SelectReturnsTypedValuesNullsAndTrimmedTexts) {
    // The condition and the order send this statement through the query engine rather than the
    // plain scan of the file. ID < 4 would leave out the fourth record even if its deleted mark
    // were ignored.
    SQLSelect s("SELECT * FROM PEOPLE WHERE ID < 4 ORDER BY ID", conn);
    ASSERT_EQ(s.numResultColumns(), 7) << s.status().description();
    const auto& st = s.structure();
    // The seven type letters are joined so that one comparison shows the whole structure when it
    // fails.
    const std::string letters = {st[0].type, st[1].type, st[2].type, st[3].type,
                                 st[4].type, st[5].type, st[6].type};
    EXPECT_EQ(letters, "NCCNDLM");
    EXPECT_EQ(st[3].length, 9);
    EXPECT_EQ(st[3].decimals, 2);
    const auto rows = allRows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], Value(1));
    EXPECT_EQ(rows[0][1], Value("Caf\xE9 Owner"));  // trailing blanks are not part of the value
    EXPECT_EQ(rows[0][3], Value(2500.5));
    EXPECT_EQ(rows[0][4], Value(Date::fromYmd(1970, 3, 1)));
    EXPECT_EQ(rows[0][5], Value(true));
    EXPECT_EQ(rows[0][6], Value("Likes \x80 and \xE9"));
    EXPECT_TRUE(rows[1][4].isNil());  // blank date
    EXPECT_TRUE(rows[1][6].isNil());  // no memo
    EXPECT_EQ(rows[1][5], Value(false));
    EXPECT_TRUE(rows[2][3].isNil());  // blank number
    EXPECT_EQ(rows[2][6], Value("Second line\r\nhere"));

    // The table is named in small letters here and PEOPLE elsewhere; both must find the file.
    // Column numbers follow the select list, so the memo is 2 here and 7 in the statement above.
    SQLSelect utf8("SELECT NAME, NOTES FROM people WHERE NAME LIKE 'Caf%'", conn);
    ASSERT_FALSE(utf8.eof());
    EXPECT_EQ(utf8.getDataUtf8(1), "Caf\xC3\xA9 Owner");
    EXPECT_EQ(utf8.getDataUtf8(2), "Likes \xE2\x82\xAC and \xC3\xA9");
}

TEST_F(DbfSourceTest, JoinOrderByAndBracketedNameWithBlank) {
    // The blank in Old Towns makes the brackets necessary. Both tables have a field TOWN, a code
    // in one and a name in the other, so the aliases decide which is meant.
    SQLSelect s(
        "SELECT p.NAME, t.TOWN FROM PEOPLE p JOIN [Old Towns] t ON t.CODE = p.TOWN ORDER BY t.TOWN "
        "DESC, p.NAME",
        conn);
    ASSERT_EQ(s.numResultColumns(), 2) << s.status().description();
    const auto rows = allRows(s);
    ASSERT_EQ(rows.size(), 3u);
    // Towns run downwards, so Utrecht comes first; within Amsterdam the names run upwards, Café
    // before Jansen.
    EXPECT_EQ(rows[0], (std::vector<Value>{"Smith", "Utrecht"}));
    EXPECT_EQ(rows[1], (std::vector<Value>{"Caf\xE9 Owner", "Amsterdam"}));
    EXPECT_EQ(rows[2], (std::vector<Value>{"Jansen", "Amsterdam"}));
    // The width is that of the field behind the column, 25 in the towns table, and not the 3 of
    // the field with the same name in PEOPLE.
    EXPECT_EQ(s.structure()[1].length, 25);
}

TEST_F(DbfSourceTest, ATableOpenedExclusivelyElsewhereIsRefused) {
    // The holder stays open to the end of the test, so its exclusive hold covers both the new
    // connection and the select on the one made in SetUp.
    DbfTable holder;
    ASSERT_TRUE(
        holder.open(test::osPath((dir / "TOWNS.DBF").string()), DbfTable::OpenMode::Exclusive)
            .ok());
    SQLConnection locked;
    EXPECT_FALSE(locked.DriverConnect(
        nullptr, 3, std::string(dbaseDriver) + ";Dbq=" + (dir / "TOWNS.DBF").string()));
    EXPECT_NE(locked.status().description().find("TOWNS.DBF"), std::string::npos)
        << locked.status().description();
    // A select on a table that became locked after connecting fails with a description too.
    SQLSelect s("SELECT * FROM TOWNS", conn);
    EXPECT_EQ(s.numResultColumns(), -1);
    EXPECT_FALSE(s.status().description().empty());
}

// The SQL route hides deleted records, as the file's own driver does,
// whatever the table tools' deleted setting is; the setting is left alone.
TEST_F(DbfSourceTest, DeletedRecordsAreHiddenWhateverTheDeletedSetting) {
    // Three statements take the three ways to the records: the plain scan, the engine with a
    // condition, and a count. Each must see 3 of the 4 records, with the setting on or off.
    for (bool setting : {false, true}) {
        SetDeleted(setting);
        SQLSelect direct("SELECT ID FROM PEOPLE", conn);
        EXPECT_EQ(allRows(direct).size(), 3u) << setting;
        SQLSelect engine("SELECT ID FROM PEOPLE WHERE ID > 0", conn);
        EXPECT_EQ(allRows(engine).size(), 3u) << setting;
        SQLSelect counted("SELECT COUNT(*) FROM PEOPLE", conn);
        EXPECT_EQ(counted.getData(1).asNumber(), 3) << setting;
        // Called without an argument, SetDeleted() reports the setting, which shows that the
        // selects did not switch it for their own use and leave it so.
        EXPECT_EQ(SetDeleted(), setting);
    }
}

// A row's cells are held together by the exports: a field selected twice
// must not lose the first column's text when the second is read.
TEST_F(DbfSourceTest, AFieldSelectedTwiceKeepsBothTextsForTheRow) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8);
        // The repeated field is a memo, with another field read in between, so a buffer kept per
        // field and filled again on the second read would show up here.
        SQLSelect s("SELECT NOTES, NAME, NOTES FROM PEOPLE", conn);
        ASSERT_FALSE(s.eof()) << s.status().description();
        // Each call has its own scratch string, so one call cannot spoil another's text through
        // it. The three texts are compared after the last read, as a caller that holds a whole row
        // would use them.
        std::string scratch1, scratch2, scratch3;
        const sql::FieldText first = s.getField(1, utf8, scratch1);
        const sql::FieldText name = s.getField(2, utf8, scratch2);
        const sql::FieldText again = s.getField(3, utf8, scratch3);
        const std::string notes = utf8 ? "Likes \xE2\x82\xAC and \xC3\xA9" : "Likes \x80 and \xE9";
        EXPECT_EQ(first.text, notes);
        EXPECT_EQ(again.text, notes);
        EXPECT_EQ(name.text, utf8 ? "Caf\xC3\xA9 Owner" : "Caf\xE9 Owner");
    }
}

TEST_F(DbfSourceTest, PlainSelectsStreamedFromTheFileMatchTheEngine) {
    // The towns table gets two rows of awkward bytes before the comparison. It is opened
    // exclusively and closed again, since a table held that way would refuse the selects that
    // follow.
    DbfTable t;
    ASSERT_TRUE(
        t.open(test::osPath((dir / "TOWNS.DBF").string()), DbfTable::OpenMode::Exclusive).ok());
    t.append();
    t.fieldPut("CODE", std::string("\x81\x9D\x80"));  // unassigned bytes and the euro sign
    // The given length of 10 takes in the literal's own closing NUL, so the text has leading
    // blanks, a NUL inside and another at its end.
    t.fieldPut("TOWN", std::string("  L\xE8ge \0x", 10));
    t.append();  // texts that look like the forms paths keep other characters in
    // The literal is in two pieces because a hex escape takes in all hex digits that follow;
    // written as one, the text 9D would be swallowed by the escape.
    t.fieldPut("CODE", std::string("\x8D"
                                   "9D"));
    t.fieldPut("TOWN", std::string("\x8D"
                                   "DATU \x81\xD0\x96"));
    ASSERT_TRUE(t.close().ok());
    // These statements have no condition or order, so they can be read straight from the file.
    // They cover the star, a field picked twice, mixed case and both ways of quoting a name.
    for (const char* plain : {"SELECT * FROM PEOPLE", "select NOTES, name, ID, name FROM people",
                              "SELECT * FROM [Old Towns]", "SELECT TOWN, CODE FROM \"TOWNS\""})
        expectPlainScanMatchesEngine(conn, plain);
    // With a condition the rows go through the engine. The byte 0x8D followed by hex digits looks
    // like the kept form of a file name's byte, but this is a field's text and must come back
    // unchanged.
    SQLSelect filtered("SELECT TOWN, CODE FROM TOWNS WHERE TOWN LIKE '%DATU%'", conn);
    ASSERT_FALSE(filtered.eof()) << filtered.status().description();
    EXPECT_EQ(filtered.getData(1), Value(std::string("\x8D"
                                                     "DATU \x81\xD0\x96")));
    EXPECT_EQ(filtered.getData(2), Value(std::string("\x8D"
                                                     "9D")));
    // As text, 0x8D is a character of its own, U+008D, so its UTF-8 is C2 8D and the digits 9D
    // stay two ordinary letters. Decoding it as a kept byte would give one byte in place of the
    // four.
    EXPECT_EQ(filtered.getDataUtf8(2),
              "\xC2\x8D"
              "9D");
    // The plain scan must hide the deleted record in the same way when the setting is on.
    SetDeleted(true);
    expectPlainScanMatchesEngine(conn, "SELECT * FROM PEOPLE");
    // A table gone since the connection fails alike on both ways.
    std::filesystem::remove(dir / "TOWNS.DBF");
    expectPlainScanMatchesEngine(conn, "SELECT * FROM TOWNS");
    SQLSelect gone("SELECT * FROM TOWNS", conn);
    EXPECT_EQ(gone.numResultColumns(), -1);
    EXPECT_NE(gone.status().description().find("TOWNS.DBF"), std::string::npos)
        << gone.status().description();
}

TEST(DbfSource, ARefusedTableNamedOutsideAsciiIsNamedInUtf8) {
    for (const std::string stem : {"caf\xC3\xA9", "\xD0\xBA\xD0\xB8\xD1\x80"}) {
        const std::string file = (tempDir() / (stem + ".DBF")).string();
        // The memo field makes the table depend on a .DBT file beside it. Removing that file
        // leaves a sound header that asks for something missing, which is the refusal wanted here.
        ASSERT_TRUE(DbfTable::create(test::osPath(file), {{"M", 'M', 10, 0}}).ok());
        std::filesystem::remove(tempDir() / (stem + ".DBT"));
        std::string error;
        sql::DbfSource source(test::osPath(file), error);
        // The message is compared whole: the path, then the table's and the memo file's names, all
        // in UTF-8 and not in the library's own text form.
        EXPECT_EQ(error, file + ": " + stem + ".DBF: memo file " + stem + ".DBT is missing");
    }
}

// Tables named outside Windows-1252 keep their names in the catalogue (as
// library text: 0x81 and the UTF-8 of each such character), a statement
// naming them in that form reaches them straight from the file and through
// the engine, and a message that names a table names it whole.
TEST(DbfSource, TablesNamedOutsideWindows1252KeepTheirNames) {
    const auto dir = tempDir() / "odd";
    std::filesystem::create_directories(dir);
    const std::string cyrillic = "\xD0\xBA\xD0\xB8\xD1\x80";  // кир
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
    const std::string latin = "\xC3\x86r\xC3\xB8";            // Ærø
    // The ids count up in the order the catalogue will give: the names sort by their first UTF-8
    // bytes, C3, D0 and E6. That is why name i must later show the value i + 1.
    int id = 0;
    for (const std::string& stem : {latin, cyrillic, japanese}) {  // the folder's order
        const OsPath file = test::osPath(dir / (stem + ".dbf"));
        ASSERT_TRUE(DbfTable::create(file, {{"ID", 'N', 3, 0}}).ok());
        DbfTable t;
        ASSERT_TRUE(t.open(file, DbfTable::OpenMode::Exclusive).ok());
        ASSERT_TRUE(t.append());
        ASSERT_TRUE(t.fieldPut(1, Value(++id)));
        ASSERT_TRUE(t.close());
    }
    SQLConnection conn;
    ASSERT_TRUE(
        conn.DriverConnect(nullptr, 3, std::string(dbaseDriver) + ";DefaultDir=" + dir.string()));
    SQLListTables t("", "", "", "Table", conn);
    const std::vector<std::string> names = {pathFromUtf8(latin), pathFromUtf8(cyrillic),
                                            pathFromUtf8(japanese)};
    EXPECT_EQ(catalogColumn(t, 3), names);
    // Both special letters of the Latin name exist in Windows-1252 and take one byte each. Every
    // Cyrillic letter gets a mark of its own, so three letters become nine bytes.
    EXPECT_EQ(names[0], "\xC6r\xF8");
    EXPECT_EQ(names[1], "\x81\xD0\xBA\x81\xD0\xB8\x81\xD1\x80");
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        SQLListColumns cols("", "", names[i], "", conn);
        // Column 3 of this catalogue is the table's name and column 4 the field's. Asking by the
        // library's form of the name must find just that table.
        EXPECT_EQ(catalogColumn(cols, 3), std::vector<std::string>{names[i]});
        EXPECT_EQ(catalogColumn(cols, 4), std::vector<std::string>{"ID"});
        // The bare statement is read from the file and the one with a condition by the engine;
        // each must accept the marked bytes in a name without quotes.
        for (const char* where : {"", " WHERE ID > 0"}) {
            SQLSelect s("SELECT * FROM " + names[i] + where, conn);
            ASSERT_EQ(s.numResultColumns(), 1) << s.status().description();
            EXPECT_EQ(allRows(s), (std::vector<std::vector<Value>>{{Value(int(i) + 1)}}));
        }
    }
    // Adding x gives a name that no file has. The message must repeat it with its marks, not cut
    // it or turn it into another form.
    SQLSelect missing("SELECT * FROM " + names[1] + "x", conn);
    EXPECT_EQ(missing.numResultColumns(), -1);
    EXPECT_EQ(missing.status().description(), "no such table: " + names[1] + "x");
}

TEST(DbfSource, FileNamesWithQuotesAreTableNamesNotSql) {
    const auto dir = tempDir();
    // Pasted into SQL between double quotes as it stands, this name would end the quoted part and
    // go on as a statement. It has to be treated as a name throughout, and the table x must still
    // be there afterwards.
    const std::string name = "odd\"); DROP TABLE x; --";
    ASSERT_TRUE(
        DbfTable::create(test::osPath((dir / (name + ".dbf")).string()), {{"A", 'C', 2, 0}}).ok());
    ASSERT_TRUE(DbfTable::create(test::osPath((dir / "x.dbf").string()), {{"B", 'C', 2, 0}}).ok());
    SQLConnection conn;
    ASSERT_TRUE(
        conn.DriverConnect(nullptr, 3, std::string(dbaseDriver) + ";DefaultDir=" + dir.string()));
    SQLListTables t("", "", "", "Table", conn);
    EXPECT_EQ(catalogColumn(t, 3), (std::vector<std::string>{name, "x"}));
    // Inside brackets the quote, the semicolon and the dashes are ordinary characters of the name.
    SQLSelect s("SELECT * FROM [" + name + "]", conn);
    EXPECT_EQ(s.numResultColumns(), 1) << s.status().description();
    SQLSelect other("SELECT * FROM x", conn);
    EXPECT_EQ(other.numResultColumns(), 1) << other.status().description();
}

TEST(DbfSource, CodePageOfTheHeaderIsHonoured) {
    // A dBASE III file by hand: mark 0x65 (code page 866), one C field, "Мир" in 866.
    std::string h(32, '\0');
    // The header is 32 bytes, followed by 32 for each field and a closing 0x0D. Numbers are stored
    // low byte first, so small ones need only their first byte set.
    h[0] = 0x03;
    h[1] = 99, h[2] = 1, h[3] = 1;
    h[4] = 1;            // one record
    // One field gives 32 + 32 + 1 = 65. The record length of 7 below counts the deletion mark, one
    // byte, before the six of the field.
    h[8] = 32 + 32 + 1;  // header length
    h[10] = 1 + 6;       // record length
    h[29] = 0x65;
    std::string f(32, '\0');
    // The name starts the field's entry and is filled out with NUL; its type letter follows at
    // offset 11 and its length at 16.
    f.replace(0, 4, "WORD");
    f[11] = 'C';
    f[16] = 6;
    // The leading blank is the deletion mark of a live record. Three letters and three blanks then
    // fill the field of six.
    const std::string record = std::string(" ") + "\x8C\xA8\xE0" + "   ";
    const auto dir = tempDir();
    writeFile(dir / "RU.DBF", h + f + "\x0D" + record + "\x1A");
    SQLConnection conn;
    ASSERT_TRUE(conn.DriverConnect(nullptr, 3,
                                   std::string(dbaseDriver) + ";Dbq=" + (dir / "RU.DBF").string()))
        << conn.status().description();
    SQLSelect s("SELECT WORD FROM RU", conn);
    ASSERT_FALSE(s.eof()) << s.status().description();
    // In code page 866 the bytes 8C A8 E0 are М, и and р, each two bytes in UTF-8. Read as
    // Windows-1252 they would be other signs altogether.
    EXPECT_EQ(s.getDataUtf8(1), "\xD0\x9C\xD0\xB8\xD1\x80");
    // getData gives Windows-1252 text, which has no Cyrillic, so each letter becomes one question
    // mark.
    EXPECT_EQ(s.getData(1), Value("???"));
    expectPlainScanMatchesEngine(conn, "SELECT * FROM RU");
}

TEST(DbfSource, DamagedTablesAreRefusedWithADescription) {
    const auto dir = tempDir();
    std::string h(32, '\0');
    h[0] = 0x03;
    // The count reads as 65535 records of 7 bytes, whereas the file holds one. The rest of the
    // header fits the file, so this count is the reason to refuse it.
    h[4] = '\xFF', h[5] = '\xFF';  // a record count far beyond the file
    h[8] = 65;
    h[10] = 7;
    std::string f(32, '\0');
    f.replace(0, 4, "WORD");
    f[11] = 'C';
    f[16] = 6;
    writeFile(dir / "LIES.DBF", h + f + "\x0D" + " abcdef" + "\x1A");
    writeFile(dir / "TEXT.DBF", "just some text in a file that says it is a table");
    writeFile(dir / "EMPTY.DBF", "");
    // MISSING.DBF is not written at all: a file that is absent must be refused with a description
    // just as a damaged one is.
    for (const char* name : {"LIES.DBF", "TEXT.DBF", "EMPTY.DBF", "MISSING.DBF"}) {
        SCOPED_TRACE(name);
        SQLConnection conn;
        EXPECT_FALSE(conn.DriverConnect(
            nullptr, 3, std::string(dbaseDriver) + ";Dbq=" + (dir / name).string()));
        EXPECT_FALSE(conn.status().description().empty());
    }
    // As one table among others the damaged files are left out of the folder.
    DbfTable::create(test::osPath((dir / "GOOD.DBF").string()), {{"A", 'C', 1, 0}});
    SQLConnection conn;
    ASSERT_TRUE(
        conn.DriverConnect(nullptr, 3, std::string(dbaseDriver) + ";DefaultDir=" + dir.string()));
    SQLListTables t("", "", "", "Table", conn);
    // Connecting by folder succeeds although three files in it are unusable; naming one of them
    // directly, as above, is an error.
    EXPECT_EQ(catalogColumn(t, 3), std::vector<std::string>{"GOOD"});
}

namespace {

// Connects to the table file `path` (its folder is the database).
void connectTo(SQLConnection& c, const std::filesystem::path& path) {
    // An ASSERT returns from this helper alone, which is also why the helper returns void. The
    // calling test goes on, and its own checks on the select then fail.
    ASSERT_TRUE(c.DriverConnect(nullptr, 3, std::string(dbaseDriver) + ";Dbq=" + path.string()))
        << c.status().description();
}

// The one value of a one-row, one-column select, by the direct road and by the engine.
struct BothRoads {
    Value direct, engine;
    std::string directUtf8, engineUtf8;
};

// WHERE 1 holds for every row, so it changes nothing in the result, but it makes the statement
// more than a plain select and sends it through the engine. The table needs at least one row,
// since the values are read from the first.
BothRoads valueOnBothRoads(const SQLConnection& c, const std::string& column,
                           const std::string& table) {
    SQLSelect direct("SELECT " + column + " FROM " + table, c);
    SQLSelect engine("SELECT " + column + " FROM " + table + " WHERE 1", c);
    EXPECT_FALSE(direct.eof()) << direct.status().description();
    EXPECT_FALSE(engine.eof()) << engine.status().description();
    return {direct.getData(1), engine.getData(1), direct.getDataUtf8(1), engine.getDataUtf8(1)};
}

}  // namespace

// Values the file holds in ways that a plain reading gets wrong: each gives
// the same answer on the direct road and through the engine.
TEST(DbfSource, SpecialStoredValuesGiveOneAnswerOnBothRoads) {
    // Currency is a whole number of ten-thousandths: 15 gives 0.0015 and -12345 gives -1.2345. A
    // date-time is a day number and the milliseconds since midnight: 45296000 is 12 hours, 34
    // minutes and 56 seconds. At 0 milliseconds the value is a plain date, otherwise text. NaN and
    // infinity have no number to give and become nil.
    struct Case {
        const char* what;
        RawField field;
        std::string stored;
        Value expected;    // as getData gives it
        std::string utf8;  // as getDataUtf8 gives it
    } cases[] = {
        {"NaN bits in a B field", {"B", 'B', 8, 2}, doubleBytes(std::nan("")), Value(), ""},
        {"infinity in a B field", {"B", 'B', 8, 2}, doubleBytes(HUGE_VAL), Value(), ""},
        {"nan text in an N field", {"N", 'N', 10, 2}, "       nan", Value(), ""},
        {"inf text in an N field", {"N", 'N', 10, 2}, "       inf", Value(), ""},
        {"-inf text in an F field", {"F", 'F', 10, 2}, "      -inf", Value(), ""},
        {"a plain B value", {"B", 'B', 8, 2}, doubleBytes(2.25), Value(2.25), "2.25"},
        // currency is a number, the double nearest to its digits; as SQL text
        {"the largest currency",
         {"Y", 'Y', 8, 4},
         littleEndianBytes(INT64_MAX, 8),
         Value(922337203685477.5807),
         "922337203685478.0"},
        {"the smallest currency",
         {"Y", 'Y', 8, 4},
         littleEndianBytes(static_cast<uint64_t>(INT64_MIN), 8),
         Value(-922337203685477.5808),
         "-922337203685478.0"},
        {"a small currency", {"Y", 'Y', 8, 4}, littleEndianBytes(15, 8), Value(0.0015), "0.0015"},
        {"a negative currency",
         {"Y", 'Y', 8, 4},
         littleEndianBytes(static_cast<uint64_t>(-12345), 8),
         Value(-1.2345),
         "-1.2345"},
        {"text padded with NUL",
         {"C", 'C', 8, 0},
         std::string("ab c\0\0\0\0", 8),
         Value("ab c"),
         "ab c"},
        {"NUL then blanks", {"C", 'C', 6, 0}, std::string("x\0 \0  ", 6), Value("x"), "x"},
        {"a date-time with a time of day",
         {"T", 'T', 8, 0},
         dateTimeBytes(2460370, 45296000),
         Value("2024-02-29 12:34:56"),
         "2024-02-29 12:34:56"},
        {"a date-time at midnight",
         {"T", 'T', 8, 0},
         dateTimeBytes(2460370, 0),
         Value(Date::fromYmd(2024, 2, 29)),
         "2024-02-29"},
        {"an empty date-time", {"T", 'T', 8, 0}, std::string(8, '\0'), Value(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = tempDir() / "special" / "V.DBF";
        // The cases share one path, so the table of the case before is removed first.
        std::filesystem::remove(path);
        writeRawDbf(path, 0x30, {c.field}, {{false, {c.stored}}});
        SQLConnection conn;
        connectTo(conn, path);
        const BothRoads v = valueOnBothRoads(conn, c.field.name, "V");
        // The type code is compared beside the value, so that a failure shows whether a date, a
        // text or nil came back.
        EXPECT_EQ(v.direct.typeCode(), c.expected.typeCode());
        EXPECT_EQ(v.direct, c.expected);
        EXPECT_EQ(v.engine.typeCode(), c.expected.typeCode());
        EXPECT_EQ(v.engine, c.expected);
        EXPECT_EQ(v.directUtf8, c.utf8);
        EXPECT_EQ(v.engineUtf8, c.utf8);
        expectPlainScanMatchesEngine(conn, "SELECT * FROM V");
    }
}

// Number texts are read as the standard conversion reads them: a whole
// number when the text is one, else the nearest double; what it refuses is
// left to the table's own reading.
TEST(DbfSource, NumberTextsReadAsTheStandardConversionReadsThem) {
    // A conversion counts only if it uses the text to its end: the whole-number attempt stops at
    // the point in -12.50, so the double attempt takes over. Text that neither reads completely
    // gives nil.
    auto standard = [](std::string_view t) -> Value {
        int64_t whole = 0;
        const char* end = t.data() + t.size();
        if (auto r = std::from_chars(t.data(), end, whole); r.ec == std::errc() && r.ptr == end)
            return Value(whole);
        double d = 0;
        if (auto r = std::from_chars(t.data(), end, d); r.ec == std::errc() && r.ptr == end)
            return Value(d);
        return Value();
    };
    // The texts sit at the edges of the conversion. 9007199254740993 is 2^53 + 1, which no double
    // holds exactly; 5. and .5 lack digits on one side of the point; 1e5 has an exponent, at which
    // the whole-number reading stops short.
    const std::vector<std::string> texts = {"7",
                                            "-0",
                                            "0.1",
                                            "-12.50",
                                            "0.3",
                                            "2.675",
                                            "123456789012345",
                                            "123456789.012345",
                                            "1234567890123456",
                                            "9007199254740993",
                                            "0.30000000000000004",
                                            "5.",
                                            ".5",
                                            "-.25",
                                            "1e5",
                                            "99999999999999.9",
                                            "0.000000000000001",
                                            "-999999999999999"};
    std::vector<RawRecord> records;
    // Numbers stand at the right of their field with blanks before them. The subtraction is
    // unsigned, so a text added to the list may have at most 20 characters.
    for (const std::string& t : texts)
        records.push_back({false, {std::string(20 - t.size(), ' ') + t}});
    const auto path = tempDir() / "numbers" / "V.DBF";
    writeRawDbf(path, 0x03, {{"N", 'N', 20, 5}}, records);
    SQLConnection conn;
    connectTo(conn, path);
    SQLSelect s("SELECT N FROM V", conn);
    // The select has no order, so its rows follow the file and can be walked alongside the list;
    // each pass must end with skip() to keep the two together.
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        ASSERT_FALSE(s.eof());
        const Value v = s.getData(1), expected = standard(t);
        EXPECT_EQ(v.typeCode(), expected.typeCode());
        EXPECT_EQ(v, expected);
        // Zero and minus zero compare as equal, so the sign has to be looked at separately.
        if (v.isFloat() && expected.isFloat()) {  // the same bits, minus zero included
            EXPECT_EQ(std::signbit(v.asNumber()), std::signbit(expected.asNumber()));
        }
        s.skip();
    }
    // After the last text no row may be left over.
    EXPECT_TRUE(s.eof());
    expectPlainScanMatchesEngine(conn, "SELECT * FROM V");
}

// The export writes a number's stored digits unchanged when they already
// have the field's layout; anything else must not be marked so.
TEST(DbfSource, StoredDigitsAreMarkedOnlyWhenTheyHaveTheDeclaredLayout) {
    // A layout is kept when the text is what the field itself would write: a digit before the
    // point, exactly the declared decimals, no needless leading zero, no plus sign or exponent,
    // and no minus on zero. So 12.50 fits two decimals but not none, 12.5 fits neither, and -0.01
    // fits where -0.00 does not.
    struct Case {
        const char* text;
        bool keptNoDecimals;   // in an N(8,0) field
        bool keptTwoDecimals;  // in an N(8,2) field
    };
    const Case cases[] = {
        {"7", true, false},      {"-7", true, false},    {"0", true, false},
        {"007", false, false},   {"-0", false, false},   {"12.50", false, true},
        {"12.5", false, false},  {"0.25", false, true},  {"00.25", false, false},
        {"-0.00", false, false}, {"-0.01", false, true}, {"5.", false, false},
        {".50", false, false},   {"1e5", false, false},  {"-0.50", false, true},
        {"0.00", false, true},   {"+7", false, false},   {"1-2", false, false},
    };
    std::vector<RawRecord> records;
    for (const Case& c : cases) {
        // Both fields get the same text, so one record tests it against both declarations. Eight
        // characters is the most a text may have.
        const std::string padded = std::string(8 - std::strlen(c.text), ' ') + c.text;
        records.push_back({false, {padded, padded}});
    }
    const auto path = tempDir() / "layout" / "L.DBF";
    writeRawDbf(path, 0x03, {{"A", 'N', 8, 0}, {"B", 'N', 8, 2}}, records);
    SQLConnection conn;
    connectTo(conn, path);
    SQLSelect s("SELECT A, B FROM L", conn);
    std::string scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_FALSE(s.eof());
        const sql::FieldText a = s.getField(1, false, scratch), b = s.getField(2, false, scratch);
        // The mark is asked for together with the kind, because it is a statement about a number's
        // text.
        EXPECT_EQ(a.kind == sql::FieldText::Kind::Number && a.layoutKept, c.keptNoDecimals);
        EXPECT_EQ(b.kind == sql::FieldText::Kind::Number && b.layoutKept, c.keptTwoDecimals);
        // Marked text must be the digits alone, without the blanks that fill the field, since it
        // can be written out as it is.
        if (a.layoutKept) {
            EXPECT_EQ(a.text, c.text);
        }
        s.skip();
    }
    EXPECT_TRUE(s.eof());
    expectPlainScanMatchesEngine(conn, "SELECT * FROM L");  // the row read marks the same
}

// A date-time column is described wide enough for its text.
TEST(DbfSource, DateAndDateTimeColumnsAreAsWideAsTheirText) {
    const auto path = tempDir() / "T.DBF";
    // 1000 milliseconds after midnight is one second, enough to make the value a text with a time
    // in place of a plain date.
    writeRawDbf(path, 0x30, {{"D", 'D', 8, 0}, {"T", 'T', 8, 0}},
                {{false, {"20240229", dateTimeBytes(2460370, 1000)}}});
    SQLConnection conn;
    connectTo(conn, path);
    SQLSelect s("SELECT * FROM T", conn);
    ASSERT_EQ(s.structure().size(), 2u);
    // Both fields take 8 bytes in the file, but as text a date such as 2024-02-29 has 10
    // characters and a date with its time 19. A column described as 8 wide would be too narrow for
    // either.
    EXPECT_EQ(s.structure()[0].length, 10);
    EXPECT_EQ(s.structure()[1].length, 19);
    EXPECT_EQ(s.getData(2), Value("2024-02-29 00:00:01"));
}

// Deleted records stay out on every road, also the mark on the last record.
TEST(DbfSource, DeletedRecordsOfAForeignTableAreHidden) {
    const auto path = tempDir() / "DEL.DBF";
    std::vector<RawRecord> records;
    // The first member of a record is its deletion mark. Records 2 and 7 carry it, one in the
    // middle and one at the very end of the file.
    for (int i = 1; i <= 7; ++i) records.push_back({i == 2 || i == 7, {std::to_string(i)}});
    writeRawDbf(path, 0x03, {{"ID", 'N', 3, 0}}, records);
    SQLConnection conn;
    connectTo(conn, path);
    SQLSelect all("SELECT ID FROM DEL", conn);
    std::vector<double> ids;
    for (const auto& row : allRows(all)) ids.push_back(row[0].asNumber());
    EXPECT_EQ(ids, (std::vector<double>{1, 3, 4, 5, 6}));
    // The aggregates must leave out the marked records too: five remain, and 1 + 3 + 4 + 5 + 6 is
    // 19, where all seven would add up to 28.
    SQLSelect counted("SELECT COUNT(*), SUM(ID) FROM DEL", conn);
    EXPECT_EQ(counted.getData(1), Value(5));
    EXPECT_EQ(counted.getData(2), Value(19));
}

// Two fields of one name (any case): the later one gets a suffix, says so
// in the catalogue, and the table can be selected from.
TEST(DbfSource, RepeatedFieldNamesGetASuffix) {
    const auto path = tempDir() / "DUP.DBF";
    // The second field cannot become name_2, since a later field already has that name in
    // capitals, so it becomes name_3 and keeps its small letters. The fourth clashes with the
    // first and becomes NAME_4. The real NAME_2 must keep its own name.
    writeRawDbf(
        path, 0x03,
        {{"NAME", 'C', 4, 0}, {"name", 'C', 4, 0}, {"NAME_2", 'C', 4, 0}, {"NAME", 'C', 4, 0}},
        {{false, {"a", "b", "c", "d"}}});
    SQLConnection conn;
    connectTo(conn, path);
    SQLListColumns cols("", "", "DUP", "", conn);
    std::vector<std::string> names, remarks;
    for (cols.goTop(); !cols.eof(); cols.skip()) {
        names.push_back(cols.getData(4).asString());
        // A field that was not renamed may have no remark text; it is then recorded as empty so
        // that both lists stay in step.
        remarks.push_back(cols.getData(12).isString() ? cols.getData(12).asString()
                                                      : std::string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "name_3", "NAME_2", "NAME_4"}));
    EXPECT_EQ(remarks[0], "");
    EXPECT_EQ(remarks[2], "");
    EXPECT_NE(remarks[1].find("named name in the file"), std::string::npos) << remarks[1];
    EXPECT_NE(remarks[3].find("renamed NAME_4"), std::string::npos) << remarks[3];
    SQLSelect s("SELECT * FROM DUP", conn);
    ASSERT_EQ(s.numResultColumns(), 4) << s.status().description();
    // The values still belong to the fields by position, so the renamed second and fourth give b
    // and d, by number and by their new names alike.
    EXPECT_EQ(s.getData(2), Value("b"));
    EXPECT_EQ(s.getData(4), Value("d"));
    SQLSelect named("SELECT NAME_4, name_3 FROM DUP", conn);
    EXPECT_EQ(named.getData(1), Value("d"));
    EXPECT_EQ(named.getData(2), Value("b"));
}

// A table replaced between connecting and selecting is not read with the old layout.
TEST(DbfSource, ATableChangedSinceConnectingIsRefused) {
    // Each case differs from the original in one respect: the number of fields, their order, a
    // length or a type. Where the field names stay the same, comparing names alone would miss the
    // change.
    struct Case {
        const char* what;
        std::vector<RawField> fields;
    } cases[] = {
        {"fewer fields", {{"ID", 'N', 3, 0}}},
        {"fields reordered", {{"NAME", 'C', 10, 0}, {"ID", 'N', 3, 0}, {"CITY", 'C', 10, 0}}},
        {"a field longer", {{"ID", 'N', 3, 0}, {"NAME", 'C', 30, 0}, {"CITY", 'C', 10, 0}}},
        {"a field of another type",
         {{"ID", 'N', 3, 0}, {"NAME", 'C', 10, 0}, {"CITY", 'N', 10, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = tempDir() / "chg" / "CHG.DBF";
        // The folder is emptied so that each case starts from the original table and not from the
        // altered one before it.
        std::filesystem::remove_all(path.parent_path());
        writeRawDbf(path, 0x03, {{"ID", 'N', 3, 0}, {"NAME", 'C', 10, 0}, {"CITY", 'C', 10, 0}},
                    {{false, {"  1", "Ann", "Rome"}}});
        SQLConnection conn;
        connectTo(conn, path);
        // The order matters: the table is rewritten after connecting, when its layout is already
        // known, and before the first select. Written earlier, it would simply be the table that
        // was connected to.
        writeRawDbf(path, 0x03, c.fields, {{false, {"1", "x", "y"}}});
        // Both roads have to notice the change, the plain scan and the engine, and give the same
        // explanation.
        for (const char* sql : {"SELECT * FROM CHG", "SELECT * FROM CHG WHERE 1"}) {
            SQLSelect s(sql, conn);
            EXPECT_EQ(s.numResultColumns(), -1) << sql;
            EXPECT_NE(s.status().description().find("has changed since the file was opened"),
                      std::string::npos)
                << sql << ": " << s.status().description();
        }
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
// GCC defines this macro itself, while Clang reports the sanitizer through __has_feature. Setting
// it here lets the code below ask one question for both.
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// the address sanitizer's count of the bytes in use
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program holds on the heap now.
size_t heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer replaces malloc, so glibc's own figures would not include what the program
    // allocates; its own counter has to be asked.
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace

// A number whose stored text holds more digits than a double shows the text
// of the row it comes from, read again from that record (deleted records in
// between, any order), and the query engine keeps nothing per row for it.
TEST(DbfSource, StoredDigitsComeFromTheValuesOwnRowWithoutMemoryPerRow) {
    // The number of rows gives the memory check its force: some 50,000 visible rows are read after
    // the first measurement, so a limit of 1 MiB is passed by as little as 21 bytes kept for each.
    constexpr int kRows = 60000;
    auto digits = [](int id) {  // 19 significant digits, one text per row
        char text[32];
        // Row 1 gives 1000000001.00007919, more digits than a double can hold, so the right text
        // can only come from the record. The largest product, 60000 * 7919 = 475140000, still fits
        // in an int.
        std::snprintf(text, sizeof text, "%d.%08d", 1000000000 + id, id * 7919 % 100000000);
        return std::string(text);
    };
    std::vector<RawRecord> records;
    size_t visible = 0;
    for (int id = 1; id <= kRows; ++id) {
        // The comparison adds 1 for a record that stays and 0 for one marked deleted.
        visible += id % 7 != 3;
        const std::string f = digits(id);
        char number[16];
        std::snprintf(number, sizeof number, "%6d", id);
        // One record in seven is marked, so after the third record the number of a row no longer
        // equals the number of its record. Digits fetched by counting rows would then come from a
        // wrong record.
        records.push_back({id % 7 == 3, {number, std::string(20 - f.size(), ' ') + f}});
    }
    const auto path = tempDir() / "wide" / "W.DBF";
    writeRawDbf(path, 0x03, {{"ID", 'N', 6, 0}, {"F8", 'F', 20, 8}}, records);
    SQLConnection conn;
    connectTo(conn, path);
    std::string scratch;
    {
        SQLSelect s("SELECT ID, F8 FROM W WHERE ID > 0", conn);
        ASSERT_EQ(s.numResultColumns(), 2) << s.status().description();
        size_t rows = 0, early = 0, peak = 0;
        for (; !s.eof(); s.skip()) {
            const int id = static_cast<int>(s.getData(1).asNumber());
            const sql::FieldText f = s.getField(2, false, scratch);
            // The loop stops at the first wrong row, which keeps one fault from being reported
            // tens of thousands of times.
            if (f.text != digits(id)) {
                ADD_FAILURE() << "ID " << id << ": " << f.text;
                break;
            }
            // The first measurement waits for row 1000, so that what the select allocates once, at
            // its start, is not taken for growth. From there the highest figure counts, so memory
            // given back before the end is noticed as well.
            if (++rows == 1000) early = heapBytes();
            if (rows > 1000) peak = std::max(peak, heapBytes());
        }
        EXPECT_EQ(rows, visible);
        EXPECT_LT(peak - early, size_t{1} << 20) << "bytes held for " << rows - 1000 << " rows";
    }
    // backwards through the records, a field twice, and values no row holds
    SQLSelect back("SELECT ID, F8, F8 AS AGAIN, F8 + 0 AS SUM FROM W ORDER BY ID DESC", conn);
    ASSERT_EQ(back.numResultColumns(), 4) << back.status().description();
    for (int n = 0; n < 3000 && !back.eof(); ++n, back.skip()) {
        const int id = static_cast<int>(back.getData(1).asNumber());
        // Three strings, one for each column, let the texts of a row stand side by side until they
        // are compared.
        std::string first, again, sum;
        const sql::FieldText a = back.getField(2, false, first);
        const sql::FieldText b = back.getField(3, false, again);
        const sql::FieldText c = back.getField(4, false, sum);
        ASSERT_EQ(a.text, digits(id));
        ASSERT_EQ(b.text, digits(id));
        EXPECT_FALSE(a.computed);
        // A calculated value says so and gives an empty text, rather than borrowing the stored
        // digits of the field it was made from.
        EXPECT_TRUE(c.computed);
        EXPECT_EQ(c.text, "");
    }
}
