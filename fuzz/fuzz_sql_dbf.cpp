// The SQL classes over a DBF table: a plain SELECT streamed from the table
// (the direct road) and the same SELECT run by the engine (a WHERE that
// keeps every row) give the same structure, values, texts and status.  A
// difference stops the run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/runtime/value.h"
#include "platform/sql/sql_catalog_query.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_list_tables.h"
#include "platform/sql/sql_select.h"

using namespace zorv;

namespace {

[[noreturn]] void differ(const std::string& what) {
    std::fprintf(stderr, "direct and engine roads differ: %s\n", what.c_str());
    std::abort();
}

// Values compare as the tests compare them, with NaN equal to NaN so that a
// NaN on both roads is not taken for a difference.
bool same(const Value& a, const Value& b) {
    if (a.typeCode() != b.typeCode()) return false;
    if (a.isNumber() && b.isNumber() && a.asNumber() != a.asNumber() &&
        b.asNumber() != b.asNumber())
        return true;
    return a == b;
}

void compare(const SQLConnection& conn, const std::string& plain) {
    SQLSelect direct(plain, conn), engine(plain + " WHERE 1", conn);
    if (direct.numResultColumns() != engine.numResultColumns()) differ("column count of " + plain);
    if (direct.status().description() != engine.status().description())
        differ("status " + direct.status().description() + " / " + engine.status().description());
    if (direct.structure().size() != engine.structure().size()) differ("structure");
    for (size_t i = 0; i < direct.structure().size(); ++i) {
        const auto &a = direct.structure()[i], &b = engine.structure()[i];
        if (a.name != b.name || a.type != b.type || a.length != b.length ||
            a.decimals != b.decimals)
            differ("structure of column " + a.name);
    }
    size_t rows = 0;
    for (; !direct.eof() && !engine.eof() && rows < 2000; direct.skip(), engine.skip(), ++rows)
        for (int i = 0; i <= direct.numResultColumns() + 1; ++i) {
            if (!same(direct.getData(i), engine.getData(i)))
                differ("value of row " + std::to_string(rows) + " column " + std::to_string(i));
            if (direct.getDataUtf8(i) != engine.getDataUtf8(i))
                differ("text of row " + std::to_string(rows) + " column " + std::to_string(i) +
                       ": '" + direct.getDataUtf8(i) + "' / '" + engine.getDataUtf8(i) + "'");
        }
    if (rows < 2000 && direct.eof() != engine.eof()) differ("row count");
    if (direct.status().description() != engine.status().description())
        differ("final status " + direct.status().description() + " / " +
               engine.status().description());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view table, memo;
    fuzz::splitTableAndMemo(data, size, table, memo);
    const auto path = fuzz::writeTable(table, memo);
    SQLConnection conn;
    if (!conn.DriverConnect(
            nullptr, 3, "Driver=Microsoft dBASE Driver (*.dbf);Dbq=" + path.parent_path().string()))
        return 0;
    SQLListTables tables("", "", "", "Table", conn);
    for (tables.goTop(); !tables.eof(); tables.skip())
        compare(conn, "SELECT * FROM [" + tables.getData(3).asString() + "]");
    return 0;
}
