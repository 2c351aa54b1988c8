#pragma once
// The desktop's colours by Windows system colour index (0 scroll bar,
// 5 window background, 8 window text, 15 button face, ...), taken from the
// application's palette.

#include <cstdint>

namespace zorv {

/// The colour as 0x00BBGGRR (red in the lowest byte); 0 for an unknown index.
uint32_t sysColor(int index);

}  // namespace zorv
