// Menus built from method names: ids, method/id rows, shortcut rows,
// submenus, the window list and the accelerator of a window.

#include "lib/dialogs/kx_menu.h"

#include <gtest/gtest.h>

#include <QTest>

#include "lib/dialogs/kx_toolbar.h"
#include "lib/dialogs/menu_ids.h"
#include "lib/general/message.h"
#include "platform/gui/data_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_commands.h"
#include "platform/runtime/cp1252.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Checks how method names put into a menu become numeric ids, key rows and actions, and how a
// click or a key press ends in a call on the window. The ids come from one counter shared by the
// menus, so the literal ids below depend on the order in which a test draws them. This window is
// the receiving end: its methods append their own names to a list, which the tests compare with
// the clicks and keys they sent. For that a test hands the menu to WindowCommands and, for keys,
// also activates the accelerator.
class ShellWindow : public DataWindow {
    Q_OBJECT
public:
    ShellWindow() : DataWindow(nullptr, "frmTestKind") {}
    // Kept in call order, so comparing the whole vector also catches a command that ran twice or
    // in the wrong order.
    std::vector<std::string> calls;
    // Q_INVOKABLE enters the method in the Qt meta-object, where it can be found by name at run
    // time; a plain member function would not be there.
    Q_INVOKABLE void FileOpen() { calls.push_back("FileOpen"); }
    Q_INVOKABLE void FileSave() { calls.push_back("FileSave"); }
    Q_INVOKABLE void Refresh() { calls.push_back("Refresh"); }
};

TEST(KX_Menu, IdsStartAtOneAndTwoMenusGetDisjointIds) {
    // Every test runs in a process of its own: this is the process's first id.
    EXPECT_EQ(GetNextMenuID(), 1u);
    // Constructing a menu draws no id: the first item added below still gets 2.
    KX_Menu a, b;
    a.AddItem(Symbol("FileOpen"), "&Open");
    a.AddItem(Symbol("FileSave"), "&Save");
    b.AddItem(Symbol("FileOpen"), "&Open");
    EXPECT_EQ(a.MethodIDs(),
              (std::vector<MethodIdRow>{{2, Symbol("FileOpen")}, {3, Symbol("FileSave")}}));
    EXPECT_EQ(b.MethodIDs(), (std::vector<MethodIdRow>{{4, Symbol("FileOpen")}}));
    // Three items took 2, 3 and 4, so the counter stands at 5 whichever menu asked.
    EXPECT_EQ(GetNextMenuID(), 5u);
}

TEST(KX_Menu, AddItemRegistersAppendsAndCollectsKeys) {
    // With a blank description the help text is the caption without its ampersand: "E&xit" gives
    // "Exit", while the tab and key text of "&Open\tCtrl+O" stay. The third row sets shift, ctrl
    // and alt but key 0, so no key row may appear.
    const struct {
        const char* caption;
        const char* description;
        uint16_t key;
        bool shift, ctrl, alt;
        const char* helpText;
        bool keyRow;
    } cases[] = {
        {"&Open\tCtrl+O", "", Asc('O'), false, true, false, "Open\tCtrl+O", true},
        {"Save &&As", "Stores under a new name", KEYF12, true, false, true,
         "Stores under a new name", true},
        {"E&xit", "   ", 0, true, true, true, "Exit",
         false},  // white space is empty; key 0: no key
        {"Caf\xE9", "", 0, false, false, false, "Caf\xE9", false},
    };
    for (const auto& c : cases) {
        // A new menu for each row keeps its lists at one entry; the ids go on rising, so the id is
        // read back and not written as a number.
        KX_Menu menu;
        EXPECT_TRUE(menu.IsEmpty());
        menu.AddItem(Symbol("FileOpen"), c.caption, c.description, c.key, c.shift, c.ctrl, c.alt);
        EXPECT_FALSE(menu.IsEmpty());
        // Must stop the test on failure, because the next line indexes element 0.
        ASSERT_EQ(menu.MethodIDs().size(), 1u) << c.caption;
        const uint32_t id = menu.MethodIDs()[0].id;
        ASSERT_NE(menu.hyperLabel(id), nullptr);
        // Symbols compare without regard to case: the item was added as "FileOpen".
        EXPECT_EQ(menu.hyperLabel(id)->Name(), Symbol("FILEOPEN"));
        EXPECT_EQ(menu.hyperLabel(id)->Description(), c.helpText) << c.caption;
        ASSERT_NE(menu.action(id), nullptr);
        // The action keeps the raw caption, ampersands and tab included; toQString turns the byte
        // \xE9 into é.
        EXPECT_EQ(menu.action(id)->text(), toQString(c.caption));
        if (c.keyRow)
            EXPECT_EQ(menu.AcceleratorKeys(),
                      (std::vector<AcceleratorKeyRow>{{c.key, id, c.shift, c.ctrl, c.alt}}));
        else
            EXPECT_TRUE(menu.AcceleratorKeys().empty()) << c.caption;
    }
}

TEST(KX_Menu, AVensterOrWindowCaptionMarksItsRowAsTheWindowList) {
    // Rows count from 0, so the third item is row 2, and -1 means no window list. Case and the
    // ampersand do not matter, and "Windows list" shows that the caption may go on after the word.
    const struct {
        const char* caption;
        int row;
    } cases[] = {
        {"&Venster", 2}, {"vEnStEr", 2}, {"&Window", 2}, {"Windows list", 2}, {"&Help", -1}};
    for (const auto& c : cases) {
        KX_Menu menu;
        menu.AppendItem(std::make_shared<KX_Menu>(), "&Bestand");
        menu.AppendItem(std::make_shared<KX_Menu>(), "&Bewerken");
        menu.AppendItem(std::make_shared<KX_Menu>(), c.caption);
        EXPECT_EQ(menu.AutoUpdate(), c.row) << c.caption;
    }
}

TEST(KX_Menu, ASubmenuBringsItsMethodsAndKeysAfterTheOuterMenusOwn) {
    // The submenu is filled first and takes ids 1 and 2; Refresh in the outer menu then gets 3.
    auto file = std::make_shared<KX_Menu>();
    file->AddItem(Symbol("FileOpen"), "&Open", "", Asc('O'), false, true, false);
    file->AddItem(Symbol("FileSave"), "&Save", "", KEYF2);
    KX_Menu menu;
    menu.AddItem(Symbol("Refresh"), "&Refresh", "", KEYF5);
    // Copies taken before the append, so that the check further down can tell whether appending
    // changed the submenu.
    const std::vector<MethodIdRow> fileMethods = file->MethodIDs();
    const std::vector<AcceleratorKeyRow> fileKeys = file->AcceleratorKeys();
    menu.AppendItem(file, "&File");

    // Expected order is 3, 1, 2: the rows follow the order of adding and are not sorted by id.
    std::vector<MethodIdRow> methods{{3, Symbol("Refresh")}};
    methods.insert(methods.end(), fileMethods.begin(), fileMethods.end());
    EXPECT_EQ(menu.MethodIDs(), methods);
    std::vector<AcceleratorKeyRow> keys{{KEYF5, 3, false, false, false}};
    keys.insert(keys.end(), fileKeys.begin(), fileKeys.end());
    EXPECT_EQ(menu.AcceleratorKeys(), keys);
    EXPECT_EQ(file->MethodIDs(), fileMethods);  // the submenu's lists stay as they were
    // The lookup reaches methods that came in with the submenu.
    EXPECT_EQ(menu.GetIDByMethod(Symbol("filesave")), 2u);
    EXPECT_EQ(menu.GetMethodByID(1), Symbol("FILEOPEN"));
}

TEST(KX_Menu, UnknownMethodsAndIdsGiveZeroAndTheEmptySymbol) {
    // The trace counted below is expected with this switch on.
    TestVersie(true);
    KX_Menu menu;
    menu.AddItem(Symbol("FileOpen"), "&Open");
    EXPECT_EQ(menu.GetIDByMethod(Symbol("Nope")), 0u);
    const auto traces = test::ui().traces();
    ASSERT_EQ(traces.size(), 1u);
    // rfind with position 0 tests for a prefix. The method was given as "Nope" and is reported in
    // capitals, as the symbol stores it.
    EXPECT_EQ(traces[0].text.rfind("Geen ID gevonden obv Method NOPE\r\n", 0), 0u)
        << traces[0].text;
    EXPECT_NE(traces[0].text.find("KX_MENU:GETIDBYMETHOD"), std::string::npos);

    EXPECT_EQ(menu.GetMethodByID(99).name(), "");
    EXPECT_EQ(test::ui().traces().size(), 1u);  // without a trace
    EXPECT_EQ(Symbol().name(), "");
}

TEST(KX_Menu, ActivatedKeysRunTheCommandsOfTheWindowAndTheTableIsDestroyedOnce) {
    ShellWindow w;
    auto menu = std::make_shared<KX_Menu>();
    auto file = std::make_shared<KX_Menu>();
    file->AddItem(Symbol("FileOpen"), "&Open\tCtrl+O", "", Asc('O'), false, true, false);
    file->AddItem(Symbol("FileSave"), "&Save\tShift+F2", "", KEYF2, true);
    // Appended before Refresh is added, so the submenu's two keys come first in the table checked
    // below.
    menu->AppendItem(file, "&File");
    menu->AddItem(Symbol("Refresh"), "&Refresh\tF5", "", KEYF5);
    WindowCommands::of(&w).setMenu(menu);

    auto accelerator = menu->ActivateAcceleratorKeys(*w.handle());
    ASSERT_NE(accelerator, nullptr);
    // The menu keeps a reference to the same object it returned; the window is given the handle of
    // its table.
    EXPECT_EQ(menu->Accelerator(), accelerator);
    EXPECT_EQ(accelerator->resourceId(), 4u);  // drawn after the three item ids
    EXPECT_EQ(WindowCommands::of(&w).accelerator(), accelerator->Handle());
    const auto entries = acceleratorEntries(accelerator->Handle());
    ASSERT_TRUE(entries.has_value());
    // Each entry holds flags, key and command id. Shift+F2, for example, is FVIRTKEY with FSHIFT,
    // KEYF2 and id 2, the id of FileSave.
    EXPECT_EQ(*entries, (std::vector<ACCEL>{{FVIRTKEY | FCONTROL, Asc('O'), 1},
                                            {FVIRTKEY | FSHIFT, KEYF2, 2},
                                            {FVIRTKEY, KEYF5, 3}}));
    EXPECT_EQ(liveAcceleratorTables(), 1);

    w.show();
    w.activateWindow();
    // Key presses are sent only once the window is active, since window shortcuts do not fire in
    // an inactive one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_F2, Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"FileOpen", "FileSave", "Refresh"}));

    // A second activation replaces the accelerator; the first one's table goes with it.
    accelerator.reset();
    // With the local reference given up, the menu held the last one to the first accelerator, so
    // replacing it there destroys the table and the count stays 1.
    auto again = menu->ActivateAcceleratorKeys(*w.handle());
    EXPECT_EQ(liveAcceleratorTables(), 1);
    again.reset();
    // Both the local reference and the menu's own must go before the count can reach 0.
    menu->Accelerator(nullptr);
    EXPECT_EQ(liveAcceleratorTables(), 0);
}

// An accelerator entry has 16 bits for its command. Id 65537 cut to 16 bits is 1, the id of
// Refresh, so a lost high part would show up as a call to the wrong method.
TEST(KX_Menu, AShortcutPastTheSixteenBitIdsRunsItsOwnMethod) {
    ShellWindow w;
    auto menu = std::make_shared<KX_Menu>();
    // An early item whose id the late one's would be cut to.
    menu->AddItem(Symbol("Refresh"), "&Refresh");
    // Draws ids until 65536 has been handed out, which leaves 65537 for the next item.
    while (GetNextMenuID() < 65536) {
    }
    menu->AddItem(Symbol("FileOpen"), "&Open\tCtrl+O", "", Asc('O'), false, true, false);
    ASSERT_EQ(menu->GetIDByMethod(Symbol("FileOpen")), 65537u);
    WindowCommands::of(&w).setMenu(menu);
    menu->ActivateAcceleratorKeys(*w.handle());

    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    // A truncated id would give "Refresh" here.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"FileOpen"}));
}

TEST(KX_Menu, AMenuWithoutKeysGivesAnAcceleratorWithoutTable) {
    ShellWindow w;
    auto menu = std::make_shared<KX_Menu>();
    menu->AddItem(Symbol("FileOpen"), "&Open");
    // Without key rows the call still returns an object, so a caller can use it without a null
    // check; its handle is 0 and no table is created.
    const auto accelerator = menu->ActivateAcceleratorKeys(*w.handle());
    EXPECT_EQ(accelerator->Handle(), 0u);
    EXPECT_EQ(liveAcceleratorTables(), 0);
}

TEST(KX_Menu, AToolbarFilledWithTheMenusIdsRunsTheSameMethods) {
    ShellWindow w;
    auto menu = std::make_shared<KX_Menu>();
    menu->AddItem(Symbol("FileOpen"), "&Open");
    menu->AddItem(Symbol("FileSave"), "&Save");
    auto toolbar = std::make_shared<KX_Toolbar>();
    // The button carries the id of the menu item, so both lead to the same method without the
    // toolbar knowing its name.
    toolbar->AddItem(IDT_OPEN, menu->GetIDByMethod(Symbol("FileOpen")), "Open a file");
    toolbar->AddItem(IDT_SEPARATOR);
    toolbar->AddItem(IDT_SAVE, menu->GetIDByMethod(Symbol("FileSave")), "Save the file");
    WindowCommands::of(&w).setMenu(menu);
    WindowCommands::of(&w).setToolbar(toolbar);

    const QList<QAction*> buttons = toolbar->qtoolbar()->actions();
    // The separator counts as an action too, which puts Save at index 2.
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Open a file"));
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("Save the file"));
    // Triggered in reverse order, so the recorded calls show that each button runs its own method.
    buttons[2]->trigger();
    buttons[0]->trigger();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"FileSave", "FileOpen"}));
}

}  // namespace
}  // namespace zorv

#include "kx_menu_test.moc"
