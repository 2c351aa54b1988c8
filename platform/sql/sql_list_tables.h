#pragma once
// The table catalogue of a connection: TABLE_CAT, TABLE_SCHEM, TABLE_NAME,
// TABLE_TYPE, REMARKS per table.

#include <string_view>

#include "platform/sql/sql_catalog_query.h"

namespace zorv {

class SQLConnection;

class SQLListTables : public SQLCatalogQuery {
public:
    /// Reads the tables whose name matches `table` (empty for all; "%" and "_"
    /// as wildcards) and whose type is one of `types` ("Table", "'TABLE','VIEW'",
    /// empty for all types).  Files have no catalogues or schemas: those two are ignored.
    SQLListTables(std::string_view catalog, std::string_view schema, std::string_view table,
                  std::string_view types, const SQLConnection& conn);
};

}  // namespace zorv
