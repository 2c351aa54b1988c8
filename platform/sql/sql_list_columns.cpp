#include "platform/sql/sql_list_columns.h"

#include "platform/sql/catalog_match.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_route.h"

namespace zorv {

SQLListColumns::SQLListColumns(std::string_view, std::string_view, std::string_view table, std::string_view column,
                               const SQLConnection& conn)
    : SQLCatalogQuery(18)
{
    const auto route = conn.route();
    if (!route) {
        status_.fail("Not connected.");
        return;
    }
    std::vector<sql::CatalogRow> rows;
    std::string error;
    if (!route->columns(table, rows, error)) {
        status_.fail(error);
        return;
    }
    for (auto& row : rows)
        if (row.size() >= 4 && sql::matchesPattern(row[3].asString(), column)) rows_.push_back(std::move(row));
}

}  // namespace zorv
