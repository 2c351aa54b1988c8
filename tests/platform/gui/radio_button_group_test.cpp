// Radio button groups keep to their own buttons.

#include "platform/gui/radio_button_group.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/gui/radio_button.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(RadioButtonGroup, TwoGroupsInOneWindowKeepToTheirButtons) {
    QWidget parent;
    RadioButtonGroup files(&parent), mode(&parent);
    RadioButton s(&parent), a(&parent), n(&parent), f(&parent), u(&parent);
    files.FillUsing({{&s, "S"}, {&a, "A"}});
    mode.FillUsing({{&n, "N"}, {&f, "F"}, {&u, "U"}});
    EXPECT_EQ(files.Value(), "S");  // the first one when none is chosen
    EXPECT_EQ(mode.Value(), "N");
    a.click();
    EXPECT_EQ(files.Value(), "A");
    EXPECT_EQ(mode.Value(), "N");  // another group's button leaves this one
    EXPECT_FALSE(s.Pressed());
    EXPECT_TRUE(mode.Value("U"));
    EXPECT_EQ(files.Value(), "A");
    EXPECT_FALSE(mode.Value("X"));
    EXPECT_EQ(mode.Value(), "U");
    EXPECT_EQ(mode.button("F"), &f);
    EXPECT_EQ(mode.button("S"), nullptr);
}

}  // namespace
}  // namespace zorv
