#pragma once
// The program folder (the folder of the running executable) and the folder
// that takes the files the system keeps there.

#include <optional>
#include <string>

namespace zorv {

/// The program folder without trailing "/", or "" when it cannot be found.
std::string LeesExeDir();

/// Where program-folder files (error report, program log) go: the program
/// folder when it takes new files, else $XDG_STATE_HOME/zorv (created when
/// needed); "" when neither can be used.  No trailing "/".
std::string programFilesDir();

/// Makes LeesExeDir start from this folder instead of the executable's (tests only).
void setProgramDirForTests(std::optional<std::string> dir);

}  // namespace zorv
