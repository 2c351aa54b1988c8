// Key-aware lists: Ctrl+F, F1 and F2 reach the owner only when it has the method.

#include "lib/dialogs/key_list_box.h"

#include <gtest/gtest.h>

#include <QTest>

#include "lib/dialogs/help_owner.h"
#include "lib/dialogs/key_list_view.h"
#include "lib/dialogs/zoek_owner.h"
#include "platform/gui/dialog_window.h"

namespace zorv {
namespace {

// Has both methods the lists look for and counts the calls, so a key handled twice shows as 2.
class SearchingOwner : public DialogWindow, public ZoekOwner, public HelpOwner {
public:
    SearchingOwner() : DialogWindow(nullptr, "frmTestLijsten", false) {}
    int zoek = 0;
    int help = 0;
    void Zoek() override { ++zoek; }
    void HelpHelp() override { ++help; }
};

// Has neither Zoek nor HelpHelp, so Ctrl+F and F1 have nothing to call here.
class PlainOwner : public DialogWindow {
public:
    PlainOwner() : DialogWindow(nullptr, "frmTestLijsten", false) {}
};

// A key-aware list box that records the keys it handles itself.
class RecordingListBox : public KeyListBox {
public:
    using KeyListBox::KeyListBox;
    std::vector<int> seen;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // A key handled for the owner never arrives here, so seen holds just what was left to the
        // list. Ctrl is skipped because pressing it along with F sends a key press of its own.
        if (e->key() != Qt::Key_Control) seen.push_back(e->key());
        KeyListBox::keyPressEvent(e);
    }
};

void fill(ListBox& list) {
    for (const char* s : {"appel", "fiets", "peer", "quince"}) list.AddItem(s);
    // Rows count from 0 and item numbers from 1: appel is row 0 and item 1.
    list.setCurrentRow(0);
}

TEST(KeyListBox, TemplatesCreateTheKeyAwareClasses) {
    PlainOwner w;
    EXPECT_NE(w.control<KeyListBox>("lbSleutel"), nullptr);
    EXPECT_NE(w.control<KeyListView>("lvSleutel"), nullptr);
    // Asking for a control by class gives null when the control is not of that class.
    EXPECT_EQ(w.control<KeyListView>("lvGewoon"), nullptr);
}

TEST(KeyListBox, CtrlFCallsZoekOnceAndTheListDoesNotSeeIt) {
    SearchingOwner w;
    auto* list = new RecordingListBox(&w);
    fill(*list);
    w.Show();
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(w.zoek, 1);
    EXPECT_TRUE(list->seen.empty());
    // appel is still current: an F that reached the list's own search could have moved it to
    // fiets.
    EXPECT_EQ(list->CurrentItemNo(), 1);
}

TEST(KeyListBox, LettersPAndQReachTheListsOwnSearch) {
    SearchingOwner w;
    auto* list = new RecordingListBox(&w);
    fill(*list);
    w.Show();
    // The character codes of p and q, 0x70 and 0x71, are also the Windows virtual-key codes of F1
    // and F2. Typed letters must not be taken for those keys, or help would open or the window
    // would close.
    QTest::keyClick(list, Qt::Key_P);
    EXPECT_EQ(list->TextValue(), "peer");
    // Letters typed within the input interval form one search text. Without the wait the list
    // would look for pq and not find quince.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(list, Qt::Key_Q);
    EXPECT_EQ(list->TextValue(), "quince");
    EXPECT_EQ(w.zoek + w.help, 0);
    EXPECT_TRUE(w.isVisible());
}

TEST(KeyListBox, F1WithoutHelpHelpReachesTheList) {
    PlainOwner w;
    auto* list = new RecordingListBox(&w);
    fill(*list);
    w.Show();
    QTest::keyClick(list, Qt::Key_F1);
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    // Both keys come through to the list, in the order typed.
    EXPECT_EQ(list->seen, (std::vector<int>{Qt::Key_F1, Qt::Key_F}));
    EXPECT_TRUE(w.isVisible());
}

TEST(KeyListBox, AllKeysGoToTheListWhileTheOwnerIsHiddenOrDispatchIsOff) {
    SearchingOwner w;
    auto* list = new RecordingListBox(&w);
    fill(*list);
    // Calling the owner takes two things: the owner is visible and lNoKeyDispatch is off. Here the
    // first is missing, and further down the second.
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);  // owner not shown
    QTest::keyClick(list, Qt::Key_F1);
    w.Show();
    list->lNoKeyDispatch = true;
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_EQ(w.zoek + w.help, 0);
    // F2 would have closed the owner had it been dispatched.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(list->seen, (std::vector<int>{Qt::Key_F, Qt::Key_F1, Qt::Key_F2}));
}

TEST(KeyListBox, AddItemLeavesKeyDispatchOn) {
    PlainOwner w;
    auto* list = w.control<KeyListBox>("lbSleutel");
    list->lNoKeyDispatch = true;
    // Adding an item also switches lNoKeyDispatch off, whatever it was before. The result is the
    // item's number, counted from 1.
    EXPECT_EQ(list->AddItem("een"), 1);
    EXPECT_FALSE(list->lNoKeyDispatch);
    EXPECT_EQ(list->GetItem(1), "een");
}

// The same keys for both key-aware lists of the template.
TEST(KeyAwareLists, KeysCallTheOwnersMethods) {
    for (const char* name : {"lbSleutel", "lvSleutel"}) {
        SCOPED_TRACE(name);
        SearchingOwner w;
        w.Show();
        QWidget* list = w.control(name)->widget();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_F1);
        EXPECT_EQ(w.zoek, 1);
        EXPECT_EQ(w.help, 1);
        // F2 comes last because it hides the owner, and a hidden owner gets no more keys.
        QTest::keyClick(list, Qt::Key_F2);  // SluitWindow of a dialog window: EndDialog
        EXPECT_FALSE(w.isVisible());
    }
}

TEST(KeyAwareLists, F2InAModalDialogEndsIt) {
    PlainOwner w;
    // exec does not return until the dialog ends, so the key press is queued beforehand and runs
    // in the dialog's own event loop.
    QTimer::singleShot(0, &w,
                       [&w] { QTest::keyClick(w.control("lvSleutel")->widget(), Qt::Key_F2); });
    w.setModal(true);
    EXPECT_EQ(w.exec(), 0);
}

TEST(KeyListView, AddItemLeavesKeyDispatchOn) {
    PlainOwner w;
    auto* view = w.control<KeyListView>("lvSleutel");
    view->AddColumn("Naam", 60);
    view->lNoKeyDispatch = true;
    // Unlike the list box, the view answers whether the row was added, not its number.
    EXPECT_TRUE(view->AddItem({{"een"}, Value(1)}));
    EXPECT_FALSE(view->lNoKeyDispatch);
    EXPECT_EQ(view->ItemCount(), 1);
}

}  // namespace
}  // namespace zorv
