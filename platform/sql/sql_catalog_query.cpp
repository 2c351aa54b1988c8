#include "platform/sql/sql_catalog_query.h"

namespace zorv {

Value SQLCatalogQuery::getData(int n) const
{
    if (eof() || n < 1 || static_cast<size_t>(n) > rows_[row_].size()) return Value();
    return rows_[row_][n - 1];
}

bool SQLCatalogQuery::skip(int n)
{
    if (n < 0 && static_cast<size_t>(-n) > row_) row_ = 0;
    else row_ = std::min(rows_.size(), row_ + n);
    return !eof();
}

void SQLCatalogQuery::close()
{
    rows_.clear();
    row_ = 0;
}

}  // namespace zorv
