#pragma once
// The select object of the SQL classes: runs one statement that reads data
// and walks its rows forward, one row in memory at a time.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"
#include "platform/sql/sql_route.h"
#include "platform/sql/sql_status.h"

namespace zorv {

class SQLConnection;

class SQLSelect {
public:
    /// Runs `statement` (Windows-1252) over the connection and moves to the first row.
    SQLSelect(std::string_view statement, const SQLConnection& conn);
    ~SQLSelect();
    SQLSelect(const SQLSelect&) = delete;
    SQLSelect& operator=(const SQLSelect&) = delete;

    /// Number of result columns: 0 when the statement selects nothing, -1
    /// when it failed (status() says why).
    int numResultColumns() const;
    const SQLStatus& status() const { return status_; }
    /// Per result column: name, one-letter type (C, N, D, L, M), length, decimals.
    const std::vector<sql::ResultColumn>& structure() const;
    /// The first table of the statement as written ("[sheet1$]"); "" when none.
    const std::string& tableName() const { return tableName_; }

    /// TRUE past the last row (or when nothing could be read).
    bool eof() const { return eof_; }
    /// Value of field n (1-based) of the current row: text (Windows-1252),
    /// number, logic, date, or NIL for NULL, past the end or out of range.
    Value getData(int n) const;
    /// Text of field n as the file's original UTF-8 (numbers, dates and
    /// logic as SQL text); "" for NULL.
    std::string getDataUtf8(int n) const;
    /// Field n (1-based) of the current row read once: a text as UTF-8 with
    /// `utf8`, else as Windows-1252; a number, logic or date as such; NIL for
    /// NULL, past the end or out of range.  A text lives in the row or in
    /// `scratch` until the next row or the next read with that scratch.
    sql::FieldText getField(int n, bool utf8, std::string& scratch) const;
    /// Plans getRow(): the fields (1-based, in any order, a field may repeat)
    /// it reads; FALSE, with no plan, for a field out of range.
    bool planRow(std::span<const int> fields);
    /// The planned fields of the current row at once, as getField() gives
    /// each, into `out`, with `scratch` holding one text per field; a number
    /// may come with its value pending (FieldText::numberValue()), a date
    /// with its `ymd` only.  Only the members of a field's kind are written
    /// (Text: text; Number: text, layoutKept, numberPending, computed, number; Logic:
    /// logic; Date: date, ymd), the others may keep earlier values.  FALSE,
    /// with nothing read, past the end or with no plan.
    bool getRow(bool utf8, sql::FieldText* out, std::string* scratch);
    /// Moves to the next row; FALSE at the end or when reading failed.
    bool skip();
    /// Values read so far that could not be read whole and came empty, each
    /// once, at most a few; `count` gets the number of all of them.
    std::vector<std::string> warnings(size_t& count) const;
    /// Rows read so far, the current one included; all rows once at the end.
    size_t rowCount() const { return rows_; }
    /// Ends the statement.
    void close();

private:
    bool fetch();
    std::shared_ptr<sql::Route> route_;
    std::unique_ptr<sql::ResultSet> result_;
    SQLStatus status_;
    std::string tableName_;
    bool eof_ = true;
    size_t rows_ = 0;
    bool planned_ = false;
};

}  // namespace zorv
