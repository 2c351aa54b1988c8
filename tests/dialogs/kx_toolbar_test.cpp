// The flat toolbar with command ids and tip texts.

#include "lib/dialogs/kx_toolbar.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Checks the look of the toolbar, the command ids and tips on its buttons, and where the button
// pictures come from. Items are added with a picture id, a command id and a tip, then inspected
// through the QActions and QToolButtons underneath. The second test sets up an icon theme before
// it builds the toolbar, so that a themed picture and a fallback can be told apart by colour.
TEST(KX_Toolbar, IsAFlatImageOnlyToolbarOfSixteenBySixteen) {
    // A base toolbar for comparison: its style is not icon-only, so that setting comes from the
    // derived class.
    Toolbar plain;
    KX_Toolbar toolbar(WindowPtr(), 9u);
    EXPECT_EQ(toolbar.id(), 9u);
    EXPECT_EQ(toolbar.ButtonStyle(), 1);
    EXPECT_EQ(toolbar.qtoolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_NE(plain.qtoolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(toolbar.ButtonSize(), QSize(16, 16));
    EXPECT_TRUE(toolbar.Flat());

    // Byte \x96 is the en dash in code page 1252; the tip must come out as that character.
    toolbar.AddItem(IDT_FIND, 31, "Zoeken \x96 snel");
    toolbar.AddItem(IDT_SEPARATOR);
    toolbar.AddItem(IDT_HELP, 32, "Help");
    const QList<QAction*> buttons = toolbar.qtoolbar()->actions();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->data().toUInt(), 31u);
    EXPECT_EQ(buttons[0]->toolTip(), QString::fromUtf8("Zoeken – snel"));
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_EQ(toolbar.action(32), buttons[2]);
    // Flatness shows in the autoRaise property of the button widget.
    auto* button = qobject_cast<QToolButton*>(toolbar.qtoolbar()->widgetForAction(buttons[0]));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->autoRaise());
    // Must also reach buttons that already exist.
    toolbar.Flat(false);
    EXPECT_FALSE(button->autoRaise());
}

TEST(KX_Toolbar, StockPicturesComeFromTheDesktopThemeWhereItHasThem) {
    // A theme of one icon: a red square named edit-cut.
    const std::filesystem::path root = test::tempDir() / "icons";
    // The path below the theme folder has to match the Directories entry in index.theme.
    const std::filesystem::path dir = root / "proef" / "16x16" / "actions";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before Qt reads it.
    std::ofstream(root / "proef" / "index.theme")
        << "[Icon Theme]\nName=proef\nDirectories=16x16/actions\n\n"
           "[16x16/actions]\nSize=16\nType=Fixed\n";
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((dir / "edit-cut.png").string())));
    QIcon::setThemeSearchPaths({QString::fromStdString(root.string())});
    QIcon::setThemeName(QStringLiteral("proef"));

    KX_Toolbar toolbar(WindowPtr(), 1u);
    toolbar.AddItem(IDT_CUT, 41, "Knippen");
    toolbar.AddItem(IDT_FIND, 42, "Zoeken");
    const QList<QAction*> buttons = toolbar.qtoolbar()->actions();
    ASSERT_EQ(buttons.size(), 2);
    const QImage cut = buttons[0]->icon().pixmap(16, 16).toImage();
    // The centre pixel is enough, as the themed picture is one solid colour.
    EXPECT_EQ(cut.pixelColor(8, 8), QColor(Qt::red));
    // The theme has no edit-find: our own picture stands in.
    EXPECT_FALSE(buttons[1]->icon().isNull());
    EXPECT_NE(buttons[1]->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

}  // namespace
}  // namespace zorv
