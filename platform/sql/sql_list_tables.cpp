#include "platform/sql/sql_list_tables.h"

#include "platform/sql/catalog_match.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_route.h"

namespace zorv {

SQLListTables::SQLListTables(std::string_view, std::string_view, std::string_view table, std::string_view types,
                             const SQLConnection& conn)
    : SQLCatalogQuery(5)
{
    const auto route = conn.route();
    if (!route) {
        status_.fail("Not connected.");
        return;
    }
    std::vector<sql::CatalogRow> rows;
    std::string error;
    if (!route->tables(rows, error)) {
        status_.fail(error);
        return;
    }
    // Some drivers ignore the type filter: it is applied here for every route.
    for (auto& row : rows)
        if (row.size() >= 4 && sql::typeListed(row[3].asString(), types) &&
            sql::matchesPattern(row[2].asString(), table))
            rows_.push_back(std::move(row));
}

}  // namespace zorv
