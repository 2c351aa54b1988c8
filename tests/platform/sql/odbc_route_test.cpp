// The ODBC route: the mdbtools driver registered under the Access driver
// name in a private odbcinst.ini, and sent there by the settings.

#include "platform/sql/odbc_route.h"

#include <cstdlib>
#include <filesystem>

#include "platform/settings/settings.h"
#include "platform/sql/sql_list_columns.h"
#include "platform/sql/sql_list_tables.h"
#include "sql_test_support.h"
#include "support/zorv_test.h"

using namespace zorv;
using namespace zorv::test;

namespace {

// Reads one Access database over the embedded route and over ODBC and expects the same tables,
// columns and rows from both. The switch is made by files and environment variables written during
// the test: the ODBC manager learns where the driver library is, and the settings name the driver
// whose connections go to ODBC. The driver name below must be the same in both places and in the
// connection string. Without the mdbtools library the tests are skipped.
const char* accessDriver = "Microsoft Access Driver (*.mdb)";

// Gives the library's path in the first of these folders that holds it, or an empty string, on
// which the tests skip.
std::string mdbtoolsDriver() {
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        const auto p = std::filesystem::path(dir) / "libmdbodbc.so";
        if (std::filesystem::exists(p)) return p.string();
    }
    return {};
}

// Registers the driver privately and routes the Access driver name to ODBC.
void routeAccessToOdbc(const std::string& driverLibrary) {
    const auto dir = tempDir() / "odbc";
    writeFile(dir / "odbcinst.ini", std::string("[") + accessDriver +
                                        "]\nDescription=mdbtools\nDriver=" + driverLibrary + "\n");
    writeFile(dir / "odbc.ini", "");
    // unixODBC takes ODBCSYSINI as the folder of odbcinst.ini but ODBCINI as the path of a single
    // file, hence the two forms. Both must be set before the first ODBC connection.
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
    writeFile(Settings::configDir() + "/zorv.ini",
              std::string("[SQL]\nOdbcDrivers=") + accessDriver + "\n");
    // Without the reload, settings already read would stay in force and later connections would
    // still take the embedded route. The change lasts beyond this call.
    Settings::instance().reload();
}

struct Catalogue {
    std::vector<std::string> tables;
    std::vector<std::vector<Value>> columns;  // name, data type, type name per column
    std::vector<std::vector<Value>> rows;
};

Catalogue readCustomers(const std::string& file) {
    Catalogue c;
    SQLConnection conn;
    EXPECT_TRUE(conn.DriverConnect(
        nullptr, 3, std::string("Driver=") + accessDriver + ";Dbq=" + file + ";Uid=;Pwd="))
        << conn.status().description();
    SQLListTables tables("", "", "", "Table", conn);
    c.tables = catalogColumn(tables, 3);
    SQLListColumns cols("", "", "Customers", "", conn);
    for (cols.goTop(); !cols.eof(); cols.skip())
        c.columns.push_back({cols.getData(4), cols.getData(5), cols.getData(6)});
    SQLSelect s("SELECT * FROM Customers", conn);  // the driver knows no ORDER BY: file order
    EXPECT_EQ(s.numResultColumns(), 11) << s.status().description();
    c.rows = allRows(s);
    return c;
}

}  // namespace

TEST(OdbcRoute, SameCatalogueAndRowsAsTheEmbeddedRoute) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
    const std::string driver = mdbtoolsDriver();
    if (driver.empty())
        GTEST_SKIP() << "SKIPPED: the mdbtools ODBC driver (odbc-mdbtools) is not installed";
    const Catalogue embedded = readCustomers(file);
    // The embedded read has to come before this line, since the same connection string leads to
    // ODBC afterwards.
    routeAccessToOdbc(driver);
    const Catalogue odbc = readCustomers(file);
    // Without a fixed row count, two empty results would pass as equal.
    ASSERT_EQ(embedded.rows.size(), 91u);
    EXPECT_EQ(odbc.tables,
              embedded.tables);  // the driver's system tables and queries are filtered out
    EXPECT_EQ(odbc.columns, embedded.columns);
    EXPECT_EQ(odbc.rows, embedded.rows);
}

TEST(OdbcRoute, SelectStructureAndFailures) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
    const std::string driver = mdbtoolsDriver();
    if (driver.empty())
        GTEST_SKIP() << "SKIPPED: the mdbtools ODBC driver (odbc-mdbtools) is not installed";
    routeAccessToOdbc(driver);
    SQLConnection conn;
    ASSERT_TRUE(
        conn.DriverConnect(nullptr, 3, std::string("Driver=") + accessDriver + ";Dbq=" + file))
        << conn.status().description();
    SQLSelect s("SELECT OrderID, OrderDate, ShipRegion FROM Orders WHERE OrderID = 10331", conn);
    ASSERT_EQ(s.numResultColumns(), 3) << s.status().description();
    EXPECT_EQ(s.structure()[0].type, 'N');
    EXPECT_EQ(s.structure()[1].type, 'D');
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.getData(1), Value(10331));
    EXPECT_EQ(s.getData(2), Value(Date::fromYmd(1994, 11, 16)));
    EXPECT_TRUE(s.getData(3).isNil());

    SQLSelect write("DELETE FROM Orders", conn);
    EXPECT_EQ(write.numResultColumns(), -1);
    // This is the embedded route's message too, so a write is refused in the same words whichever
    // way is taken.
    EXPECT_EQ(write.status().description(), "Only statements that read data can run.");

    SQLConnection missing;
    EXPECT_FALSE(missing.DriverConnect(
        nullptr, 3, std::string("Driver=") + accessDriver + ";Dbq=/nonexistent/x.mdb"));
    // Only the presence of a message is checked, not its words.
    EXPECT_FALSE(missing.status().description().empty());
}
