// The SQL classes over a DBF table: a plain SELECT streamed from the table
// (the direct road) and the same SELECT run by the engine (a WHERE that
// keeps every row) give the same structure, values, texts and status.  A
// difference stops the run.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// A number as the standard conversion reads its text: whole when it is one.
bool standardNumber(std::string_view t, double& n) {
    const char* end = t.data() + t.size();
    int64_t whole = 0;
    if (auto r = std::from_chars(t.data(), end, whole); r.ec == std::errc() && r.ptr == end) {
        n = static_cast<double>(whole);
        return true;
    }
    return std::from_chars(t.data(), end, n).ec == std::errc();
}

// The field read once (getField) agrees with the value and the UTF-8 text;
// a number that comes with its stored digits is what those digits read as.
void checkField(const SQLSelect& s, int i, const char* road) {
    const Value v = s.getData(i);
    for (const bool utf8 : {false, true}) {
        std::string scratch;
        const sql::FieldText f = s.getField(i, utf8, scratch);
        bool ok = true;
        switch (v.type()) {
            case Value::Type::String: {
                const std::string text(f.text);
                ok = f.kind == sql::FieldText::Kind::Text &&
                     text == (utf8 ? s.getDataUtf8(i) : v.asString());
                break;
            }
            case Value::Type::Integer:
            case Value::Type::Float: {
                double stored = 0;
                ok = f.kind == sql::FieldText::Kind::Number &&
                     same(Value(f.number), Value(v.asNumber())) &&
                     (f.text.empty() || (standardNumber(f.text, stored) && stored == f.number));
                break;
            }
            case Value::Type::Logic:
                ok = f.kind == sql::FieldText::Kind::Logic && f.logic == v.asLogic();
                break;
            case Value::Type::Date:
                ok = f.date == v.asDate();
                break;
            default:
                ok = f.kind == sql::FieldText::Kind::Nil;
                break;
        }
        if (!ok)
            differ(std::string(road) + " field " + std::to_string(i) + (utf8 ? " in UTF-8" : ""));
    }
}

// The row read at once (getRow) gives what each field read once gives, for
// every column and every column again (a field asked twice).
void checkRow(SQLSelect& s, const char* road) {
    const int n = s.numResultColumns();
    std::vector<int> fields;
    for (int i = 1; i <= n; ++i) fields.push_back(i);
    for (int i = n; i >= 1; --i) fields.push_back(i);
    if (!s.planRow(fields)) differ(std::string(road) + " row plan");
    for (const bool utf8 : {false, true}) {
        std::vector<sql::FieldText> row(fields.size());
        std::vector<std::string> scratch(fields.size());
        if (!s.getRow(utf8, row.data(), scratch.data())) differ(std::string(road) + " row read");
        for (size_t k = 0; k < fields.size(); ++k) {
            std::string own;
            const sql::FieldText f = s.getField(fields[k], utf8, own);
            const sql::FieldText& r = row[k];
            bool ok = r.kind == f.kind;
            if (ok && f.kind == sql::FieldText::Kind::Text) ok = r.text == f.text;
            if (ok && f.kind == sql::FieldText::Kind::Number)
                ok = same(Value(r.numberValue()), Value(f.numberValue())) &&
                     r.layoutKept == f.layoutKept && r.text == f.text;
            if (ok && f.kind == sql::FieldText::Kind::Logic) ok = r.logic == f.logic;
            if (ok && f.kind == sql::FieldText::Kind::Date)
                ok = r.ymd == f.ymd && r.dateValue() == f.date;
            if (!ok)
                differ(std::string(road) + " row read of field " + std::to_string(fields[k]) +
                       (utf8 ? " in UTF-8" : ""));
        }
    }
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
    for (; !direct.eof() && !engine.eof() && rows < 2000; direct.skip(), engine.skip(), ++rows) {
        for (int i = 0; i <= direct.numResultColumns() + 1; ++i) {
            if (!same(direct.getData(i), engine.getData(i)))
                differ("value of row " + std::to_string(rows) + " column " + std::to_string(i));
            checkField(direct, i, "direct");
            checkField(engine, i, "engine");
            if (direct.getDataUtf8(i) != engine.getDataUtf8(i))
                differ("text of row " + std::to_string(rows) + " column " + std::to_string(i) +
                       ": '" + direct.getDataUtf8(i) + "' / '" + engine.getDataUtf8(i) + "'");
        }
        checkRow(direct, "direct");
        checkRow(engine, "engine");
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
