#pragma once
// The two ways a connection reaches its data: the embedded engine over the
// file, or an ODBC driver.  The public SQL classes talk only to these.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"
#include "platform/sql/field_text.h"

namespace zorv::sql {

/// One result column: name (Windows-1252), one-letter type, length, decimals.
struct ResultColumn {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    /// false where no number layout is declared (expressions, workbook cells):
    /// numbers are then written in their shortest exact form.
    bool layoutDeclared = true;
};

/// A catalogue row in the column order of the ODBC catalogue functions.
using CatalogRow = std::vector<Value>;

/// The rows of one statement, read forward one at a time.
class ResultSet {
public:
    virtual ~ResultSet() = default;
    const std::vector<ResultColumn>& columns() const { return columns_; }
    /// Moves to the next row (the first one on the first call); false at the
    /// end or on a failure, which then fills `error`.
    virtual bool fetch(std::string& error) = 0;
    /// Value of column i (0-based) of the current row.
    virtual Value value(int i) const = 0;
    /// Text of column i as UTF-8, as the file holds it; "" for NULL.
    virtual std::string utf8(int i) const = 0;
    /// Column i (0-based) of the current row once, with a text in UTF-8 or
    /// else in Windows-1252; a converted text is kept in `scratch`.
    virtual FieldText field(int i, bool utf8, std::string& scratch) const;
    /// Plans row(): the columns (0-based, a column may repeat) it reads, in order.
    virtual void planRow(std::span<const int> columns) {
        planned_.assign(columns.begin(), columns.end());
    }
    /// The planned columns of the current row at once, as field() gives
    /// each, into `out`; a converted text is kept in the scratch of its entry
    /// (`scratch` has one per planned column).
    virtual void row(bool utf8, FieldText* out, std::string* scratch);
    /// Whether the rows come straight from the file rather than through a query engine.
    virtual bool streamsFromSource() const { return false; }
    /// Values read so far that could not be read whole and came empty
    /// (Windows-1252), each once, at most a few; `count` gets the number of all of them.
    virtual std::vector<std::string> warnings(size_t& count) const {
        count = 0;
        return {};
    }

protected:
    std::vector<ResultColumn> columns_;
    std::vector<int> planned_;
};

class Route {
public:
    virtual ~Route() = default;
    /// Rows of the table catalogue: TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS.
    virtual bool tables(std::vector<CatalogRow>& rows, std::string& error) = 0;
    /// Rows of the column catalogue of one table (the 18 ODBC columns).
    virtual bool columns(std::string_view table, std::vector<CatalogRow>& rows,
                         std::string& error) = 0;
    /// Runs a statement (Windows-1252 text); null with `error` set when it cannot run.
    virtual std::unique_ptr<ResultSet> execute(std::string_view sql, std::string& error) = 0;
};

}  // namespace zorv::sql
