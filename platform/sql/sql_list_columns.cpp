/*
 * Fetches the column catalogue of one table through the route and keeps the rows whose fourth
 * value, the column name, matches the pattern; shorter rows are dropped.
 */
#include "platform/sql/sql_list_columns.h"

#include "platform/sql/catalog_match.h"

namespace zorv {

SQLListColumns::SQLListColumns(std::string_view, std::string_view, std::string_view table,
                               std::string_view column, const SQLConnection& conn)
    : SQLCatalogQuery(18) {
    load(
        conn, [&](sql::Route& r, auto& rows, auto& error) { return r.columns(table, rows, error); },
        [&](const sql::CatalogRow& row) {
            return row.size() >= 4 && sql::matchesPattern(row[3].asString(), column);
        });
}

}  // namespace zorv
