// Menu bars, toolbars and shortcut keys of a window, and the commands they run.

#include "platform/gui/window_commands.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "platform/gui/data_window.h"
#include "platform/gui/virtual_keys.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// A window whose commands record themselves.
class CommandWindow : public QWidget {
    Q_OBJECT
public:
    // The bar geometry test counts from these numbers: a window of 300 by 200 with its content at
    // (10, 20).
    CommandWindow() {
        resize(300, 200);
        content = new QLabel(QStringLiteral("canvas"), this);
        content->setGeometry(10, 20, 100, 20);
    }
    std::vector<std::string> calls;
    QLabel* content;

    // Q_INVOKABLE enters a method in the meta-object, which is what makes it possible to find it
    // by the name in a hyperlabel. A plain member function would not be there.
    Q_INVOKABLE void FileOpen() { calls.push_back("FileOpen"); }
    Q_INVOKABLE void FileClose() { calls.push_back("FileClose"); }
    // Can be found by name but needs an argument, which a menu item has none to give.
    Q_INVOKABLE void Takes(int) { calls.push_back("Takes"); }
public slots:
    void Refresh() { calls.push_back("Refresh"); }
};

enum : uint32_t {
    idOpen = 11,
    idClose = 12,
    idTakes = 13,
    idMissing = 14,
    idRefresh = 15,
    idHide = 16
};

// A menu bar with one submenu "&File" (Open, Close, Takes, Missing, "hide"),
// and a top-level "Refresh" command.
std::shared_ptr<Menu> fileMenu() {
    auto file = std::make_shared<Menu>();
    file->RegisterItem(idOpen, {Symbol("FileOpen"), {}, "Opens a file"});
    file->AppendItem(idOpen, "&Open\tCtrl+O");
    file->AppendItem(MENUSEPARATOR);
    file->RegisterItem(idClose, {Symbol("fileclose"), {}, "Closes"});
    file->AppendItem(idClose, "&Close");
    file->RegisterItem(idTakes, {Symbol("Takes"), {}, ""});
    file->AppendItem(idTakes, "Takes an argument");
    file->RegisterItem(idMissing, {Symbol("NoSuchMethod"), {}, ""});
    file->AppendItem(idMissing, "Missing");
    // hide() is a public slot of QWidget, so the meta-object of the window knows it too. Looking
    // up a name without regard to the class that declares it would hide the window.
    file->RegisterItem(idHide, {Symbol("hide"), {}, ""});
    file->AppendItem(idHide, "Qt's own hide");
    auto bar = std::make_shared<Menu>();
    bar->AppendItem(file, "&File");
    bar->AppendItem(idRefresh, "&Refresh");
    // Registered after the item is appended, unlike the items of the submenu, so the status tip
    // has to reach an action that already exists.
    bar->RegisterItem(idRefresh, {Symbol("Refresh"), {}, "Reads again"});
    return bar;
}

TEST(WindowCommands, MenuItemsRunTheWindowMethodTheirHyperlabelNames) {
    CommandWindow w;
    auto menu = fileMenu();
    // The commands object belongs to the window: later calls of of() with the same window find the
    // menu set here, as the other tests do.
    WindowCommands& commands = WindowCommands::of(&w);
    commands.setMenu(menu);
    ASSERT_NE(commands.menuBar(), nullptr);
    const QList<QAction*> top = commands.menuBar()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Refresh"));
    EXPECT_EQ(menu->action(idRefresh)->statusTip(), QStringLiteral("Reads again"));
    EXPECT_EQ(menu->action(idOpen)->statusTip(), QStringLiteral("Opens a file"));

    const struct {
        uint32_t id;
        std::vector<std::string> calls;
    } cases[] = {
        {idOpen, {"FileOpen"}},
        {idClose, {"FileClose"}},  // the symbol's case does not matter
        {idRefresh, {"Refresh"}},  // a public slot runs as well
        {idTakes, {}},             // a method with arguments is not a command
        {idMissing, {}},           // no such method: nothing runs
        {idHide, {}},              // Qt's own methods are not commands
    };
    // The window must be visible before the loop, or the check after it could not tell whether the
    // "hide" item ran.
    w.show();
    for (const auto& c : cases) {
        w.calls.clear();
        menu->action(c.id)->trigger();
        EXPECT_EQ(w.calls, c.calls) << c.id;
        // The result tells whether a method ran. This second run comes after the comparison
        // because it records a call of its own, which the clear() of the next round removes.
        EXPECT_EQ(commands.runCommand(c.id), !c.calls.empty()) << c.id;
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(commands.runCommand(999));
}

TEST(WindowCommands, DisabledItemsRunNothingAndChoosingKeepsTheCheckMark) {
    CommandWindow w;
    auto menu = fileMenu();
    WindowCommands::of(&w).setMenu(menu);
    QAction* open = menu->action(idOpen);

    // A checkable QAction flips its mark when it is triggered. Here the mark belongs to the
    // program: it stays on after the first trigger and off after the second, while both triggers
    // still run the command.
    menu->CheckItem(idOpen);
    open->trigger();
    EXPECT_TRUE(open->isChecked());
    menu->UncheckItem(idOpen);
    open->trigger();
    EXPECT_FALSE(open->isChecked());
    EXPECT_EQ(w.calls, (std::vector<std::string>{"FileOpen", "FileOpen"}));

    w.calls.clear();
    menu->DisableItem(idOpen);
    EXPECT_FALSE(open->isEnabled());
    // Disabling has to stop both ways in, the action itself and runCommand() with its id.
    open->trigger();
    EXPECT_FALSE(WindowCommands::of(&w).runCommand(idOpen));
    EXPECT_TRUE(w.calls.empty());
    menu->EnableItem(idOpen);
    EXPECT_TRUE(WindowCommands::of(&w).runCommand(idOpen));
    EXPECT_EQ(w.calls, std::vector<std::string>{"FileOpen"});
}

TEST(WindowCommands, ItemsAppendedLaterReachTheMenuBar) {
    CommandWindow w;
    auto menu = std::make_shared<Menu>();
    // The menu is set while still empty, so the bar has to follow the menu from then on instead of
    // copying its rows once.
    WindowCommands::of(&w).setMenu(menu);
    EXPECT_TRUE(WindowCommands::of(&w).menuBar()->actions().isEmpty());
    menu->RegisterItem(idOpen, {Symbol("FileOpen"), {}, ""});
    menu->AppendItem(idOpen, "Open");
    ASSERT_EQ(WindowCommands::of(&w).menuBar()->actions().size(), 1);
    WindowCommands::of(&w).menuBar()->actions()[0]->trigger();
    EXPECT_EQ(w.calls, std::vector<std::string>{"FileOpen"});
}

TEST(WindowCommands, ShortcutKeysOfTheTableRunTheirCommandsUntilTheTableIsDestroyed) {
    CommandWindow w;
    auto menu = fileMenu();
    WindowCommands::of(&w).setMenu(menu);
    // Each entry holds modifier flags, a virtual key and the id of a command. The ids are those of
    // the menu, which is where the method names come from.
    const ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'O', idOpen},
        {FVIRTKEY, KEYF5, idRefresh},
        {FVIRTKEY | FSHIFT | FALT, VK_DELETE, idClose},
    };
    // The count must match the number of entries in the array above.
    const HACCEL table = CreateAcceleratorTable(keys, 3);
    SetAccelerator(WidgetWindow(&w), table);
    EXPECT_EQ(WindowCommands::of(&w).accelerator(), table);
    w.show();
    w.activateWindow();
    // Qt gives shortcut keys to the active window only, so the key presses have to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_O);  // without Ctrl: no command
    QTest::keyClick(&w, Qt::Key_F5);
    QTest::keyClick(&w, Qt::Key_Delete, Qt::ShiftModifier | Qt::AltModifier);
    // Shift without Alt matches no entry, as the modifiers must agree in full. Of the five key
    // presses three therefore run a command.
    QTest::keyClick(&w, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"FileOpen", "Refresh", "FileClose"}));

    w.calls.clear();
    // The shortcut obeys the state of the menu item with the same id, although the table itself
    // has not changed.
    menu->DisableItem(idOpen);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(w.calls.empty());

    ASSERT_TRUE(DestroyAcceleratorTable(table));
    // F5 is used here because its command is still enabled; Ctrl+O would be silent anyway after
    // the DisableItem() above.
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_TRUE(w.calls.empty());
}

TEST(WindowCommands, BarsSitAboveTheCanvasAndFollowTheWindowWidth) {
    CommandWindow w;
    WindowCommands& commands = WindowCommands::of(&w);
    commands.setMenu(fileMenu());
    // The height depends on style and font, so it is measured and not assumed. With a bar of 22
    // pixels the content would move from y 20 to 42 and the window would grow from 200 to 222.
    const int barHeight = commands.menuBar()->height();
    ASSERT_GT(barHeight, 0);
    EXPECT_EQ(commands.menuBar()->geometry(), QRect(0, 0, 300, barHeight));
    EXPECT_EQ(w.content->pos(), QPoint(10, 20 + barHeight));
    EXPECT_EQ(w.height(), 200 + barHeight);

    auto toolbar = std::make_shared<Toolbar>();
    toolbar->AppendItem(IDT_OPEN, idOpen);
    commands.setToolbar(toolbar);
    const int toolHeight = toolbar->qtoolbar()->height();
    ASSERT_GT(toolHeight, 0);
    // The toolbar goes directly under the menu bar, and the heights of both add up in the offset
    // of the content and in the height of the window.
    EXPECT_EQ(toolbar->qtoolbar()->pos(), QPoint(0, barHeight));
    EXPECT_EQ(w.content->pos(), QPoint(10, 20 + barHeight + toolHeight));
    EXPECT_EQ(w.height(), 200 + barHeight + toolHeight);

    w.show();
    // Only the width changes, so the bars must follow the window by themselves.
    w.resize(420, w.height());
    EXPECT_EQ(commands.menuBar()->width(), 420);
    EXPECT_EQ(toolbar->qtoolbar()->width(), 420);

    // Taking the bars away has to undo the shift and the growth exactly; a remainder would add up
    // each time a window changes its bars.
    commands.setToolbar(nullptr);
    commands.setMenu(nullptr);
    EXPECT_EQ(commands.menuBar(), nullptr);
    EXPECT_EQ(w.content->pos(), QPoint(10, 20));
    EXPECT_EQ(w.height(), 200);
}

TEST(WindowCommands, ToolbarButtonsRunTheirCommandsWhileEnabled) {
    CommandWindow w;
    WindowCommands& commands = WindowCommands::of(&w);
    commands.setMenu(fileMenu());
    auto toolbar = std::make_shared<Toolbar>();
    toolbar->AppendItem(IDT_OPEN, idOpen);
    toolbar->AppendItem(IDT_SEPARATOR);
    toolbar->AppendItem(IDT_REFRESH, idRefresh);
    toolbar->AddTipText(IDT_OPEN, idOpen, "Open a file \xE9\xE9n");
    // A tip belongs to a pair of button and command id. This pair is not on the toolbar, so the
    // tip must not land on the refresh button.
    toolbar->AddTipText(IDT_REFRESH, idOpen, "not this button: other command id");
    commands.setToolbar(toolbar);
    w.show();

    const QList<QAction*> buttons = toolbar->qtoolbar()->actions();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_EQ(toolbar->action(idOpen)->toolTip(), QString::fromUtf8("Open a file één"));
    // A QAction without a tip falls back on its text, so an empty tip also means that the button
    // has no text.
    EXPECT_TRUE(toolbar->action(idRefresh)->toolTip().isEmpty());
    EXPECT_FALSE(toolbar->action(idOpen)->icon().isNull());

    // The real button is looked up so that the clicks take the way of the mouse and not a shortcut
    // through trigger().
    auto* openButton =
        qobject_cast<QToolButton*>(toolbar->qtoolbar()->widgetForAction(toolbar->action(idOpen)));
    ASSERT_NE(openButton, nullptr);
    QTest::mouseClick(openButton, Qt::LeftButton);
    toolbar->DisableItem(idOpen);
    EXPECT_FALSE(openButton->isEnabled());
    // The click on the disabled button must add nothing, which is why FileOpen appears once in the
    // list below.
    QTest::mouseClick(openButton, Qt::LeftButton);
    toolbar->action(idRefresh)->trigger();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"FileOpen", "Refresh"}));
}

TEST(WindowCommands, ADataWindowKeepsItsControlsBelowTheBarsAndOutlivesItsCommands) {
    // Declared outside the block so that it lives longer than the window it is shown in.
    auto toolbar = std::make_shared<Toolbar>();
    {
        DataWindow w(nullptr, "FRMTESTKONTROLES");
        // Taken before the bars exist, as the reference for the shift they cause.
        const QPoint before = w.control(100)->widget()->pos();
        WindowCommands::of(&w).setMenu(fileMenu());
        WindowCommands::of(&w).setToolbar(toolbar);
        const int top = WindowCommands::of(&w).menuBar()->height() + toolbar->qtoolbar()->height();
        EXPECT_EQ(w.control(100)->widget()->pos(), before + QPoint(0, top));
    }
    // The window is gone; the toolbar object still owns a working Qt toolbar.
    EXPECT_EQ(toolbar->qtoolbar()->parent(), nullptr);
    // A Qt parent deletes its children, so the toolbar must have left the window before that was
    // destroyed. Appending now proves that the Qt object is still alive.
    toolbar->AppendItem(IDT_SAVE, 1);
    EXPECT_EQ(toolbar->qtoolbar()->actions().size(), 1);
}

}  // namespace
}  // namespace zorv

#include "window_commands_test.moc"
