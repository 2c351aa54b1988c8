// The flat toolbar with command ids and tip texts.

#include "lib/dialogs/kx_toolbar.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(KX_Toolbar, IsAFlatImageOnlyToolbarOfSixteenBySixteen) {
    Toolbar plain;
    KX_Toolbar toolbar(WindowPtr(), 9u);
    EXPECT_EQ(toolbar.id(), 9u);
    EXPECT_EQ(toolbar.ButtonStyle(), 1);
    EXPECT_EQ(toolbar.qtoolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_NE(plain.qtoolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(toolbar.ButtonSize(), QSize(16, 16));
    EXPECT_TRUE(toolbar.Flat());

    toolbar.AddItem(IDT_FIND, 31, "Zoeken \x96 snel");
    toolbar.AddItem(IDT_SEPARATOR);
    toolbar.AddItem(IDT_HELP, 32, "Help");
    const QList<QAction*> buttons = toolbar.qtoolbar()->actions();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->data().toUInt(), 31u);
    EXPECT_EQ(buttons[0]->toolTip(), QString::fromUtf8("Zoeken – snel"));
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_EQ(toolbar.action(32), buttons[2]);
    auto* button = qobject_cast<QToolButton*>(toolbar.qtoolbar()->widgetForAction(buttons[0]));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->autoRaise());
    toolbar.Flat(false);
    EXPECT_FALSE(button->autoRaise());
}

}  // namespace
}  // namespace zorv
