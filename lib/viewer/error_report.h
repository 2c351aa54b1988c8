#pragma once
// The program's error-report file: written by the top-level handler when the
// program ends on an uncaught exception or a fatal signal, and offered for
// mailing at the next start.

#include <string>

#include "zorv_alg_export.h"

namespace zorv {

/// The file's name, without a folder.
std::string errorReportFileName();
/// Where the file is kept: the program folder, or the state folder when the
/// program folder takes no files; the bare name when neither is known.
std::string errorReportPath();
/// Installs the handlers that append a report to the file on an uncaught
/// exception or a fatal signal (segmentation fault, abort, bus error,
/// floating-point error, illegal instruction).  Call once at start.
ZORV_ALG_EXPORT void installErrorReportHandler();
/// The report for mailing, in the library's text markup: the file's date and
/// text, then a listing of `exeDir` sorted by date ("ExeDir not found" when
/// `exeDir` is empty).
std::string errorReportText(const std::string& reportFile, const std::string& exeDir);
/// The path of the loaded library file.
std::string libraryFilePath();

}  // namespace zorv
