#pragma once
// Accelerator tables: lists of shortcut keys, each sending a command id,
// created and destroyed through handles as the platform's message loop
// expects them.

#include <cstdint>
#include <optional>
#include <vector>

namespace zorv {

/// One shortcut key of a table.
struct ACCEL {
    uint8_t fVirt = 0;  ///< FVIRTKEY with FSHIFT, FCONTROL, FALT added
    uint16_t key = 0;   ///< a virtual-key code when FVIRTKEY is set
    uint32_t cmd = 0;   ///< the command id the key sends (menu ids are 32 bits wide)
    friend bool operator==(const ACCEL&, const ACCEL&) = default;
};

enum AccelFlag : uint8_t { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

/// A table's handle; 0 is no table.
using HACCEL = uintptr_t;

/// A new table holding the first `count` entries; 0 (no table) when count is not positive.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
/// Destroys a table; false when the handle holds no live table.
bool DestroyAcceleratorTable(HACCEL table);
/// The entries of a live table; nothing when the handle holds none.
std::optional<std::vector<ACCEL>> acceleratorEntries(HACCEL table);
/// The number of tables created and not yet destroyed.
int liveAcceleratorTables();

}  // namespace zorv
