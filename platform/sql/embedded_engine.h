#pragma once
// SQLite in memory with one virtual table per table of a data source.  Only
// read-only statements can be prepared on it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/data_source.h"

struct sqlite3;

namespace zorv::sql {

class EmbeddedEngine {
public:
    /// Makes the tables of `source` known to a new in-memory database; check `error()`.
    explicit EmbeddedEngine(std::unique_ptr<DataSource> source);
    ~EmbeddedEngine();
    EmbeddedEngine(const EmbeddedEngine&) = delete;
    EmbeddedEngine& operator=(const EmbeddedEngine&) = delete;

    /// Why the engine could not be set up ("" when it was).
    const std::string& error() const { return error_; }
    sqlite3* db() const { return db_; }
    const DataSource& source() const { return *source_; }
    DataSource& source() { return *source_; }
    /// The field description behind a result column, found by its origin
    /// table and column; null when the column is an expression.
    const SourceField* originField(const char* table, const char* column) const;
    /// A new cursor before the first row of table `index` of the source.
    std::unique_ptr<SourceCursor> openTable(size_t index, std::string& error) const {
        return source_->open(index, error);
    }
    /// The index in source().tables() of the table SQLite knows by `name`; -1 when none.
    int tableIndex(const char* name) const;

private:
    std::unique_ptr<DataSource> source_;
    sqlite3* db_ = nullptr;
    std::vector<bool> reachable_;  // per table: created in SQLite
    std::string error_;
};

/// `name` as an SQL identifier in double quotes, inner quotes doubled.
std::string quoteIdentifier(std::string_view name);

}  // namespace zorv::sql
