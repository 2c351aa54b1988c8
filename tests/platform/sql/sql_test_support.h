#pragma once
// Shared steps of the SQL class tests: connecting and reading whole results.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/value.h"
#include "platform/sql/sql_catalog_query.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_select.h"

namespace zorv {

/// Values in failure messages: type code and contents.
inline void PrintTo(const Value& v, std::ostream* os) {
    *os << v.typeCode() << ':';
    if (v.isString())
        *os << '"' << v.asString() << '"';
    else if (v.isDate())
        *os << v.asDate().year() << '-' << v.asDate().month() << '-' << v.asDate().day();
    else if (v.isLogic())
        *os << (v.asLogic() ? "T" : "F");
    else if (v.isNumber())
        *os << v.asNumber();
}

}  // namespace zorv

namespace zorv::test {

/// Every row of a select, each value as getData gives it.
inline std::vector<std::vector<Value>> allRows(SQLSelect& s) {
    std::vector<std::vector<Value>> rows;
    for (; !s.eof(); s.skip()) {
        std::vector<Value> row;
        for (int i = 1; i <= s.numResultColumns(); ++i) row.push_back(s.getData(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

/// A plain `SELECT ... FROM table` (streamed from the file) gives the same
/// structure, values, UTF-8 texts, row count and status as the same
/// statement made to run through the query engine by a WHERE that keeps every row.
/// Field i of the current row read once (getField) agrees with its value
/// and its UTF-8 text, in both encodings.
inline void expectFieldMatchesValue(const SQLSelect& s, int i) {
    const Value v = s.getData(i);
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
        std::string scratch = "left over";
        const sql::FieldText f = s.getField(i, utf8, scratch);
        using Kind = sql::FieldText::Kind;
        switch (v.type()) {
            case Value::Type::String: {
                ASSERT_EQ(f.kind, Kind::Text);
                const std::string text(f.text);  // before the field is read again
                EXPECT_EQ(text, utf8 ? s.getDataUtf8(i) : v.asString());
            } break;
            case Value::Type::Integer:
            case Value::Type::Float:
                ASSERT_EQ(f.kind, Kind::Number);
                EXPECT_EQ(f.number, v.asNumber());
                break;
            case Value::Type::Logic:
                ASSERT_EQ(f.kind, Kind::Logic);
                EXPECT_EQ(f.logic, v.asLogic());
                break;
            case Value::Type::Date:
                EXPECT_EQ(f.kind, v.asDate().isNull() ? Kind::Nil : Kind::Date);
                EXPECT_EQ(f.date, v.asDate());
                break;
            default:
                EXPECT_EQ(f.kind, Kind::Nil);
                break;
        }
    }
}

/// The current row read at once (getRow) gives what reading each field once
/// (getField) gives, in both encodings, for every column and then every
/// column again in reverse order (a field asked twice); the row's texts stay
/// valid while the fields are read one by one.
inline void expectRowMatchesFields(SQLSelect& s) {
    const int n = s.numResultColumns();
    std::vector<int> fields;
    for (int i = 1; i <= n; ++i) fields.push_back(i);
    for (int i = n; i >= 1; --i) fields.push_back(i);
    ASSERT_TRUE(s.planRow(fields));
    using Kind = sql::FieldText::Kind;
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "row in UTF-8" : "row in Windows-1252");
        std::vector<sql::FieldText> row(fields.size());
        std::vector<std::string> scratch(fields.size(), "left over");
        ASSERT_TRUE(s.getRow(utf8, row.data(), scratch.data()));
        std::vector<sql::FieldText> one;
        std::vector<std::string> oneTexts;
        for (const int f : fields) {
            std::string own;
            one.push_back(s.getField(f, utf8, own));
            oneTexts.emplace_back(one.back().text);
        }
        for (size_t k = 0; k < fields.size(); ++k) {
            SCOPED_TRACE("field " + std::to_string(fields[k]));
            const sql::FieldText &r = row[k], &o = one[k];
            ASSERT_EQ(r.kind, o.kind);
            switch (o.kind) {
                case Kind::Text:
                    EXPECT_EQ(std::string(r.text), oneTexts[k]);
                    break;
                case Kind::Number: {
                    const double a = r.numberValue(), b = o.numberValue();
                    EXPECT_EQ(a, b);
                    EXPECT_EQ(std::signbit(a), std::signbit(b));
                    EXPECT_EQ(r.layoutKept, o.layoutKept);
                    EXPECT_EQ(std::string(r.text), oneTexts[k]);
                } break;
                case Kind::Logic:
                    EXPECT_EQ(r.logic, o.logic);
                    break;
                case Kind::Date:
                    EXPECT_EQ(r.ymd, o.ymd);
                    EXPECT_EQ(r.dateValue(), o.date);
                    break;
                default:
                    break;
            }
        }
    }
}

inline void expectPlainScanMatchesEngine(const SQLConnection& conn, const std::string& plain) {
    SCOPED_TRACE(plain);
    SQLSelect direct(plain, conn), engine(plain + " WHERE 1", conn);
    ASSERT_EQ(direct.numResultColumns(), engine.numResultColumns());
    EXPECT_EQ(direct.status().description(), engine.status().description());
    ASSERT_EQ(direct.structure().size(), engine.structure().size());
    for (size_t i = 0; i < direct.structure().size(); ++i) {
        const auto &a = direct.structure()[i], &b = engine.structure()[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.type, b.type) << a.name;
        EXPECT_EQ(a.length, b.length) << a.name;
        EXPECT_EQ(a.decimals, b.decimals) << a.name;
    }
    size_t rows = 0;
    for (; !direct.eof() && !engine.eof(); direct.skip(), engine.skip(), ++rows) {
        for (int i = 0; i <= direct.numResultColumns() + 1; ++i) {  // out of range too
            const Value a = direct.getData(i), b = engine.getData(i);
            EXPECT_EQ(a.typeCode(), b.typeCode()) << "row " << rows << " column " << i;
            EXPECT_EQ(a, b) << "row " << rows << " column " << i;
            EXPECT_EQ(direct.getDataUtf8(i), engine.getDataUtf8(i))
                << "row " << rows << " column " << i;
            SCOPED_TRACE("row " + std::to_string(rows) + " column " + std::to_string(i));
            expectFieldMatchesValue(direct, i);
            expectFieldMatchesValue(engine, i);
        }
        SCOPED_TRACE("row " + std::to_string(rows));
        expectRowMatchesFields(direct);
        expectRowMatchesFields(engine);
    }
    EXPECT_EQ(direct.eof(), engine.eof());
    EXPECT_EQ(direct.rowCount(), engine.rowCount());
    EXPECT_EQ(direct.status().failed(), engine.status().failed());
    EXPECT_EQ(direct.status().description(), engine.status().description());
}

/// Column n of every catalogue row, as text.
inline std::vector<std::string> catalogColumn(SQLCatalogQuery& q, int n) {
    std::vector<std::string> out;
    for (q.goTop(); !q.eof(); q.skip()) out.push_back(q.getData(n).asString());
    return out;
}

/// One column's catalogue entry: name (4), type name (6), size (7), decimals (9).
struct CatalogEntry {
    std::string name, typeName;
    Value size, decimals;
};

inline std::vector<CatalogEntry> catalogEntries(SQLCatalogQuery& q) {
    std::vector<CatalogEntry> out;
    for (q.goTop(); !q.eof(); q.skip())
        out.push_back(
            {q.getData(4).asString(), q.getData(6).asString(), q.getData(7), q.getData(9)});
    return out;
}

/// What one column's catalogue entry should say.
struct ExpectedEntry {
    const char* name;
    const char* typeName;
    int size;
    Value decimals;
};

inline void expectEntries(const std::vector<CatalogEntry>& entries,
                          const std::vector<ExpectedEntry>& expected) {
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].typeName, expected[i].typeName);
        EXPECT_EQ(entries[i].size, Value(expected[i].size));
        EXPECT_EQ(entries[i].decimals, expected[i].decimals);
    }
}

}  // namespace zorv::test
