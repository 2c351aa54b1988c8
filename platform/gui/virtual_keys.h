#pragma once
// Virtual-key codes, as accelerator tables carry them, and their Qt keys.

#include <cstdint>

namespace zorv {

enum VirtualKey : uint16_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F12 = 0x7B,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
};

/// The key names of the GUI library.
inline constexpr uint16_t KEYF1 = VK_F1, KEYF2 = VK_F1 + 1, KEYF3 = VK_F1 + 2, KEYF4 = VK_F1 + 3,
                          KEYF5 = VK_F1 + 4, KEYF6 = VK_F1 + 5, KEYF7 = VK_F1 + 6,
                          KEYF8 = VK_F1 + 7, KEYF9 = VK_F1 + 8, KEYF10 = VK_F1 + 9,
                          KEYF11 = VK_F1 + 10, KEYF12 = VK_F12;
inline constexpr uint16_t KEYPAGEUP = VK_PRIOR, KEYPAGEDOWN = VK_NEXT;

/// The code of a character key: the upper-case letter or the digit itself.
constexpr uint16_t Asc(char c) {
    return static_cast<uint8_t>(c);
}

/// The Qt key of a virtual-key code; 0 when it has none.
int qtKeyOf(uint16_t vk);

}  // namespace zorv
