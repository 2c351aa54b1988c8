// The status window: caption, line and its complaints about wrong arguments.

#include "lib/dialogs/status_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/general/message.h"
#include "platform/gui/fixed_text.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Until ZetInhoud is called, caption and line both show the text of the template. The window has
// no button to close, minimize or maximize it, so the user cannot end it from the title bar.
TEST(StatusWindow, StartsFromItsTemplateWithoutBoxes) {
    frmVoortgangSl w;
    EXPECT_EQ(w.Caption(), "ZetInhoud()");
    ASSERT_NE(w.line(), nullptr);
    EXPECT_EQ(w.line()->TextValue(), "ZetInhoud()");
    EXPECT_TRUE(w.line()->font().bold());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.Icon().isNull());
}

// Capt sets the caption and also empties the line, so a new task does not start with the last line
// of the one before. Regel stores its text with the outer blanks, but compares without them:
// "eerste" after "  eerste  " counts as the same line and changes nothing.
TEST(StatusWindow, CaptionAndLine) {
    frmVoortgangSl w;
    w.ZetInhoud("Capt", "Verwijderen bestanden");
    EXPECT_EQ(w.Caption(), "Verwijderen bestanden");
    EXPECT_EQ(w.line()->TextValue(), "");
    w.ZetInhoud("Regel", "  eerste  ");
    EXPECT_EQ(w.line()->TextValue(), "  eerste  ");
    // Only outer blanks differ: the line stays as it is.
    w.ZetInhoud("Regel", "eerste");
    EXPECT_EQ(w.line()->TextValue(), "  eerste  ");
    w.ZetInhoud("Regel", "tweede");
    EXPECT_EQ(w.line()->TextValue(), "tweede");
}

// A mode or text of the wrong type is reported in the window itself, in caption and line alike,
// instead of being converted: the number 3 is not shown as "3".
TEST(StatusWindow, WrongArgumentsShowInTheCaption) {
    struct Case {
        Value mode;
        Value text;
        const char* shown;
    } cases[] = {
        {Value(3), Value("x"), "cMode moet string zijn"},
        {Value("Capt"), Value(3), "cInhoud moet string zijn"},
    };
    for (const Case& c : cases) {
        // A new window for each row, so the message of one cannot pass for that of the next.
        frmVoortgangSl w;
        w.ZetInhoud(c.mode, c.text);
        EXPECT_EQ(w.Caption(), c.shown);
        EXPECT_EQ(w.line()->TextValue(), c.shown);
    }
}

// An unknown mode leaves the contents alone: after "regel" the line still holds the text of the
// template.
TEST(StatusWindow, AnUnknownModeIsTraced) {
    TestVersie(true);
    frmVoortgangSl w;
    w.ZetInhoud("regel", "x");
    const auto traces = test::ui().traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0].text, ::testing::StartsWith("Vreemde waarde voor cMode: >>regel<<"));
    EXPECT_EQ(w.line()->TextValue(), "ZetInhoud()");
}

}  // namespace
}  // namespace zorv
