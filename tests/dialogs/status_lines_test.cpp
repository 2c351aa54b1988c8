// Nested status lines and the single status window.

#include "lib/dialogs/status_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/dialogs/status_window.h"
#include "lib/general/message.h"
#include "platform/gui/canvas_coordinates.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/fixed_text.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Gives each test a shell window of a known size, registered as the shell. The status windows take
// it as their owner when no owner control is set, and the tests measure their places against its
// canvas.
class StatusLines : public ::testing::Test {
protected:
    void SetUp() override {
        shell.resize(600, 400);
        shell.show();
        AlgShellWindow(shell.handle());
    }
    // Runs before the member shell is destroyed, so the registration does not keep a handle to a
    // window that is gone.
    void TearDown() override { AlgShellWindow(nullptr); }
    DialogWindow shell{nullptr, "frmTestLijsten", false};
};

// Opening goes on counting past the third level, but without a window: the fourth Capt raises the
// count to 4 and leaves one trace. The count has to include it, so that each Capt can be matched
// by its own End.
TEST_F(StatusLines, NestToThreeLevelsAndCountBeyond) {
    TestVersie(true);
    for (const char* caption : {"Een", "Twee", "Drie", "Vier"}) VoortgangSl("Capt", caption);
    EXPECT_EQ(statusLevelCount(), 4u);
    const int canvasHeight = shell.height();
    for (unsigned level = 1; level <= 3; ++level) {
        frmVoortgangSl* w = statusLevelWindow(level);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // Each level shifts 20 to the right and 20 up from the one before: level 1 lies at x 30
        // and 80 below the canvas height, level 3 at x 70 and 120 below it.
        EXPECT_EQ(canvasOrigin(w, &shell), QPoint(10 + 20 * static_cast<int>(level),
                                                  canvasHeight - 60 - 20 * static_cast<int>(level)));
    }
    EXPECT_EQ(statusLevelWindow(1)->Caption(), "Een");
    EXPECT_EQ(statusLevelWindow(3)->Caption(), "Drie");
    const auto traces = test::ui().traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0].text, ::testing::StartsWith("VoortgangSl wordt wegens maximaal aantal Windows niet meer geopend."));

    // A line above level three goes nowhere; at level three it shows.
    VoortgangSl("Regel", "weg");
    EXPECT_EQ(statusLevelWindow(3)->line()->TextValue(), "");
    // Takes away the fourth level, which had no window; level three is current again and the next
    // line reaches it.
    VoortgangSl("End", "");
    VoortgangSl("Regel", "stap");
    EXPECT_EQ(statusLevelWindow(3)->line()->TextValue(), "stap");
    EXPECT_GE(test::ui().pumps(), 1);

    // The pointers are taken while the windows exist. A QPointer turns null when its window is
    // deleted, so the check further down accepts a deleted window as well as a hidden one.
    QPointer<frmVoortgangSl> windows[] = {statusLevelWindow(1), statusLevelWindow(2), statusLevelWindow(3)};
    for (int i = 0; i < 3; ++i) VoortgangSl("End", "");
    EXPECT_EQ(statusLevelCount(), 0u);
    for (const auto& w : windows) EXPECT_TRUE(!w || !w->isVisible());
}

// An End too many must leave the unsigned count at 0. If it went below, it would wrap to a huge
// number and the next Capt would not bring it to 1.
TEST_F(StatusLines, EndWithoutALevelChangesNothing) {
    VoortgangSl("End", "");
    EXPECT_EQ(statusLevelCount(), 0u);
    VoortgangSl("Capt", "Een");
    EXPECT_EQ(statusLevelCount(), 1u);
}

// Modes are compared with their capitals: "capt" is not "Capt", so no level opens and the trace
// quotes the word.
TEST_F(StatusLines, AnUnknownModeIsTraced) {
    TestVersie(true);
    VoortgangSl("capt", "x");
    EXPECT_EQ(statusLevelCount(), 0u);
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_THAT(test::ui().traces()[0].text, ::testing::StartsWith("Vreemde waarde voor cMode: >>capt<<"));
}

// The owner is looked up when a level opens. Level 1 gets the control set at that time; once it is
// cleared, level 2 falls back to the shell window.
TEST_F(StatusLines, TheOwnerControlOwnsNewLevels) {
    DialogWindow other(nullptr, "frmTestLijsten", false);
    EXPECT_EQ(AlgOwnerControl(other.handle()), other.handle());
    VoortgangSl("Capt", "Een");
    EXPECT_EQ(statusLevelWindow(1)->Owner(), other.handle());
    AlgOwnerControl(nullptr);
    VoortgangSl("Capt", "Twee");
    EXPECT_EQ(statusLevelWindow(2)->Owner(), shell.handle());
}

// ToonStatus keeps one window of its own beside the nested levels: a second text changes the line
// in the same window, and the level count stays 0. It stands where a sixth level would, at x 10 +
// 20 * 6 = 130, clear of the three levels at 30, 50 and 70.
TEST_F(StatusLines, ToonStatusReusesOneWindowAndClosesOnAnEmptyText) {
    TestVersie(true);
    ToonStatus("Eerste");
    frmVoortgangSl* w = statusWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Zorv is bezig ...");
    EXPECT_EQ(w->line()->TextValue(), "Eerste");
    EXPECT_EQ(canvasOrigin(w, &shell).x(), 10 + 20 * 6);
    ToonStatus("Tweede");
    EXPECT_EQ(statusWindow(), w);
    EXPECT_EQ(w->line()->TextValue(), "Tweede");
    EXPECT_EQ(statusLevelCount(), 0u);
    ToonStatus("");
    EXPECT_EQ(statusWindow(), nullptr);
    EXPECT_TRUE(test::ui().traces().empty());
    // Blanks count as an empty text. The window was closed by the call before, so this second
    // closing has nothing to close and is traced.
    ToonStatus("  ");
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_THAT(test::ui().traces()[0].text, ::testing::StartsWith("Status leeg gemaakt terwijl window weg is ???"));
}

// The prefix is a filter on test mode. A text with SU shows in test mode, without its prefix:
// "SUzichtbaar" becomes "zichtbaar". With SU- it stays away in both modes. The order matters,
// since the checks for no window come before the one text that opens it.
TEST_F(StatusLines, ToonStatusTextsThatBeginWithSU) {
    ToonStatus("SUalleen in testmode");
    EXPECT_EQ(statusWindow(), nullptr);
    ToonStatus("SU-nooit");
    EXPECT_EQ(statusWindow(), nullptr);
    TestVersie(true);
    ToonStatus("SU-nooit");
    EXPECT_EQ(statusWindow(), nullptr);
    ToonStatus("SUzichtbaar");
    ASSERT_NE(statusWindow(), nullptr);
    EXPECT_EQ(statusWindow()->line()->TextValue(), "zichtbaar");
}

}  // namespace
}  // namespace zorv
