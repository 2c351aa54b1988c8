#pragma once
// The process-wide stack of working folders: save with ".", change to a
// folder (saving the old one), return with "<".

#include <string>
#include <string_view>

namespace zorv {

/// "." saves the working folder (returns FALSE); "<" returns to the last saved
/// folder; any other text saves the working folder and changes to that folder.
/// TRUE only when the working folder was changed.
bool DirChangeStatic(std::string_view cDir);

/// Folders now saved (tests).
size_t dirStackDepth();
/// Empties the stack (tests only).
void resetDirStackForTests();

}  // namespace zorv
