#pragma once
// The tables of an Access database (.MDB), read by the reader process
// zorv_mdb_reader (libmdb under limits): a damaged or hostile file can crash
// or exhaust only that process, never the program.

#include <string>

#include "platform/runtime/os_path.h"
#include "platform/sql/data_source.h"

namespace zorv::sql {

class MdbSource : public DataSource {
public:
    /// Reads the catalogue of the database at `path`; `error` is set
    /// when it cannot be opened as an Access database.
    MdbSource(const OsPath& path, std::string& error);
    ~MdbSource() override;
    std::unique_ptr<SourceCursor> open(size_t index, std::string& error) override;

    /// The reader program to start; "" (the default) is zorv_mdb_reader beside
    /// libZORV_ALG.so.  For tests.
    static void setReaderProgram(OsPath program);

private:
    OsPath path_;
};

}  // namespace zorv::sql
