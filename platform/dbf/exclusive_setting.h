#pragma once
// The process-wide exclusive-open setting: TRUE opens tables opened without
// a mode exclusively, FALSE (the start value) shared.

namespace zorv {

bool SetExclusive();
/// Sets the setting and returns the previous one.
bool SetExclusive(bool exclusive);

}  // namespace zorv
