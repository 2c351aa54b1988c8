// Virtual-key codes and their Qt keys.

#include "platform/gui/virtual_keys.h"

#include <gtest/gtest.h>

#include <Qt>

namespace zorv {
namespace {

TEST(VirtualKeys, MapToTheirQtKeys) {
    const struct {
        uint16_t vk;
        int qt;
    } cases[] = {
        {Asc('A'), Qt::Key_A},
        {Asc('Z'), Qt::Key_Z},
        {Asc('0'), Qt::Key_0},
        {Asc('9'), Qt::Key_9},
        {KEYF1, Qt::Key_F1},
        {KEYF5, Qt::Key_F5},
        {KEYF12, Qt::Key_F12},
        {KEYPAGEUP, Qt::Key_PageUp},
        {KEYPAGEDOWN, Qt::Key_PageDown},
        {VK_RETURN, Qt::Key_Return},
        {VK_ESCAPE, Qt::Key_Escape},
        {VK_DELETE, Qt::Key_Delete},
        {VK_HOME, Qt::Key_Home},
        {VK_DOWN, Qt::Key_Down},
        {VK_TAB, Qt::Key_Tab},
        // Lower-case letters are other keys (the numeric pad), unknown here.
        {Asc('a'), 0},
        {0x07, 0},
        {0x7C, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(qtKeyOf(c.vk), c.qt) << c.vk;
}

}  // namespace
}  // namespace zorv
