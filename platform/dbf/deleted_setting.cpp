/*
 * Keeps one process-wide atomic flag, off at start.
 */
#include "platform/dbf/deleted_setting.h"

#include <atomic>

namespace zorv {

namespace {
std::atomic<bool> hideDeleted{false};
}

bool SetDeleted() {
    return hideDeleted.load();
}

// Returns the value it replaced, so a caller can restore it later.
bool SetDeleted(bool hide) {
    return hideDeleted.exchange(hide);
}

void resetDeletedSetting() {
    hideDeleted.store(false);
}

}  // namespace zorv
