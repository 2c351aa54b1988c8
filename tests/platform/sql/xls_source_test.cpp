// Excel workbooks through the four SQL classes.  The workbooks are written
// by python3-xlwt at test time.

#include "platform/sql/xls_source.h"

#include <cstdlib>

#include "platform/runtime/cp1252.h"
#include "platform/sql/sql_list_columns.h"
#include "platform/sql/sql_list_tables.h"
#include "platform/sql/xls_stream.h"
#include "sql_test_support.h"
#include "support/zorv_test.h"

using namespace zorv;
using namespace zorv::test;

namespace {

// Three sheets: Staff (accents, integers, doubles, dates, empty cells, a
// blank and a repeated heading), Prices (for a join) and an empty sheet.
const char* workbookScript = R"PY(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
date = xlwt.easyxf(num_format_str='YYYY-MM-DD')
st = wb.add_sheet('Staff')
for c, h in enumerate(['Name', 'Age', 'Salary', 'Hired', 'Note', '', 'Age', 'Item']):
    st.write(0, c, h)
rows = [
    ['José Müller', 42, 3500.5, datetime.date(2020, 1, 15), 'Ça va', 'x', 1, 'pen'],
    ['Zoë Ångström', 37, 4200.25, datetime.date(2019, 6, 30), None, 'y', 2, 'ink'],
    ['Bob', 29, 2800.0, None, '€ sign', None, 3, 'pen'],
    ['Ødegaard Łukasz', None, 3100.75, datetime.date(2021, 12, 1), 'Łódź', 'z', 4, 'cup'],
]
for r, row in enumerate(rows, 1):
    for c, v in enumerate(row):
        if v is None: continue
        if isinstance(v, datetime.date): st.write(r, c, v, date)
        else: st.write(r, c, v)
pr = wb.add_sheet('Prices')
pr.write(0, 0, 'Item'); pr.write(0, 1, 'Price'); pr.write(0, 2, 'Say "x"); DROP TABLE y; --')
for r, (i, p) in enumerate([('pen', 1.5), ('ink', 7), ('cup', 3.25)], 1):
    pr.write(r, 0, i); pr.write(r, 1, p); pr.write(r, 2, 'q')
wb.add_sheet('Empty')
wb.save(sys.argv[1])
)PY";

// Writes the script to a temp directory and runs it, passing the output path as its first
// argument. The workbook name contains a space, so both paths are single-quoted for the shell. A
// non-zero exit status gives an empty string instead of a path, so callers must check the result
// before connecting.
std::string writeWorkbook() {
    const auto dir = tempDir();
    writeFile(dir / "make.py", workbookScript);
    const std::string file = (dir / "Staff List.xls").string();
    // The Debian interpreter, which has the xlwt package.
    const std::string cmd = "/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + file + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return file;
}

const char* excelDriver = "Driver=Microsoft Excel Driver (*.xls)";

}  // namespace

// Each test gets a newly written workbook and its own open connection, so no test depends on the
// state another one left.
class XlsSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = writeWorkbook();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can
        // take an open connection for granted.
        ASSERT_FALSE(file.empty()) << "python3-xlwt could not write the workbook";
        ASSERT_TRUE(conn.DriverConnect(nullptr, 3,
                                       std::string(excelDriver) + ";Dbq=" + file + ";Uid=;Pwd="))
            << conn.status().description();
    }
    std::string file;
    SQLConnection conn;
};

TEST_F(XlsSourceTest, SheetsAreTablesWithADollarSign) {
    SQLListTables tables("", "", "", "Table", conn);
    // The names come back in workbook order, not sorted, and the sheet without cells is listed
    // too.
    EXPECT_EQ(catalogColumn(tables, 3), (std::vector<std::string>{"Staff$", "Prices$", "Empty$"}));
}

TEST_F(XlsSourceTest, FirstRowNamesTheColumnsAndBlankOrRepeatedNamesBecomeFn) {
    SQLListColumns cols("", "", "Staff$", "", conn);
    const auto e = catalogEntries(cols);
    ASSERT_EQ(e.size(), 8u);
    // The number in a replacement name is the column's position counted from 1: the blank heading
    // is sixth, so F6, and the second "Age" is seventh, so F7. The first "Age" keeps its name.
    const std::vector<std::string> names = {"Name", "Age", "Salary", "Hired",
                                            "Note", "F6",  "F7",     "Item"};
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(e[i].name, names[i]);
    EXPECT_EQ(e[0].typeName, "VARCHAR");
    EXPECT_EQ(e[0].size.asInteger(), 255);
    // One row has no age, and the empty cell does not change the type. 42, 37 and 29 are whole
    // numbers, hence no decimals.
    EXPECT_EQ(e[1].typeName, "NUMBER");
    EXPECT_EQ(e[1].decimals.asInteger(), 0);
    EXPECT_EQ(e[2].decimals.asInteger(), 2);  // 3500.5 and 4200.25
    // A workbook stores a date as a plain number with a date format on the cell, so this type
    // cannot come from the stored value alone.
    EXPECT_EQ(e[3].typeName, "DATETIME");
}

TEST_F(XlsSourceTest, SelectOnASheetReturnsTypedValuesAccentsAndNulls) {
    // The sheet is named in lower case on purpose: it must still match "Staff$", while tableName()
    // returns the spelling used in the query.
    SQLSelect s("SELECT * FROM [staff$] ORDER BY Name", conn);
    ASSERT_EQ(s.numResultColumns(), 8) << s.status().description();
    EXPECT_EQ(s.tableName(), "[staff$]");
    const auto& st = s.structure();
    EXPECT_EQ(st[0].type, 'C');
    EXPECT_EQ(st[1].type, 'N');
    EXPECT_EQ(st[3].type, 'D');
    ASSERT_FALSE(s.eof());
    // getData() counts columns from 1, whereas structure() above is indexed from 0.
    EXPECT_EQ(s.getData(1).asString(), "Bob");
    EXPECT_TRUE(s.getData(4).isNil());  // empty date cell
    // 0x80 is the euro sign in Windows-1252.
    EXPECT_EQ(s.getData(5).asString(), "\x80 sign");
    s.skip();
    EXPECT_EQ(s.getData(1).asString(), "Jos\xE9 M\xFCller");
    EXPECT_EQ(s.getDataUtf8(1), "Jos\xC3\xA9 M\xC3\xBCller");
    EXPECT_EQ(s.getData(2), Value(42));
    EXPECT_DOUBLE_EQ(s.getData(3).asNumber(), 3500.5);
    EXPECT_EQ(s.getData(4), Value(Date::fromYmd(2020, 1, 15)));
    // The literal is split because a hex escape takes in every hex digit that follows it; unsplit,
    // the "a" of "a va" would become part of the escape. The same goes for the "d" after 0xD8
    // below.
    EXPECT_EQ(s.getData(5).asString(),
              "\xC7"
              "a va");
    s.skip();  // texts sort by their UTF-8 bytes: Z before the accented capitals
    EXPECT_EQ(s.getData(1).asString(), "Zo\xEB \xC5ngstr\xF6m");
    EXPECT_TRUE(s.getData(5).isNil());
    s.skip();
    // Characters outside Windows-1252 are "?" in the text value but whole in UTF-8.
    EXPECT_EQ(s.getData(1).asString(),
              "\xD8"
              "degaard ?ukasz");
    EXPECT_EQ(s.getDataUtf8(1),
              "\xC3\x98"
              "degaard \xC5\x81ukasz");
    EXPECT_TRUE(s.getData(2).isNil());
    // The cursor is on the fourth and last row, so this skip fails. The heading row is not part of
    // the row count.
    EXPECT_FALSE(s.skip());
    EXPECT_EQ(s.rowCount(), 4u);
}

TEST_F(XlsSourceTest, WhereOrderByAndAJoinBetweenSheets) {
    // Salary > 3000 drops Bob at 2800. The other three match on Item: Zoë has ink at 7, Łukasz cup
    // at 3.25 and José pen at 1.5, which is also the expected descending order.
    SQLSelect s(
        "SELECT s.Name, p.Price FROM [Staff$] s JOIN [Prices$] p ON p.Item = s.Item "
        "WHERE s.Salary > 3000 ORDER BY p.Price DESC, s.Name",
        conn);
    ASSERT_EQ(s.numResultColumns(), 2) << s.status().description();
    const auto rows = allRows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].asString(), "Zo\xEB \xC5ngstr\xF6m");
    EXPECT_EQ(rows[0][1], Value(7));
    EXPECT_EQ(rows[1][1], Value(3.25));
    EXPECT_EQ(rows[2][1], Value(1.5));
}

// The heading holds a double quote, a bracket and a semicolon, which would end a quoted name early
// if it went into SQL text unescaped. The three rows read at the end show that the table is still
// there.
TEST_F(XlsSourceTest, ColumnNamesWithQuotesStayNames) {
    SQLListColumns cols("", "", "Prices$", "", conn);
    const auto e = catalogEntries(cols);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2].name, "Say \"x\"); DROP TABLE y; --");
    SQLSelect s("SELECT [Say \"x\"); DROP TABLE y; --] FROM [Prices$]", conn);
    ASSERT_EQ(s.numResultColumns(), 1) << s.status().description();
    EXPECT_EQ(allRows(s).size(), 3u);
}

// A sheet without cells still opens as a table with one column and no rows. An unknown sheet gives
// -1 columns, and the error text names it.
TEST_F(XlsSourceTest, EmptySheetAndMissingSheet) {
    SQLSelect empty("SELECT * FROM [Empty$]", conn);
    EXPECT_EQ(empty.numResultColumns(), 1) << empty.status().description();
    EXPECT_TRUE(empty.eof());
    SQLSelect missing("SELECT * FROM [sheet1$]", conn);
    EXPECT_EQ(missing.numResultColumns(), -1);
    EXPECT_NE(missing.status().description().find("sheet1$"), std::string::npos);
}

// The queries cover empty cells, an awkward heading, a sheet without cells, and a column list in a
// different order from the sheet with the table name in backticks.
TEST_F(XlsSourceTest, PlainSelectsStreamedFromTheFileMatchTheEngine) {
    for (const char* plain :
         {"SELECT * FROM [Staff$]", "SELECT * FROM [Prices$]", "SELECT * FROM [Empty$]",
          "SELECT [Say \"x\"); DROP TABLE y; --], Item FROM `Prices$`"})
        expectPlainScanMatchesEngine(conn, plain);
}

TEST(XlsSource, AFileThatIsNoWorkbookIsRefused) {
    const auto dir = tempDir();
    writeFile(dir / "text.xls", "Name;Age\r\nBob;29\r\n");
    std::string garbage(4096, '\xFF');
    // Only the first eight bytes are valid, so a check of the signature alone would accept this
    // file; the open has to fail on what follows.
    garbage.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");  // a compound-file mark over nothing
    writeFile(dir / "cfb.xls", garbage);
    for (const char* name : {"text.xls", "cfb.xls", "missing.xls"}) {
        SCOPED_TRACE(name);
        // A new connection for each file ensures that the error text checked below was not left by
        // the previous one.
        SQLConnection conn;
        EXPECT_FALSE(conn.DriverConnect(
            nullptr, 3, std::string(excelDriver) + ";Dbq=" + (dir / name).string()));
        EXPECT_FALSE(conn.status().description().empty());
    }
}

// The library name is set outside any connection, so it stays in force until set again. The checks
// in between are EXPECT, not ASSERT, because a fatal one would return early and leave the absent
// name in place for later tests.
TEST(XlsSource, WithoutTheCompoundFileLibraryTheOpenFailsWithTheLoadersReason) {
    const std::string file = writeWorkbook();
    ASSERT_FALSE(file.empty()) << "python3-xlwt could not write the workbook";
    const std::string connect = std::string(excelDriver) + ";Dbq=" + file;
    sql::setWorkbookLibraryForTesting("libzorv-absent.so.0");
    SQLConnection conn;
    EXPECT_FALSE(conn.DriverConnect(nullptr, 3, connect));
    const std::string why = conn.status().description();
    EXPECT_NE(why.find("libzorv-absent.so.0"), std::string::npos) << why;
    EXPECT_NE(why.find(file), std::string::npos) << why;

    sql::setWorkbookLibraryForTesting("");
    SQLConnection again;
    // The same connect string now succeeds, so the earlier failure came from the library name and
    // not from the workbook.
    EXPECT_TRUE(again.DriverConnect(nullptr, 3, connect)) << again.status().description();
}
