// The explanation window.

#include "lib/dialogs/explanation_window.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "platform/gui/canvas_coordinates.h"
#include "platform/gui/fixed_text.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(ExplanationWindow, ShowsTheTextInLinesOnItsOwnColours) {
    DialogWindow owner(nullptr, "frmTestLijsten", false);
    owner.resize(500, 400);
    owner.show();
    frmToelichting w(owner.handle());
    // The text holds two marks: <.> gives a line break and <9> the character with code 9, a tab.
    w.ZetInhoud("Vul eerst<.>de naam<9>in");
    w.show();
    EXPECT_EQ(w.Caption(), "Toelichting");
    ASSERT_NE(w.text(), nullptr);
    EXPECT_EQ(w.text()->TextValue(), "Vul eerst\r\nde naam\tin");
    EXPECT_TRUE(w.text()->font().bold());
    EXPECT_EQ(w.text()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(w.palette().color(QPalette::Window), explanationBackground());
    // Without a close button the user cannot close the window from its frame.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.Icon().isNull());
    // The window is placed in the corner of its owner's canvas.
    EXPECT_EQ(canvasOrigin(&w, &owner), QPoint(0, 0));
}

TEST(ExplanationWindow, TakesNoInput) {
    frmToelichting w;
    w.show();
    // The window is disabled, so neither the click nor Escape, which normally closes a dialog, has
    // any effect. Closing is left to the program, through SluitWindow.
    EXPECT_FALSE(w.isEnabled());
    QTest::mouseClick(&w, Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.SluitWindow();
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace zorv
