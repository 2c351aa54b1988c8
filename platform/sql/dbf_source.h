#pragma once
// The dBASE tables of a folder (.DBF files) read through the DBF table core;
// each file is a table named after the file without its extension.  Deleted
// records are left out; a repeated field name gets a suffix (NAME_2).

#include <string>

#include "platform/dbf/dbf_field.h"
#include "platform/runtime/os_path.h"
#include "platform/sql/data_source.h"

namespace zorv::sql {

class DbfSource : public DataSource {
public:
    /// `place` is a folder, or a .DBF file whose folder is meant; a
    /// file named this way must open, other unreadable files are left out.
    DbfSource(const OsPath& place, std::string& error);
    /// A cursor over table `index`; fails when the file's fields are no longer those listed.
    std::unique_ptr<SourceCursor> open(size_t index, std::string& error) override;

private:
    std::vector<OsPath> paths_;
    std::vector<std::vector<DbfField>> layouts_;  // per table: the fields as listed
};

}  // namespace zorv::sql
