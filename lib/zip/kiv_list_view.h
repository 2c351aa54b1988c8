#pragma once
// Full-row selection in list views.

#include <cstdint>

namespace zorv {

class ListView;

/// Turns full-row selection on or off; returns the former extended style
/// (bit 0x20 set when whole rows were selected).
uint16_t KivLWSelectEntireRow(ListView& listView, bool on);

}  // namespace zorv
