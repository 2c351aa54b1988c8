#pragma once
// Appending texts to a log file among the program-folder files.

#include <string_view>

namespace zorv {

/// Appends the text (markup converted) to the file of that name in the
/// program-folder files; TRUE when it was appended.  On failure the file
/// keeps its old content.
bool SchrijfExeLog(std::string_view cFileNm, std::string_view cText);

}  // namespace zorv
