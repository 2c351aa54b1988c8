// Menus built in code: items, submenus, separators and hyperlabels.

#include "platform/gui/menu.h"

#include <gtest/gtest.h>

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(Menu, BuildsItemsSubmenusAndSeparatorsAndFindsThemById) {
    auto sub = std::make_shared<Menu>();
    sub->AppendItem(7u, "&Save");
    sub->RegisterItem(7, {Symbol("FileSave"), {}, "Stores the file \xE9\xE9n"});  // after the item
    auto menu = std::make_shared<Menu>();
    menu->RegisterItem(3, {Symbol("FileNew"), {}, "New"});
    // Item 3 is registered before it is appended and item 7 after; both orders must give an item
    // with its hyperlabel.
    EXPECT_TRUE(menu->AppendItem(3u, "&New"));
    EXPECT_TRUE(menu->AppendItem(MENUSEPARATOR));
    EXPECT_TRUE(menu->AppendItem(sub, "&File"));
    // A menu inside itself and a null submenu are refused, and the count of three rows below shows
    // that neither left a row behind.
    EXPECT_FALSE(menu->AppendItem(menu, "Itself"));
    EXPECT_FALSE(menu->AppendItem(std::shared_ptr<Menu>(), "Nothing"));

    const QList<QAction*> rows = menu->qmenu()->actions();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("&New"));
    EXPECT_TRUE(rows[1]->isSeparator());
    EXPECT_EQ(rows[2]->menu(), sub->qmenu());
    EXPECT_EQ(sub->qmenu()->title(), QStringLiteral("&File"));

    // Item 7 belongs to the submenu, so the lookup from the outer menu has to go down into it.
    ASSERT_NE(menu->action(7), nullptr);
    EXPECT_EQ(menu->action(7)->text(), QStringLiteral("&Save"));
    EXPECT_EQ(menu->action(7)->statusTip(), QString::fromUtf8("Stores the file één"));
    ASSERT_NE(menu->hyperLabel(7), nullptr);
    // Registered as FileSave: symbols compare equal whatever their case.
    EXPECT_EQ(menu->hyperLabel(7)->Name(), Symbol("FILESAVE"));
    EXPECT_EQ(menu->hyperLabel(3)->Description(), "New");
    EXPECT_EQ(menu->action(MENUSEPARATOR), nullptr);
    EXPECT_EQ(menu->action(8), nullptr);
    EXPECT_EQ(menu->hyperLabel(8), nullptr);
    EXPECT_EQ(sub->hyperLabel(3), nullptr);  // an outer menu's items are not the submenu's
}

}  // namespace
}  // namespace zorv
