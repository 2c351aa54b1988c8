#include "platform/sql/sql_list_tables.h"

#include "platform/sql/catalog_match.h"

namespace zorv {

SQLListTables::SQLListTables(std::string_view, std::string_view, std::string_view table,
                             std::string_view types, const SQLConnection& conn)
    : SQLCatalogQuery(5) {
    // Some drivers ignore the type filter: it is applied here for every route.
    load(
        conn, [](sql::Route& r, auto& rows, auto& error) { return r.tables(rows, error); },
        [&](const sql::CatalogRow& row) {
            return row.size() >= 4 && sql::typeListed(row[3].asString(), types) &&
                   sql::matchesPattern(row[2].asString(), table);
        });
}

}  // namespace zorv
