#pragma once
// The process-wide deleted-records setting: TRUE hides deleted records from
// navigation (GoTop, GoBottom, Skip); GoTo still reaches them.

namespace zorv {

/// The current setting (FALSE at start: deleted records are visible).
bool SetDeleted();
/// Sets the setting and returns the previous one.
bool SetDeleted(bool hide);
/// Back to the start value; for tests.
void resetDeletedSetting();

}  // namespace zorv
