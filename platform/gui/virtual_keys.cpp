/*
 * Turns a virtual-key code into its Qt key in one stateless lookup: first the ranges that line up
 * numerically, then a switch for the rest.
 */
#include "platform/gui/virtual_keys.h"

#include <Qt>

namespace zorv {

int qtKeyOf(uint16_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;  // Qt uses the same codes
    // Both sides number the function keys consecutively, so the offset carries over: 0x74 - 0x70 =
    // 4 gives Qt::Key_F5.
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_DELETE:
            return Qt::Key_Delete;
        default:
            // Modifier codes such as VK_SHIFT end here too; WindowCommands::setAccelerator skips
            // an entry whose key is 0.
            return 0;
    }
}

}  // namespace zorv
