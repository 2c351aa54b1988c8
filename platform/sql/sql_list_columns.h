#pragma once
// The column catalogue of one table: the 18 columns of the ODBC column
// catalogue, of which 4 (name), 6 (type name), 7 (size) and 9 (decimals)
// carry the field descriptions of the file.

#include <string_view>

#include "platform/sql/sql_catalog_query.h"

namespace zorv {

class SQLConnection;

class SQLListColumns : public SQLCatalogQuery {
public:
    /// Reads the columns of `table` whose name matches `column` (empty for all).
    SQLListColumns(std::string_view catalog, std::string_view schema, std::string_view table,
                   std::string_view column, const SQLConnection& conn);
};

}  // namespace zorv
