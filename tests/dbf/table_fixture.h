#pragma once
// Small tables made in the test's own folder.

#include <filesystem>
#include <string>
#include <vector>

#include "lib/dbf/db_server.h"
#include "tests/support/zorv_test.h"

namespace zorv::test {

/// Creates `name` in the temp folder with these fields and rows, and gives its path.
inline std::string makeTable(const std::string& name, const std::vector<DbfField>& fields,
                             const std::vector<Array>& rows = {}) {
    const std::string path = (tempDir() / name).string();
    EXPECT_TRUE(DbfTable::create(test::osPath(path), fields).ok()) << path;
    DbfTable t;
    EXPECT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive).ok());
    for (const auto& row : rows) {
        EXPECT_TRUE(t.append().ok());
        for (size_t i = 0; i < row.size(); ++i)
            EXPECT_TRUE(t.fieldPut(static_cast<int>(i) + 1, row[i]).ok());
    }
    EXPECT_TRUE(t.close().ok());
    return path;
}

}  // namespace zorv::test
