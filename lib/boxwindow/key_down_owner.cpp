/*
 * Inverts qtKeyOf by trying codes 1 to 255, so the lowest matching code wins.
 */
#include "lib/boxwindow/key_down_owner.h"

#include "platform/gui/virtual_keys.h"

namespace zorv {

uint16_t virtualKeyOf(const QKeyEvent& event) {
    for (uint16_t vk = 1; vk < 256; ++vk)
        if (qtKeyOf(vk) == event.key()) return vk;
    return 0;
}

}  // namespace zorv
