#pragma once
// The workbook stream inside the compound file of an Excel workbook (.XLS).

#include <string>

#include "platform/runtime/os_path.h"

namespace zorv::sql {

/// Why no workbook can be read on this system (the compound-file library is
/// missing), or empty.
std::string workbookReaderProblem();

/// For tests: workbooks are read from now on through the compound-file
/// library `soname`; empty for the system's.
void setWorkbookLibraryForTesting(const std::string& soname);

/// Reads the stream "Workbook" (BIFF8) or "Book" (BIFF5) of the compound file
/// at `path` (UTF-8) into `stream`; false with the reason in `error`.
bool readWorkbookStream(const OsPath& path, std::string& stream, std::string& error);

}  // namespace zorv::sql
