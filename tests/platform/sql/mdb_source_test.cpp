// Access databases through the four SQL classes, on the embedded route.

#include "platform/sql/mdb_source.h"

#include "platform/runtime/cp1252.h"
#include "platform/sql/sql_list_columns.h"
#include "platform/sql/sql_list_tables.h"
#include "sql_test_support.h"
#include "support/zorv_test.h"

using namespace zorv;
using namespace zorv::test;

namespace {

// Opens Access files through SQLConnection and compares what the table list, the column list and
// SELECT report with values known from two sample databases. Tests on intact files cover names,
// types, nulls, dates and joins. Others give bad statements, unusable files and cut copies, where
// the outcome is a column count of -1 or a refused connection, and the reason is looked up as a
// part of the status text. The driver name below starts the connection strings for Access files,
// and the fixture class opens one connection per test.
const char* accessDriver = "Driver=Microsoft Access Driver (*.mdb)";

// The file name comes as UTF-8 and goes into the connection string as ANSI bytes. A failed
// assertion leaves only this helper: in SetUp that keeps the test body from running, but a test
// that calls it directly goes on with an unconnected object.
void connectTo(SQLConnection& conn, const std::string& file) {
    ASSERT_TRUE(conn.DriverConnect(
        nullptr, 3, std::string(accessDriver) + ";Dbq=" + utf8ToAnsi(file) + ";Uid=;Pwd="))
        << conn.status().description();
}

}  // namespace

// The sample database nwind.mdb, connected on the embedded route.
class NwindTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
        connectTo(conn, file);
    }
    SQLConnection conn;
};

TEST_F(NwindTest, ListsOnlyTheTablesOfTheDatabase) {
    SQLListTables tables("", "", "", "Table", conn);
    ASSERT_EQ(tables.numResultColumns(), 5);
    const auto names = catalogColumn(tables, 3);
    const std::vector<std::string> expected = {"Order Details", "Orders",     "Products",
                                               "Shippers",      "Categories", "Customers",
                                               "Employees",     "Suppliers",  "Ums\xE4tze"};
    // Whole vectors are compared, so order counts too: the list is not alphabetical, and an extra
    // name fails as much as a missing one.
    EXPECT_EQ(names, expected);  // no MSys tables, no saved queries
    EXPECT_EQ(catalogColumn(tables, 4), std::vector<std::string>(expected.size(), "TABLE"));
    SQLListTables views("", "", "", "VIEW", conn);
    EXPECT_TRUE(views.eof());
}

TEST_F(NwindTest, ColumnCatalogueCarriesTypesSizesAndDecimals) {
    SQLListColumns cols("", "", "Order Details", "", conn);
    // Each entry gives name, type name, size and decimals; a currency column has 4 decimals
    // because Access stores it in ten-thousandths.
    expectEntries(catalogEntries(cols), {{"OrderID", "LONGINT", 11, 0},
                                         {"ProductID", "LONGINT", 11, 0},
                                         {"UnitPrice", "MONEY", 19, 4},
                                         {"Quantity", "INT", 6, 0},
                                         {"Discount", "FLOAT", 15, 6}});
    SQLListColumns customers("", "", "customers", "", conn);  // names are found ignoring case
    const auto c = catalogEntries(customers);
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].name, "CustomerID");
    EXPECT_EQ(c[0].typeName, "TEXT");
    EXPECT_EQ(c[0].size.asInteger(), 5);
    EXPECT_EQ(c[1].size.asInteger(), 40);
    SQLListColumns none("", "", "No Such Table", "", conn);
    EXPECT_TRUE(none.eof());
}

TEST_F(NwindTest, SelectWithWhereOrderByAndStructure) {
    SQLSelect s(
        "SELECT CustomerID, CompanyName, Region FROM Customers WHERE Country = 'Venezuela' "
        "ORDER BY CompanyName DESC",
        conn);
    ASSERT_EQ(s.numResultColumns(), 3) << s.status().description();
    EXPECT_EQ(s.tableName(), "Customers");
    ASSERT_EQ(s.structure().size(), 3u);
    EXPECT_EQ(s.structure()[0].name, "CustomerID");
    EXPECT_EQ(s.structure()[0].type, 'C');
    EXPECT_EQ(s.structure()[0].length, 5);
    const auto rows = allRows(s);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(s.rowCount(), 4u);
    EXPECT_EQ(rows[0][1].asString(), "LINO-Delicateses");
    EXPECT_EQ(rows[3][1].asString(), "GROSELLA-Restaurante");
    for (const auto& r : rows)
        EXPECT_TRUE(r[2].isString());  // every Venezuelan customer has a region
}

TEST_F(NwindTest, ValueTypesNullsAndAccents) {
    SQLSelect s(
        "SELECT OrderID, OrderDate, Freight, ShipRegion, ShipAddress FROM Orders WHERE OrderID = "
        "10330",
        conn);
    ASSERT_EQ(s.numResultColumns(), 5) << s.status().description();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.getData(1), Value(10330));
    EXPECT_EQ(s.getData(2), Value(Date::fromYmd(1994, 11, 16)));
    EXPECT_DOUBLE_EQ(s.getData(3).asNumber(), 12.75);
    EXPECT_EQ(s.getData(4).asString(), "Lara");
    EXPECT_EQ(s.getData(5).asString(), "Carrera 52 con Ave. Bol\xEDvar #65-98 Llano Largo");
    // The same column in two encodings: getData gives the accented i as the single byte ED,
    // getDataUtf8 as the pair C3 AD.
    EXPECT_EQ(s.getDataUtf8(5), "Carrera 52 con Ave. Bol\xC3\xADvar #65-98 Llano Largo");
    const auto& st = s.structure();
    EXPECT_EQ(st[1].type, 'D');
    EXPECT_EQ(st[2].type, 'N');
    // The currency column has four decimals even though 12.75 needs only two: the structure
    // describes the column, not the value in this row.
    EXPECT_EQ(st[2].decimals, 4);

    SQLSelect nulls("SELECT ShipRegion FROM Orders WHERE OrderID = 10331", conn);
    ASSERT_FALSE(nulls.eof());
    // A database null is Nil as a value but empty text when asked for as UTF-8, so only getData
    // tells it from an empty string.
    EXPECT_TRUE(nulls.getData(1).isNil());
    EXPECT_EQ(nulls.getDataUtf8(1), "");

    SQLSelect logic(
        "SELECT Discontinued FROM Products WHERE ProductID IN (1, 5) ORDER BY ProductID", conn);
    EXPECT_EQ(logic.structure()[0].type, 'L');
    // Yes/No columns come back as logical values, not as numbers; ORDER BY fixes which of the two
    // products comes first.
    EXPECT_EQ(allRows(logic), (std::vector<std::vector<Value>>{{Value(false)}, {Value(true)}}));

    SQLSelect single(
        "SELECT Discount FROM [Order Details] WHERE OrderID = 10260 AND ProductID = 41", conn);
    ASSERT_FALSE(single.eof());
    EXPECT_DOUBLE_EQ(single.getData(1).asNumber(), 0.25);
}

TEST_F(NwindTest, JoinAndBracketedNamesWithBlanks) {
    SQLSelect s(
        "SELECT o.OrderID, c.CompanyName, SUM(d.Quantity) AS Units FROM Orders o "
        "JOIN Customers c ON c.CustomerID = o.CustomerID "
        "JOIN [Order Details] d ON d.OrderID = o.OrderID "
        "WHERE o.OrderID IN (10248, 10249) GROUP BY o.OrderID, c.CompanyName ORDER BY o.OrderID",
        conn);
    ASSERT_EQ(s.numResultColumns(), 3) << s.status().description();
    EXPECT_EQ(s.tableName(), "Orders");
    const auto rows = allRows(s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], Value(10248));
    EXPECT_EQ(rows[0][1].asString(), "Vins et alcools Chevalier");
    EXPECT_EQ(rows[0][2], Value(27));       // 12 + 10 + 5
    EXPECT_EQ(rows[1][2], Value(49));       // 9 + 40
    EXPECT_EQ(s.structure()[2].type, 'N');  // an expression takes its type from its value

    SQLSelect all("SELECT * FROM [Order Details]", conn);
    // The name is reported with the brackets it has in the statement.
    EXPECT_EQ(all.tableName(), "[Order Details]");
    EXPECT_EQ(allRows(all).size(), 2155u);

    SQLSelect accent("SELECT COUNT(*) FROM [Ums\xE4tze]", conn);
    EXPECT_EQ(accent.numResultColumns(), 1) << accent.status().description();
}

TEST(MdbSource, DatesOutsideTheUsualRangeAndMemos) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/DateTestDatabase.mdb");
    SQLConnection conn;
    connectTo(conn, file);
    SQLListColumns cols("", "", "DateTest", "", conn);
    const auto entries = catalogEntries(cols);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[1].typeName, "DATETIME");
    EXPECT_EQ(entries[4].typeName, "MEMO");
    EXPECT_EQ(entries[5].size.asInteger(), 255);  // Access 2000 counts text sizes in characters
    SQLSelect s("SELECT IDCol, DateCol, LongTextCol FROM DateTest ORDER BY IDCol", conn);
    ASSERT_EQ(s.numResultColumns(), 3) << s.status().description();
    EXPECT_EQ(s.structure()[2].type, 'M');
    const auto rows = allRows(s);
    // The rows below are reached by index up to 5, so a shorter result must stop the test here.
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0][1], Value(Date::fromYmd(2021, 12, 2)));
    EXPECT_EQ(rows[1][2].asString(), "Year 9999");
    EXPECT_EQ(rows[1][1].asDate().year(), 9999);
    EXPECT_LT(rows[2][1].asDate().year(), 1900);
    EXPECT_LT(rows[3][1].asDate().year(), 1000);
    EXPECT_EQ(rows[5][2].asString(), "New line\r\nin field");
}

TEST_F(NwindTest, FailuresComeBackAsStatus) {
    struct Case {
        const char* sql;
        const char* inDescription;
    };
    const Case cases[] = {
        {"SELECT * FROM NoSuchTable", "no such table"},
        {"SELEKT * FROM Orders", "syntax error"},
        {"DELETE FROM Orders", "read"},
        {"DROP TABLE Orders", "read"},
        {"SELECT 1; DELETE FROM Orders", "one statement"},
        {"ATTACH DATABASE '/tmp/x.db' AS x", "read"},
        {"PRAGMA writable_schema = 1", "read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        SQLSelect s(c.sql, conn);
        // A failed statement is marked by -1, while the empty statement below gives 0 columns and
        // the SELECT without rows keeps its 14.
        EXPECT_EQ(s.numResultColumns(), -1);
        EXPECT_NE(s.status().description().find(c.inDescription), std::string::npos)
            << s.status().description();
        EXPECT_TRUE(s.eof());
    }
    SQLSelect empty("", conn);
    EXPECT_EQ(empty.numResultColumns(), 0);
    SQLSelect noRows("SELECT * FROM Orders WHERE 1 = 0", conn);
    EXPECT_EQ(noRows.numResultColumns(), 14);
    EXPECT_TRUE(noRows.eof());
    EXPECT_TRUE(noRows.getData(1).isNil());
}

TEST(MdbSource, ConnectFailures) {
    const auto dir = tempDir();
    writeFile(dir / "fake.mdb", "this is not an Access database, only text pretending to be one");
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. The 19 bytes are 4 leading ones and the 15 of the name, so the file starts like
    // an Access database and then stops, which is reported as damage, unlike the text file above.
    writeFile(dir / "short.mdb", std::string("\x00\x01\x00\x00Standard Jet DB\x00", 19));
    struct Case {
        std::string connect;
        const char* inDescription;
    };
    const Case cases[] = {
        {std::string(accessDriver) + ";Dbq=" + (dir / "missing.mdb").string(), "cannot be read"},
        {std::string(accessDriver) + ";Dbq=" + (dir / "fake.mdb").string(),
         "not an Access database"},
        {std::string(accessDriver) + ";Dbq=" + (dir / "short.mdb").string(), "damaged"},
        {std::string(accessDriver), "DBQ"},
        {"Driver=Some Other Driver;Dbq=x", "no default driver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connect);
        SQLConnection conn;
        EXPECT_FALSE(conn.DriverConnect(nullptr, 3, c.connect));
        EXPECT_FALSE(conn.connected());
        EXPECT_NE(conn.status().description().find(c.inDescription), std::string::npos)
            << conn.status().description();
        SQLSelect s("SELECT 1", conn);
        EXPECT_EQ(s.numResultColumns(), -1);
    }
}

// A file or folder that cannot be used is named in the status as it is on
// disk, whatever characters or bytes its name holds.
TEST(SQLConnection, AFailedConnectNamesTheFileAsItIs) {
    const auto dir = tempDir();
    // Only this file is created; the other three names in the table are missing on disk.
    writeFile(dir / "\xE4\xB8\x9A.mdb", "no Access database");
    struct Case {
        const char* driver;
        std::string name;  // as the file system spells it
    };
    const Case cases[] = {
        {accessDriver, "\xD0\xBA\xD0\xB8\xD1\x80.mdb"},  // missing
        {accessDriver, "\xE4\xB8\x9A.mdb"},              // no database
        {"Driver=Microsoft Excel Driver (*.xls)", "\xE6\x97\xA5\xE6\x9C\xAC.xls"},
        {"Driver=Microsoft dBASE Driver (*.dbf)", "caf\xE9"},  // not UTF-8
    };
    for (const auto& c : cases) {
        const std::string path = (dir / c.name).string();
        SCOPED_TRACE(path);
        SQLConnection conn;
        EXPECT_FALSE(
            conn.DriverConnect(nullptr, 3, std::string(c.driver) + ";Dbq=" + pathFromUtf8(path)));
        // The path went into the connection string through pathFromUtf8, so the status is turned
        // back with pathToUtf8 before the search. The two must undo each other even for the lone
        // byte E9, which is not valid UTF-8.
        const std::string shown = pathToUtf8(conn.status().description()).bytes();
        EXPECT_NE(shown.find(path), std::string::npos) << shown;
    }
}

TEST(SQLConnection, AnUnknownDriverIsNamedAsGiven) {
    SQLConnection conn;
    EXPECT_FALSE(conn.DriverConnect(nullptr, 3, "Driver=Dr\xEFver \xC9\xE9n;Dbq=x"));
    // The colon and blank in the searched text tie the name to its start, so a lost first
    // character would be noticed.
    EXPECT_NE(conn.status().description().find(": Dr\xEFver \xC9\xE9n"), std::string::npos)
        << conn.status().description();
}

TEST(MdbSource, PlainSelectsStreamedFromTheFileMatchTheEngine) {
    for (const char* fixture : {"mdb/nwind.mdb", "mdb/DateTestDatabase.mdb"}) {
        ZORV_REQUIRE_SHARED_FIXTURE(file, fixture);
        SQLConnection conn;
        connectTo(conn, file);
        SQLListTables tables("", "", "", "Table", conn);
        // The tables to compare are taken from the file's own list, and the brackets make a name
        // with blanks, such as Order Details, one name.
        for (const auto& name : catalogColumn(tables, 3))
            expectPlainScanMatchesEngine(conn, "SELECT * FROM [" + name + "]");
    }
}

TEST(MdbSource, TruncatedCopiesAreRefused) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
    const std::string whole = readFile(file);
    // With pages of 2048 bytes the first size is exactly 32 pages, and the second is 341 pages and
    // 1632 bytes, so one cut falls between pages and the other inside one.
    for (size_t size : {size_t(65536), size_t(700000)}) {
        SCOPED_TRACE(size);
        const auto copy = writeFile(tempDir() / "cut.mdb", whole.substr(0, size));
        SQLConnection conn;
        EXPECT_FALSE(
            conn.DriverConnect(nullptr, 3, std::string(accessDriver) + ";Dbq=" + copy.string()));
        EXPECT_NE(conn.status().description().find("damaged"), std::string::npos)
            << conn.status().description();
    }
    // Without its last pages the catalogue is whole, but a table's rows are not.
    const auto copy = writeFile(tempDir() / "cut.mdb", whole.substr(0, whole.size() - 700 * 2048));
    SQLConnection conn;
    // Connecting needs only the catalogue, so it succeeds although 1433600 bytes are gone from the
    // end.
    ASSERT_TRUE(
        conn.DriverConnect(nullptr, 3, std::string(accessDriver) + ";Dbq=" + copy.string()));
    std::vector<std::string> failures;
    SQLListTables tables("", "", "", "Table", conn);
    for (const auto& name : catalogColumn(tables, 3)) {
        SQLSelect s("SELECT * FROM [" + name + "]", conn);
        while (!s.eof()) s.skip();
        // The check comes after the loop because damage may be met only while rows are being read,
        // when the SELECT has already opened with its columns.
        if (s.numResultColumns() == -1) failures.push_back(s.status().description());
        expectPlainScanMatchesEngine(conn, "SELECT * FROM [" + name + "]");
    }
    // Which tables fail is left open, but at least one must, and the next line reads the first
    // message.
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures[0].find("damaged"), std::string::npos) << failures[0];
}

TEST_F(NwindTest, DisconnectEndsTheConnectionButNotARunningSelect) {
    SQLSelect s("SELECT ShipperID FROM Shippers ORDER BY ShipperID", conn);
    // The SELECT was opened before the connection ended and still delivers its 3 rows. A second
    // Disconnect returns false because nothing is connected any more, and a new table list fails
    // with -1.
    EXPECT_TRUE(conn.Disconnect());
    EXPECT_FALSE(conn.Disconnect());
    EXPECT_EQ(allRows(s).size(), 3u);
    SQLListTables t("", "", "", "Table", conn);
    EXPECT_EQ(t.numResultColumns(), -1);
}
