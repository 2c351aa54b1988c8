// Reading the first table and keyword of a statement.

#include "platform/sql/statement_text.h"

#include <gtest/gtest.h>

using namespace zorv::sql;

// Brackets and quotes stay in the returned name, and an unclosed bracket runs to the end of the
// text. The word FROM counts only as a keyword: inside a literal, inside [from] or at the start of
// FROMAGE it is passed over. A subquery or nothing after FROM gives an empty name.
TEST(StatementText, FirstTableNameAsWritten) {
    struct Case {
        const char* sql;
        const char* table;
    };
    const Case cases[] = {
        {"SELECT * FROM [sheet1$]", "[sheet1$]"},
        {"select * from Orders where x = 1", "Orders"},
        {"SELECT a FROM [Order Details] d JOIN Orders o ON o.id = d.id", "[Order Details]"},
        {"SELECT 'FROM x' AS t, [from] FROM \"My Table\"", "\"My Table\""},
        {"SELECT * FROM sheet1$ WHERE 1", "sheet1$"},
        {"SELECT * FROM (SELECT 1)", ""},
        {"SELECT 1", ""},
        {"SELECT * FROM", ""},
        {"SELECT * FROM [unclosed", "[unclosed"},
        {"SELECT FROMAGE FROM Kaas", "Kaas"},
    };
    for (const auto& c : cases) EXPECT_EQ(firstTableName(c.sql), c.table) << c.sql;
}

// The keyword comes back in capitals, whatever its case in the statement. Blanks, line ends and an
// opening parenthesis before it are skipped.
TEST(StatementText, FirstKeyword) {
    EXPECT_EQ(firstKeyword("  select * from x"), "SELECT");
    EXPECT_EQ(firstKeyword("(SELECT 1)"), "SELECT");
    EXPECT_EQ(firstKeyword("\r\ndelete from x"), "DELETE");
    EXPECT_EQ(firstKeyword(""), "");
}

// Plain means `*` or a list of bare names, then one table and at most a closing semicolon. A
// doubled delimiter stays inside its name, so "t""x" is one table; an alias, a qualified name or a
// second statement makes it false.
TEST(StatementText, PlainSelectIsOnlyColumnsOfOneTable) {
    const struct {
        const char* sql;
        bool plain;
    } cases[] = {
        {"SELECT * FROM t", true},
        {"\tselect a,b , [c d] FROM \"t\"\"x\";", true},
        {"SELECT `a``b` FROM [sheet1$]", true},
        {"SELECT a FROM t x", false},
        {"SELECT a, FROM t", false},
        {"SELECT [a FROM t", false},
        {"SELECTa FROM t", false},
        {"SELECT *, a FROM t", false},
        {"SELECT a.b FROM t", false},
        {"SELECT 1a FROM t", false},
        {"SELECT * FROM t; DELETE FROM t", false},
        {"SELECT * FROM", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isPlainSelect(c.sql), c.plain) << c.sql;
}

// Unlike firstTableName, which names the first table of a join, this gives a name only if no other
// table takes part, even in a subquery of the WHERE. An alias does no harm.
TEST(StatementText, TheSoleTableOfAStatement) {
    struct Case {
        const char* sql;
        const char* table;
    } cases[] = {
        {"SELECT * FROM Orders", "Orders"},
        {"select a, b from [Order Details] where a > 1 order by b", "[Order Details]"},
        {"SELECT * FROM [sheet1$]", "[sheet1$]"},
        {"SELECT * FROM Orders o WHERE o.ID = 1", "Orders"},
        {"SELECT * FROM Orders AS o, Customers c", ""},
        {"SELECT * FROM Orders, Customers", ""},
        {"SELECT * FROM Orders o LEFT JOIN Customers c ON c.ID = o.CID", ""},
        {"SELECT * FROM (SELECT * FROM Orders)", ""},
        {"SELECT ID FROM A UNION SELECT ID FROM B", ""},
        {"SELECT * FROM A WHERE ID IN (SELECT ID FROM B)", ""},
        {"SELECT 1 + 1", ""},
        {"SELECT 'FROM x, y' AS t FROM Orders", "Orders"},
    };
    for (const auto& c : cases) EXPECT_EQ(soleTableName(c.sql), c.table) << c.sql;
}

// A column goes at the end of the outer select list, before its FROM; a
// statement whose rows an added column would change gets none.
TEST(StatementText, ColumnAddedBeforeTheOuterFrom) {
    // The text ", R " goes directly before the outer FROM and the rest stays as written: "SELECT *
    // " + ", R " + "FROM T". After a line comment that place is on the next line, so the new
    // column is not commented out.
    const struct {
        const char* sql;
        const char* added;  // "" for none
    } cases[] = {
        {"SELECT * FROM T", "SELECT * , R FROM T"},
        {"select a, b from t where a in (select a from u) order by 1",
         "select a, b , R from t where a in (select a from u) order by 1"},
        {"SELECT 'x FROM y' AS [from], \"FROM\" FROM T",
         "SELECT 'x FROM y' AS [from], \"FROM\" , R FROM T"},
        {"SELECT a -- FROM here\nFROM T", "SELECT a -- FROM here\n, R FROM T"},
        {"SELECT a /* FROM ( */ FROM T", "SELECT a /* FROM ( */ , R FROM T"},
        {"SELECT (SELECT MAX(a) FROM U) AS m, a FROM T GROUP BY a",
         "SELECT (SELECT MAX(a) FROM U) AS m, a , R FROM T GROUP BY a"},
        {"SELECT DISTINCT a FROM T", ""},
        {"select distinct a from t", ""},
        {"SELECT a FROM T UNION SELECT b FROM U", ""},
        {"SELECT a FROM T EXCEPT SELECT b FROM U", ""},
        {"SELECT a FROM T INTERSECT SELECT b FROM U", ""},
        {"WITH x AS (SELECT a FROM T) SELECT a FROM x", ""},
        {"VALUES (1)", ""},
        {"SELECT 1", ""},
        {"(SELECT a FROM T)", ""},
        {"SELECT a FROM 'unclosed", "SELECT a , R FROM 'unclosed"},
        {"", ""},
    };
    // The column text is passed as it should appear; an empty result tells the caller that no
    // column was added.
    for (const auto& c : cases) EXPECT_EQ(withColumnAdded(c.sql, "R"), c.added) << c.sql;
}
