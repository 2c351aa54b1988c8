#pragma once
// The numbers of the mail export files EMLnnnnn.TXT.

namespace zorv {

/// The highest export file number (99999 unless set).  Returns the number
/// it replaces; tests lower it instead of filling a folder with 99,999 files.
int setLastExportNumber(int number);

}  // namespace zorv
