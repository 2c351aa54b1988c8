// Splitting connection strings, as the table viewer builds them.

#include "platform/sql/connect_string.h"

#include <gtest/gtest.h>

using namespace zorv::sql;

TEST(ConnectString, KeysAreFoundIgnoringCaseAndBracedValuesKeepSemicolons) {
    // A braced value ends at its first closing brace: {se;cr}et} gives se;cr, and the rest up to
    // the next semicolon is dropped.
    const ConnectString c(
        "Driver=Microsoft Access Driver (*.mdb);Dbq=C:\\Data\\Sales.mdb;Uid=;Pwd={se;cr}et}");
    EXPECT_EQ(c.value("DRIVER"), "Microsoft Access Driver (*.mdb)");
    EXPECT_EQ(c.value("dbq"), "C:\\Data\\Sales.mdb");
    // A key with nothing after the equals sign is present with an empty value, which differs from
    // an absent key.
    EXPECT_TRUE(c.contains("UID"));
    EXPECT_EQ(c.value("Uid"), "");
    EXPECT_EQ(c.value("Pwd"), "se;cr");
    EXPECT_FALSE(c.contains("DefaultDir"));
}

TEST(ConnectString, UpperKeysForDriversThatWantThem) {
    const ConnectString c("Driver=Microsoft Access Driver (*.mdb);Dbq=/data/a;b.mdb;Uid=me");
    // An unbraced value ends at the first semicolon, as ODBC reads it.
    EXPECT_EQ(c.value("Dbq"), "/data/a");
    // The leftover b.mdb has no equals sign and vanishes. Braces return around a value with a
    // semicolon, as in PWD={a;b}, so that the result splits the same way again.
    EXPECT_EQ(c.withUpperKeys(), "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=/data/a;UID=me");
    EXPECT_EQ(ConnectString("Driver=Microsoft dBASE Driver (*.dbf)").withUpperKeys(),
              "DRIVER={Microsoft dBASE Driver (*.dbf)}");
    EXPECT_EQ(ConnectString("").withUpperKeys(), "");
    EXPECT_EQ(ConnectString("Pwd={a;b}").withUpperKeys(), "PWD={a;b}");
}
