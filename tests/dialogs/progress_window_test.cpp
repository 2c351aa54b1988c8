// The progress window: contents, refused closing, countdown and layout.

#include "lib/dialogs/progress_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/general/message.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/multi_line_edit.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// The text of the status line once the user may close the window; a running countdown puts its
// number and a space before it, as in "3 Klik op ...".
const char* const kHint = "Klik op kruisje om venster af te sluiten.";

TEST(ProgressWindow, StartsFromItsTemplateWithTheFamilyIcon) {
    frmVoortgang w;
    EXPECT_EQ(w.Caption(), "Zorv voortgangsindicator");
    // Fatal checks, because both pointers are used in the lines that follow.
    ASSERT_NE(w.findings(), nullptr);
    ASSERT_NE(w.statusLine(), nullptr);
    EXPECT_EQ(w.findings()->TextValue(), "");
    EXPECT_EQ(w.statusLine()->TextValue(), "");
    EXPECT_TRUE(w.findings()->isReadOnly());
    EXPECT_EQ(w.findings()->toolTip(), "Hier worden de bevindingen van de uitgevoerde akties getoond");
    EXPECT_EQ(w.findings()->font().family(), "Liberation Mono");
    EXPECT_FALSE(w.Icon().isNull());
    EXPECT_FALSE(w.IconSm().isNull());
    // The window starts without a maximise button; WachtOpEinde adds it once the work is done.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(ProgressWindow, ZetInhoudSetsEachPart) {
    frmVoortgang w;
    w.ZetInhoud("Capt", "Herindexeren bestanden");
    w.ZetInhoud("SL", "Tabel 1");
    w.ZetInhoud("ML", "eerste");
    w.ZetInhoud("ML+", "tweede");
    // "Beide" feeds both parts in different ways: it replaces the status text "Tabel 1" but adds a
    // line to the findings, as "ML+" does.
    w.ZetInhoud("Beide", "derde");
    EXPECT_EQ(w.Caption(), "Herindexeren bestanden");
    EXPECT_EQ(w.statusLine()->TextValue(), "derde");
    EXPECT_EQ(w.findings()->TextValue(), "eerste\r\ntweede\r\nderde");
}

TEST(ProgressWindow, AnUnknownModeChangesNothingAndTracesInTestMode) {
    TestVersie(true);
    frmVoortgang w;
    w.ZetInhoud("ML", "blijft");
    // Modes are matched with regard to case, so "ml" is unknown and must leave the text set by
    // "ML" alone.
    w.ZetInhoud("ml", "weg");
    EXPECT_EQ(w.findings()->TextValue(), "blijft");
    const auto traces = test::ui().traces();
    ASSERT_EQ(traces.size(), 1u);
    // Compares just the start, so the trace may carry more text after the mode.
    EXPECT_THAT(traces[0].text, ::testing::StartsWith("Onverwachte mode: >>ml<<."));
    EXPECT_EQ(traces[0].owner, w.handle().get());
}

TEST(ProgressWindow, RefusesToCloseWhileWorking) {
    frmVoortgang w;
    w.show();
    test::ui().answerBox(IDOK);
    w.SluitWindow();
    EXPECT_TRUE(w.isVisible());
    // The click is remembered even though closing was refused, so a caller can see that the user
    // wanted out.
    EXPECT_TRUE(w.lOpEindeGeklikt);
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Zorv waarschuwing");
    EXPECT_EQ(boxes[0].text,
              "Het proces waarvan de voortgang wordt aangegeven is nog niet klaar.\r\n"
              "Wacht hierop en klik ter afsluiting dan pas op het kruisje.");
    // Einde closes the window without the user, even though WachtOpEinde was never called.
    w.Einde();
    EXPECT_FALSE(w.isVisible());
}

TEST(ProgressWindow, CountsDownAndClosesOnTheTickAfterTheLast) {
    frmVoortgang w;
    w.show();
    w.WachtOpEinde(3);
    EXPECT_EQ(w.statusLine()->TextValue(), std::string("3 ") + kHint);
    EXPECT_EQ(w.findings()->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The first tick shows 3 again, as WachtOpEinde already did, so a countdown from 3 takes four
    // ticks to close: 3, 2, 1, closed.
    for (const char* expected : {"3 ", "2 ", "1 "}) {
        // The tick is called directly, so the test does not wait for real seconds.
        w.Timer();
        EXPECT_EQ(w.statusLine()->TextValue(), expected + std::string(kHint));
        EXPECT_TRUE(w.isVisible());
    }
    w.Timer();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST(ProgressWindow, WaitsForTheUserWithoutACountdown) {
    // Zero and no value at all mean the same: wait for the user, with no number before the hint.
    for (const std::optional<int> seconds : {std::optional<int>(0), std::optional<int>()}) {
        frmVoortgang w;
        w.show();
        w.WachtOpEinde(seconds);
        EXPECT_EQ(w.statusLine()->TextValue(), kHint);
        // More ticks than a short countdown would need, to show that none of them closes the
        // window.
        for (int i = 0; i < 5; ++i) w.Timer();
        EXPECT_TRUE(w.isVisible());
        // The same call that is refused while working now closes without a box, because
        // WachtOpEinde has marked the work as done.
        w.SluitWindow();
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.lOpEindeGeklikt);
    }
}

TEST(ProgressWindow, ResizingStopsTheCountdownAndKeepsTheLayout) {
    frmVoortgang w;
    w.show();
    const QSize start = w.size();
    const QRect field = w.findings()->geometry();
    const QPoint status = w.statusLine()->pos();
    w.WachtOpEinde(5);
    w.resize(start.width() + 40, start.height() + 30);
    // Changing the size counts as a sign that the user is looking: the countdown drops from 5 to 0
    // and its number leaves the status line.
    EXPECT_EQ(w.countdown(), 0);
    EXPECT_EQ(w.statusLine()->TextValue(), kHint);
    // The findings take all the extra room, 40 wide and 30 high, while the status line keeps its
    // left edge and moves down by 30.
    EXPECT_EQ(w.findings()->geometry(), QRect(field.x(), field.y(), field.width() + 40, field.height() + 30));
    EXPECT_EQ(w.statusLine()->pos(), QPoint(status.x(), status.y() + 30));
    // With the countdown at 0 a tick must not be mistaken for the last one and close the window.
    w.Timer();
    EXPECT_TRUE(w.isVisible());

    // Smaller than at the start: back to at least the first size.
    w.resize(start.width() - 50, start.height() - 20);
    // The first size is the lower bound, and the parts return to exactly their first places
    // without drift from the earlier resize.
    EXPECT_EQ(w.size(), start);
    EXPECT_EQ(w.findings()->geometry(), field);
    EXPECT_EQ(w.statusLine()->pos(), status);
}

TEST(ProgressWindow, ResizingWhileWorkingShowsTheHintButStillRefusesToClose) {
    frmVoortgang w;
    w.show();
    w.ZetInhoud("SL", "Bezig");
    w.resize(w.width() + 10, w.height());
    // The resize overwrites "Bezig" with the hint although WachtOpEinde has not been called, so
    // the text on the status line does not tell whether closing is allowed.
    EXPECT_EQ(w.statusLine()->TextValue(), kHint);
    test::ui().answerBox(IDOK);
    w.SluitWindow();
    EXPECT_TRUE(w.isVisible());
    // The hint is ordinary status text, so the next progress message simply replaces it.
    w.ZetInhoud("SL", "Verder");
    EXPECT_EQ(w.statusLine()->TextValue(), "Verder");
}

}  // namespace
}  // namespace zorv
