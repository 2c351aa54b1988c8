// Which statements the embedded route streams straight from the file, and
// which run through SQLite.

#include "platform/sql/embedded_route.h"

#include "platform/dbf/dbf_table.h"
#include "platform/sql/dbf_source.h"
#include "support/zorv_test.h"

using namespace zorv;
using namespace zorv::sql;

// Runs a list of SELECT statements on a route over two dBASE tables made in a temporary folder and
// checks for each one whether its result streams from the table file or comes out of SQLite. The
// tables hold no records, since only the choice of way is tested. One statement that writes
// follows, and it must give no result and a fixed message.
TEST(EmbeddedRoute, OnlyPlainScansOfOneTableBypassTheEngine) {
    const auto dir = zorv::test::tempDir();
    ASSERT_TRUE(
        DbfTable::create(test::osPath(dir / "T.DBF"), {{"A", 'C', 2, 0}, {"B", 'N', 3, 0}}).ok());
    ASSERT_TRUE(DbfTable::create(test::osPath(dir / "U.DBF"), {{"A", 'C', 2, 0}}).ok());
    std::string error;
    auto source = std::make_unique<DbfSource>(test::osPath(dir), error);
    ASSERT_EQ(error, "");
    // The source goes into the engine and the engine into the route, so `source` must not be used
    // below.
    EmbeddedRoute route(std::make_unique<EmbeddedEngine>(std::move(source)));
    const struct {
        const char* sql;
        bool direct;
    } cases[] = {
        {"SELECT * FROM T", true},
        {"  select b, A, b FROM [T] ;; ", true},
        {"SELECT \"A\" FROM `t`", true},
        {"SELECT * FROM T WHERE B > 1", false},
        {"SELECT * FROM T ORDER BY A", false},
        {"SELECT DISTINCT A FROM T", false},
        {"SELECT A AS X FROM T", false},
        {"SELECT 'A' FROM T", false},
        {"SELECT \"nosuch\" FROM T", false},  // an unknown name in quotes is a text
        {"SELECT rowid FROM T", false},
        {"SELECT * FROM T, U", false},
        {"SELECT * FROM main.T", false},
        {"SELECT * FROM sqlite_master", false},
        {"SELECT * FROM T LIMIT 1", false},
        {"SELECT * FROM T -- note", false},
        {"SELECT A FROM T UNION SELECT A FROM U", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        error.clear();
        const auto result = route.execute(c.sql, error);
        // Both ways must give a result; the fatal check also keeps the next line from using an
        // empty one.
        ASSERT_TRUE(result) << error;
        EXPECT_EQ(result->streamsFromSource(), c.direct);
    }
    // Writes are refused before any choice of way.
    error.clear();
    EXPECT_FALSE(route.execute("DELETE FROM T", error));
    EXPECT_EQ(error, "Only statements that read data can run.");
}
