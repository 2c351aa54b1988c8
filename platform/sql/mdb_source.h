#pragma once
// The tables of an Access database (.MDB) read through libmdb.

#include <string>

#include "platform/sql/data_source.h"

namespace zorv::sql {

class MdbSource : public DataSource {
public:
    /// Reads the catalogue of the database at `path` (UTF-8); `error` is set
    /// when it cannot be opened as an Access database.
    MdbSource(const std::string& path, std::string& error);
    ~MdbSource() override;
    std::unique_ptr<SourceCursor> open(size_t index, std::string& error) override;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace zorv::sql
