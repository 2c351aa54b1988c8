/*
 * Tests the keys that TabMle keeps for itself against a plain MultiLineEdit, which hands them on
 * to the dialog. Key presses are sent with QTest, after which the text, the focus or the clicks on
 * the default button show where the key went. Tests that look at the focus first show and activate
 * their window and wait for it, since a Qt widget has no focus in a window that is not active.
 */
#include "lib/dialogs/tab_mle.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/gui/dialog_window.h"
#include "platform/gui/push_button.h"
#include "platform/gui/window_styles.h"

namespace zorv {
namespace {

TEST(TabMle, TabAndShiftTabTypeATabAndTheFocusStays) {
    DialogWindow w(nullptr, "frmTestLijsten", false);
    w.Show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* edit = w.control<TabMle>("mleTab");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->TextValue("ab");
    QTextCursor c = edit->textCursor();
    // The caret stands between a and b, so the first tab lands there and the caret moves behind
    // it; the second follows it.
    c.setPosition(1);
    edit->setTextCursor(c);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->TextValue(), "a\tb");
    // Shift+Tab reaches Qt as Key_Backtab, a key of its own. It types a tab too, and takes none
    // away.
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(edit->TextValue(), "a\t\tb");
    EXPECT_TRUE(edit->hasFocus());
}

TEST(TabMle, TabReplacesTheSelection) {
    TabMle edit;
    edit.TextValue("abcd");
    QTextCursor c = edit.textCursor();
    c.setPosition(1);
    // Anchor at 1 and caret at 3 select "bc", which the tab replaces.
    c.setPosition(3, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.TextValue(), "a\td");
}

TEST(TabMle, ReturnStaysInTheFieldWhileAPlainMultiLineEditPassesIt) {
    DialogWindow w(nullptr, "frmTestLijsten", false);
    w.Show();
    int clicks = 0;
    auto* ok = w.control<PushButton>("pbOK");
    // A Return that the field passes on presses this default button, so the count of clicks tells
    // who took the key.
    ok->MakeDefault();
    QObject::connect(ok, &QPushButton::clicked, [&clicks] { ++clicks; });
    auto* edit = w.control<TabMle>("mleTab");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->TextValue(), "\r\n");
    EXPECT_EQ(clicks, 0);

    MultiLineEdit plain(&w);
    plain.setFocus();
    QTest::keyClick(&plain, Qt::Key_Return);
    EXPECT_EQ(plain.TextValue(), "");
    EXPECT_EQ(clicks, 1);
    // With this style the plain field keeps Return as well and puts a line break, read back as
    // "\r\n", in its text.
    plain.SetStyle(ES_WANTRETURN);
    QTest::keyClick(&plain, Qt::Key_Return);
    EXPECT_EQ(plain.TextValue(), "\r\n");
}

// The counterpart of the first test: here Tab adds no text and takes the focus away.
TEST(TabMle, APlainMultiLineEditMovesTheFocusOnTab) {
    DialogWindow w(nullptr, "frmTestLijsten", false);
    w.Show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    MultiLineEdit plain(&w);
    plain.show();
    plain.setFocus();
    ASSERT_TRUE(plain.hasFocus());
    QTest::keyClick(&plain, Qt::Key_Tab);
    EXPECT_EQ(plain.TextValue(), "");
    EXPECT_FALSE(plain.hasFocus());
}

}  // namespace
}  // namespace zorv
