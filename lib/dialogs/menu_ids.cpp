/*
 * Hands out ids by pre-incrementing one function-local static, without any locking.
 */
#include "lib/dialogs/menu_ids.h"

namespace zorv {
namespace {

uint32_t& counter() {
    static uint32_t n = 0;
    return n;
}

}  // namespace

uint32_t GetNextMenuID() {
    return ++counter();
}

void resetMenuIdsForTests() {
    counter() = 0;
}

}  // namespace zorv
