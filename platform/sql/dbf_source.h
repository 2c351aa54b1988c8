#pragma once
// The dBASE tables of a folder (.DBF files) read through the DBF table core;
// each file is a table named after the file without its extension.

#include <string>

#include "platform/sql/data_source.h"

namespace zorv::sql {

class DbfSource : public DataSource {
public:
    /// `place` (UTF-8) is a folder, or a .DBF file whose folder is meant; a
    /// file named this way must open, other unreadable files are left out.
    DbfSource(const std::string& place, std::string& error);
    std::unique_ptr<SourceCursor> open(size_t index, std::string& error) override;

private:
    std::vector<std::string> paths_;
};

}  // namespace zorv::sql
