#pragma once
// Data files for the table viewer tests, written by the DBF table core and
// by python3-xlwt, and the expected export files.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/dbf_field.h"
#include "platform/runtime/value.h"

namespace zorv::test {

/// Writes a dBASE table with these fields and rows; the path, or "" on failure.
std::string writeDbf(const std::filesystem::path& path, const std::vector<DbfField>& fields,
                     const std::vector<std::vector<Value>>& rows);
/// The three-row table ID N 5,0 / NAME C 10 (7 Smith, 12 Jones, 345 Brown) as PEOPLE.DBF in `dir`.
std::string writePeopleDbf(const std::filesystem::path& dir);
/// A workbook with the sheets Budget (Item, Amount) and Staff (Name); "" when xlwt is missing.
std::string writeBudgetXls(const std::filesystem::path& dir);
/// An expected export file of the tests with "@DATAFILE@" replaced by `dataFile`.
std::string expectedExport(const std::string& name, const std::string& dataFile);

}  // namespace zorv::test
