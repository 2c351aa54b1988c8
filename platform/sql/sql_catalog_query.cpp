/*
 * Copies the accepted rows of a catalogue into memory and walks them with a cursor; a cursor equal
 * to the row count means the end. Once load() has filled the rows, moving and reading need no
 * connection.
 */
#include "platform/sql/sql_catalog_query.h"

#include "platform/sql/sql_connection.h"

namespace zorv {

void SQLCatalogQuery::load(
    const SQLConnection& conn,
    const std::function<bool(sql::Route&, std::vector<sql::CatalogRow>&, std::string&)>& read,
    const std::function<bool(const sql::CatalogRow&)>& keep) {
    const auto route = conn.route();
    if (!route) {
        status_.fail("Not connected.");
        return;
    }
    std::vector<sql::CatalogRow> rows;
    std::string error;
    if (!read(*route, rows, error)) {
        status_.fail(error);
        return;
    }
    for (auto& row : rows)
        if (keep(row)) rows_.push_back(std::move(row));
}

Value SQLCatalogQuery::getData(int n) const {
    if (eof() || n < 1 || static_cast<size_t>(n) > rows_[row_].size()) return Value();
    return rows_[row_][n - 1];
}

bool SQLCatalogQuery::skip(int n) {
    // `row_` is unsigned, so a step back past the start is caught first: from row 2, skip(-5)
    // lands on row 0.
    if (n < 0 && static_cast<size_t>(-n) > row_)
        row_ = 0;
    else
        row_ = std::min(rows_.size(), row_ + n);
    return !eof();
}

void SQLCatalogQuery::close() {
    rows_.clear();
    row_ = 0;
}

}  // namespace zorv
