#pragma once
// Helpers for developers of the family's programs: the developer-machine
// test, the library version and an empty entry point for test code.

namespace zorv {

/// TRUE on a developer's machine: the documents folder's path holds the
/// configured folder-name marker, and the configured marker folder and marker
/// file exist below it (settings [Developer] FolderNameMarker, MarkerFolder,
/// MarkerFile; FALSE when any is missing).
bool IsOntwikkelComputer();
/// The library's version.
int DllVersie_ALG();
/// Does nothing: an entry point for test code.
void AlgTestProg();

}  // namespace zorv
