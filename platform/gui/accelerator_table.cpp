/*
 * Keeps shortcut-key tables in one process-wide map and hands out plain numbers as their handles.
 * Creating a table copies the caller's entries and a lookup returns a copy, so neither shares
 * memory with the map.
 */
#include "platform/gui/accelerator_table.h"

#include <map>

namespace zorv {
namespace {

struct Tables {
    std::map<HACCEL, std::vector<ACCEL>> live;
    HACCEL next = 1;
};

Tables& tables() {
    static Tables t;
    return t;
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (count <= 0 || !entries) return 0;
    Tables& t = tables();
    // Handles count up from 1, so 0 stays free for "no table" and a destroyed handle is not given
    // out again.
    const HACCEL h = t.next++;
    t.live.emplace(h, std::vector<ACCEL>(entries, entries + count));
    return h;
}

bool DestroyAcceleratorTable(HACCEL table) {
    return tables().live.erase(table) > 0;
}

std::optional<std::vector<ACCEL>> acceleratorEntries(HACCEL table) {
    const auto& live = tables().live;
    const auto it = live.find(table);
    if (it == live.end()) return std::nullopt;
    return it->second;
}

int liveAcceleratorTables() {
    return static_cast<int>(tables().live.size());
}

}  // namespace zorv
