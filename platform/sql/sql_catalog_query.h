#pragma once
// A catalogue result (tables or columns of a connection) walked row by row,
// columns numbered from 1 in the order of the ODBC catalogue functions.

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/value.h"
#include "platform/sql/sql_route.h"
#include "platform/sql/sql_status.h"

namespace zorv {

class SQLConnection;

class SQLCatalogQuery {
public:
    virtual ~SQLCatalogQuery() = default;

    /// Number of columns of the catalogue; -1 when it could not be read.
    int numResultColumns() const { return status_.failed() ? -1 : columns_; }
    const SQLStatus& status() const { return status_; }
    /// Moves to the first row.
    void goTop() { row_ = 0; }
    /// TRUE past the last row.
    bool eof() const { return row_ >= rows_.size(); }
    /// Column n (1-based) of the current row; NIL past the end or out of range.
    Value getData(int n) const;
    /// Moves `n` rows forward; FALSE when that passes the end.
    bool skip(int n = 1);
    /// Number of rows of the catalogue.
    size_t rowCount() const { return rows_.size(); }
    /// Forgets the rows.
    void close();

protected:
    explicit SQLCatalogQuery(int columns) : columns_(columns) {}
    /// Reads the rows through `read` on the connection's route; the rows
    /// `keep` accepts become the result, a failure the status.
    void load(
        const SQLConnection& conn,
        const std::function<bool(sql::Route&, std::vector<sql::CatalogRow>&, std::string&)>& read,
        const std::function<bool(const sql::CatalogRow&)>& keep);
    std::vector<std::vector<Value>> rows_;
    SQLStatus status_;

private:
    int columns_;
    size_t row_ = 0;
};

}  // namespace zorv
