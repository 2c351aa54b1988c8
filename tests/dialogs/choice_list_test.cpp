// The choice list, driven through its controls.

#include "lib/dialogs/choice_list.h"

#include <gtest/gtest.h>

#include "platform/gui/combo_box.h"
#include "platform/gui/fixed_text.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Mixes the two accepted forms. A pair gives the text to show and the value to return; a plain
// string serves as both.
const Value kFormats = Value::array({Value::array({"BMP formaat", "BMP"}), Value::array({"JPEG formaat", "JPG"}),
                                     Value::array({"PNG formaat", "PNG"}), "TIFF", "DIB"});

TEST(ChoiceList, IsFilledFromItsArguments) {
    frmKeuzeLijst dlg;
    dlg.ZetInhoud("Kies formaat", "Kies het formaat<.>waarin", kFormats, 3);
    EXPECT_EQ(dlg.Caption(), "Kies formaat");
    EXPECT_EQ(dlg.control<FixedText>("ftToelichting")->TextValue(), "Kies het formaat\r\nwaarin");
    ASSERT_EQ(dlg.options()->count(), 5);
    EXPECT_EQ(dlg.options()->itemText(1).toStdString(), "JPEG formaat");
    EXPECT_EQ(dlg.options()->CurrentItemNo(), 3);
    EXPECT_FALSE(dlg.Icon().isNull());
}

TEST(ChoiceList, AStartThatIsNoItemNumberSelectsItemOne) {
    // The list has five items, so 6 is the first number past the end. The text "3" is not
    // converted to a number, and an empty value also falls back to item one.
    for (const Value& start : {Value(0), Value(6), Value(-1), Value("3"), Value()}) {
        frmKeuzeLijst dlg;
        dlg.ZetInhoud("T", "", kFormats, start);
        EXPECT_EQ(dlg.options()->CurrentItemNo(), 1);
    }
}

TEST(ChoiceList, SelekteerGivesTheItemAndItsValue) {
    struct Case {
        int item;
        const char* value;
    } cases[] = {{2, "JPG"}, {4, "TIFF"}};
    // Item 2 is a pair and returns its second part, item 4 is a plain string and returns itself.
    for (const Case& c : cases) {
        frmKeuzeLijst dlg;
        dlg.ZetInhoud("T", "", kFormats, 1);
        // The steps must be registered before Show, which does not return until the dialog is
        // closed. Item numbers start at 1 and Qt indexes at 0, so item 2 is index 1.
        test::whenModal([&](GuiWindow& w) {
            dlg.options()->setCurrentIndex(c.item - 1);
            test::click(w, "pbSelekteer");
        });
        dlg.Show();
        EXPECT_EQ(dlg.dwKeuzeGemaakt, static_cast<uint32_t>(c.item));
        EXPECT_EQ(dlg.cKeuzeGemaakt, c.value);
    }
}

TEST(ChoiceList, CancelCloseBoxAndEscapeGiveZero) {
    const std::function<void(GuiWindow&)> ways[] = {
        [](GuiWindow& w) { test::click(w, "pbAnnuleer"); },
        [](GuiWindow& w) { w.close(); },
        [](GuiWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        frmKeuzeLijst dlg;
        // Starts on item 2, so a zero afterwards cannot be confused with the item that was
        // selected.
        dlg.ZetInhoud("T", "", kFormats, 2);
        test::whenModal(way);
        dlg.Show();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.dwKeuzeGemaakt, 0u);
    }
}

TEST(ChoiceList, AnEmptyListGivesZero) {
    frmKeuzeLijst dlg;
    dlg.ZetInhoud("T", "", Value(Array{}), {});
    // The select button still closes the dialog when there is nothing to select, and zero then
    // means no choice, as it does after a cancel.
    test::whenModal([](GuiWindow& w) { test::click(w, "pbSelekteer"); });
    dlg.Show();
    EXPECT_EQ(dlg.dwKeuzeGemaakt, 0u);
}

}  // namespace
}  // namespace zorv
