/*
 * Builds input files in a directory the test chooses and loads expected exports for comparison. A
 * general writer creates each DBF table, reopens it and appends row by row; the workbook comes
 * from a Python script written beside it and run as a child process. The writers return an empty
 * string when a step they check fails, so callers test the path before using it.
 */
#include "viewer_fixtures.h"

#include <cstdlib>

#include "platform/dbf/dbf_table.h"
#include "support/zorv_test.h"

namespace zorv::test {

std::string writeDbf(const std::filesystem::path& path, const std::vector<DbfField>& fields,
                     const std::vector<std::vector<Value>>& rows) {
    std::filesystem::create_directories(path.parent_path());
    if (!DbfTable::create(test::osPath(path.string()), fields)) return {};
    DbfTable t;
    if (!t.open(test::osPath(path.string()), DbfTable::OpenMode::Exclusive)) return {};
    for (const auto& row : rows) {
        if (!t.append()) return {};
        // Fields count from 1 and row values from 0, so row[0] goes to field 1.
        for (size_t i = 0; i < row.size(); ++i)
            if (!t.fieldPut(static_cast<int>(i) + 1, row[i])) return {};
    }
    if (!t.close()) return {};
    return path.string();
}

std::string writePeopleDbf(const std::filesystem::path& dir) {
    return writeDbf(
        dir / "PEOPLE.DBF", {{"ID", 'N', 5, 0}, {"NAME", 'C', 10, 0}},
        {{Value(7), Value("Smith")}, {Value(12), Value("Jones")}, {Value(345), Value("Brown")}});
}

std::string writeBudgetXls(const std::filesystem::path& dir) {
    const std::filesystem::path script = dir / "make_xls.py";
    const std::string file = (dir / "Budget.xls").string();
    writeFile(script, R"(import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
b = wb.add_sheet('Budget')
for r, row in enumerate([['Item', 'Amount'], ['Rent', 1200], ['Food', 350.5]]):
    for c, v in enumerate(row):
        b.write(r, c, v)
s = wb.add_sheet('Staff')
for r, v in enumerate(['Name', 'Ann', 'Bob']):
    s.write(r, 0, v)
wb.save(sys.argv[1])
)");
    // With stderr discarded, a missing xlwt shows only as a non-zero exit status.
    const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + file + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    return file;
}

std::string expectedExport(const std::string& name, const std::string& dataFile) {
    std::string text =
        readFile(std::filesystem::path(ZORV_SOURCE_DIR) / "tests/viewer/expected" / name);
    // The search resumes after the inserted path, so a marker inside dataFile cannot be replaced
    // again.
    for (size_t p = text.find("@DATAFILE@"); p != std::string::npos; p = text.find("@DATAFILE@", p))
        text.replace(p, 10, dataFile), p += dataFile.size();
    return text;
}

}  // namespace zorv::test
