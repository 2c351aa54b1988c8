/*
 * Setting the flag and fetching its previous value happen as one atomic step.
 */
#include "platform/dbf/exclusive_setting.h"

#include <atomic>

namespace zorv {

namespace {
std::atomic<bool> exclusiveOpen{false};
}

bool SetExclusive() {
    return exclusiveOpen.load();
}

bool SetExclusive(bool exclusive) {
    return exclusiveOpen.exchange(exclusive);
}

}  // namespace zorv
