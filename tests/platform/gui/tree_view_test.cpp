// The tree view: keys byte for byte, sorted children, values, images, and
// what its owner hears of selections.

#include "platform/gui/tree_view.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include "platform/gui/dialog_window.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(TreeView, KeysTextsValuesAndImages) {
    QWidget parent;
    TreeView tree(&parent);
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    tree.ImageList({QIcon(red), QIcon(blue)});
    // A key that is no UTF-8 comes back byte for byte.
    const std::string odd = "/data/\xE9t\xE9/";
    ASSERT_TRUE(tree.AddItem("", {"/", "/", Value::array({Value(false), Value("/")}), 1, 2}));
    EXPECT_FALSE(tree.AddItem("", {"/", "again", {}, 0, 0}));      // key taken
    EXPECT_FALSE(tree.AddItem("/nope/", {"/x/", "x", {}, 0, 0}));  // no parent
    for (const char* name : {"beta", "Alpha", "gamma"})
        ASSERT_TRUE(
            tree.AddItem("/", {std::string("/") + name + "/", name, Value(name), 1, 2}, true));
    ASSERT_TRUE(tree.AddItem("/", {odd, "\xE9t\xE9", Value(odd), 1, 0}, true));
    EXPECT_EQ(tree.ChildKeys("/"), (std::vector<std::string>{"/Alpha/", "/beta/", "/gamma/", odd}));
    EXPECT_EQ(tree.GetItem(odd).value.asString(), odd);
    EXPECT_EQ(tree.GetItem(odd).text, "\xE9t\xE9");

    // The selected image shows while selected.
    auto shown = [&](const std::string& key) {
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            if ((*it)->text(0) == QString::fromLatin1(tree.GetItem(key).text.c_str())) item = *it;
        return item ? item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8) : QColor();
    };
    EXPECT_EQ(shown("/beta/"), QColor(Qt::red));
    ASSERT_TRUE(tree.SelectItem("/beta/"));
    EXPECT_EQ(tree.SelectedKey(), "/beta/");
    EXPECT_EQ(shown("/beta/"), QColor(Qt::blue));
    tree.SelectItem(odd);
    EXPECT_EQ(shown("/beta/"), QColor(Qt::red));
    EXPECT_EQ(shown(odd), QColor(Qt::red));  // no selected image of its own

    // Deleting takes the children's keys along; they can be used again.
    ASSERT_TRUE(tree.AddItem("/beta/", {"/beta/x/", "x", {}, 0, 0}));
    ASSERT_TRUE(tree.DeleteItem("/beta/"));
    EXPECT_FALSE(tree.HasItem("/beta/x/"));
    EXPECT_TRUE(tree.AddItem("/", {"/beta/x/", "x", {}, 0, 0}));
    EXPECT_FALSE(tree.DeleteItem("/beta/"));
    EXPECT_TRUE(tree.SetItemValue("/", Value(true)));
    EXPECT_TRUE(tree.GetItem("/").value.asLogic());
    tree.DeleteAll();
    EXPECT_FALSE(tree.HasItem("/"));
    EXPECT_TRUE(tree.ChildKeys("").empty());
}

// A window holding a tree: records the selections it is told of.
class TreeOwner : public DialogWindow, public TreeViewOwner {
public:
    TreeOwner() : DialogWindow({}, "FRMTESTKONTROLES", false), tree(this) {
        tree.setGeometry(0, 0, 200, 200);
        for (const char* key : {"/a/", "/b/", "/c/"}) tree.AddItem("", {key, key, Value(), 0, 0});
    }
    void TreeViewItemExpanding(TreeView&, const std::string&) override {}
    void TreeViewSelectionChanged(TreeView&, const std::string& key) override {
        told.push_back(key);
    }
    TreeView tree;
    std::vector<std::string> told;
};

TEST(TreeView, OnlyASelectionTellsTheOwnerNotFocusComingIn) {
    TreeOwner w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TreeView& tree = w.tree;
    // Focus coming in makes the first item current, unselected: nothing is told.
    tree.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tree.hasFocus());
    EXPECT_TRUE(w.told.empty());
    EXPECT_EQ(tree.SelectedKey(), "");
    EXPECT_EQ(tree.TextValue(), "");
    // A click on that current item selects it; keys and SelectItem select others.
    const QRect first = tree.visualItemRect(tree.topLevelItem(0));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(w.told, std::vector<std::string>{"/a/"});
    QTest::keyClick(&tree, Qt::Key_Down);
    tree.SelectItem("/c/");
    EXPECT_EQ(w.told, (std::vector<std::string>{"/a/", "/b/", "/c/"}));
    EXPECT_EQ(tree.SelectedKey(), "/c/");
}

}  // namespace
}  // namespace zorv
