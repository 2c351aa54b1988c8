#pragma once
// The process-wide counter of command ids that menus and accelerators draw from.

#include <cstdint>

namespace zorv {

/// The next command id: 1 for the first call in a process, one more for every call.
uint32_t GetNextMenuID();

/// Sets the counter back to its start (tests only).
void resetMenuIdsForTests();

}  // namespace zorv
