// The two-pane choice, driven through its panes and buttons.

#include "lib/dialogs/two_pane_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/gui/list_box.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Each option is a pair: the panes show the text, the selection text holds the code. The order in
// this array is also the order in which the left pane lists its entries.
const Value kColours =
    Value::array({Value::array({"Rood", "R"}), Value::array({"Groen", "G"}), Value::array({"Blauw", "B"})});

// ListBox counts its entries from 1 here, while the Qt calls further on, item and setCurrentRow,
// count from 0.
std::vector<std::string> items(const ListBox& l) {
    std::vector<std::string> out;
    for (int i = 1; i <= l.ItemCount(); ++i) out.push_back(l.GetItem(i));
    return out;
}

using Items = std::vector<std::string>;

// The selection is one text: a marker, then each code closed by a bar. A single move adds its code
// at the end and keeps the marker. Moving everything builds the text anew in the order of the
// options, with a bar in front even if it began with ChrScheid().
TEST(TwoPaneChoice, StartSelectionFillsBothPanes) {
    for (const std::string& marker : {std::string("|"), ChrScheid()}) {
        frmKeuzeTweeLuik dlg;
        dlg.ZetInhoud("Kleuren", "Kies<.>kleuren", kColours, marker + "B|");
        EXPECT_EQ(items(*dlg.left()), (Items{"Rood", "Groen"}));
        EXPECT_EQ(items(*dlg.right()), (Items{"Blauw"}));
        EXPECT_EQ(dlg.left()->CurrentItemNo(), 1);
        dlg.pbNaarRechts();
        EXPECT_EQ(dlg.cKeuzeGemaakt, marker + "B|R|");
        EXPECT_EQ(items(*dlg.right()), (Items{"Blauw", "Rood"}));
        dlg.pbNaarRechtsAlles();
        EXPECT_EQ(dlg.cKeuzeGemaakt, "|R|G|B|");
        dlg.pbNaarLinksAlles();
        // No selection is a single bar, not an empty text.
        EXPECT_EQ(dlg.cKeuzeGemaakt, "|");
        EXPECT_EQ(items(*dlg.left()), (Items{"Rood", "Groen", "Blauw"}));
    }
}

// Both rows first move Rood to the right. Einde keeps "|B|R|"; Annuleer gives the empty text,
// which a caller can tell from an empty selection, as that is "|".
TEST(TwoPaneChoice, EindeReturnsTheSelectionAnnuleerTheEmptyText) {
    struct Case {
        const char* button;
        const char* result;
    } cases[] = {{"pbEinde", "|B|R|"}, {"pbAnnuleer", ""}};
    for (const Case& c : cases) {
        frmKeuzeTweeLuik dlg;
        dlg.ZetInhoud("Kleuren", "", kColours, "|B|");
        // Set before Show, which returns only after the button clicked here has closed the dialog.
        test::whenModal([&](GuiWindow& w) {
            test::click(w, "pbNaarRechts");
            test::click(w, c.button);
        });
        dlg.Show();
        EXPECT_EQ(dlg.cKeuzeGemaakt, c.result);
    }
}

// Closing with Escape works like Einde and not like Annuleer: the move made before it is kept. The
// empty start value has already become "|" by then.
TEST(TwoPaneChoice, TheCloseBoxKeepsTheSelectionOfThatMoment) {
    frmKeuzeTweeLuik dlg;
    dlg.ZetInhoud("Kleuren", "", kColours, {});
    EXPECT_EQ(dlg.cKeuzeGemaakt, "|");
    test::whenModal([](GuiWindow& w) {
        test::click(w, "pbNaarRechts");
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    dlg.Show();
    EXPECT_EQ(dlg.cKeuzeGemaakt, "|R|");
}

TEST(TwoPaneChoice, AClickOnAnEntryMovesIt) {
    frmKeuzeTweeLuik dlg;
    dlg.ZetInhoud("Kleuren", "", kColours, "|B|");
    // Shown without waiting, unlike Show, so the test can click the entries itself. The rectangles
    // of the entries need a window that is laid out.
    dlg.show();
    ListBox* left = dlg.left();
    // Row 1 counted from 0 is Groen, as the left pane holds Rood and Groen; its code goes behind
    // B.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->visualItemRect(left->item(1)).center());
    EXPECT_EQ(dlg.cKeuzeGemaakt, "|B|G|");
    ListBox* right = dlg.right();
    // Blauw is selected already: the click alone moves it.
    QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, right->visualItemRect(right->item(0)).center());
    // Lets events that are still waiting run before the result is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.cKeuzeGemaakt, "|G|");
    EXPECT_EQ(items(*dlg.left()), (Items{"Rood", "Blauw"}));
}

// A code without an option stays in the selection text, so a stored value does not lose it by
// being opened here. It is shown in neither pane, and the trace has the dialog as its owner.
TEST(TwoPaneChoice, AnUnknownCodeIsTracedAndKept) {
    TestVersie(true);
    frmKeuzeTweeLuik dlg;
    dlg.ZetInhoud("Kleuren", "", kColours, "|X|");
    EXPECT_EQ(items(*dlg.left()), (Items{"Rood", "Groen", "Blauw"}));
    EXPECT_EQ(dlg.right()->ItemCount(), 0);
    const auto traces = test::ui().traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0].text, ::testing::StartsWith("Optie >>X<< niet gevonden in keuzemogelijkheden."));
    EXPECT_EQ(traces[0].owner, dlg.handle().get());
    EXPECT_EQ(dlg.cKeuzeGemaakt, "|X|");
}

// R stands between two bars and is shown at the right. B lacks its closing bar: the right pane
// does not take it, the left pane leaves Blauw out too, and the text stays as it was given.
TEST(TwoPaneChoice, ALastCodeWithoutItsBarIsShownInNeitherPane) {
    frmKeuzeTweeLuik dlg;
    dlg.ZetInhoud("Kleuren", "", kColours, "|R|B");
    EXPECT_EQ(items(*dlg.left()), (Items{"Groen"}));
    EXPECT_EQ(items(*dlg.right()), (Items{"Rood"}));
    EXPECT_EQ(dlg.cKeuzeGemaakt, "|R|B");
}

TEST(TwoPaneChoice, CodesInTestModeOnly) {
    {
        frmKeuzeTweeLuik dlg;
        // The dialog is not shown, so isVisible would be false in either mode; isHidden tells
        // whether the button itself was hidden.
        EXPECT_TRUE(dlg.control("pbTestVersie")->widget()->isHidden());
    }
    TestVersie(true);
    frmKeuzeTweeLuik dlg;
    EXPECT_FALSE(dlg.control("pbTestVersie")->widget()->isHidden());
    dlg.ZetInhoud("Kleuren", "", kColours, "|B|");
    // The button works as a switch: the first press puts the code before each text in both panes,
    // the second takes it away.
    dlg.pbTestVersie();
    EXPECT_EQ(items(*dlg.left()), (Items{"R Rood", "G Groen"}));
    EXPECT_EQ(items(*dlg.right()), (Items{"B Blauw"}));
    dlg.pbTestVersie();
    EXPECT_EQ(items(*dlg.left()), (Items{"Rood", "Groen"}));
}

// Codes of which one lies inside another: with substring matching options
// vanish from both panes and taking out cuts into another code's entry.
TEST(TwoPaneChoice, CodesInsideOtherCodesAreMatchedAsWholeEntries) {
    const Value numbered = Value::array({Value::array({"Een", "1"}), Value::array({"Tien", "10"}),
                                         Value::array({"B", "B"}), Value::array({"AB", "AB"})});
    frmKeuzeTweeLuik dlg;
    dlg.ZetInhoud("Nummers", "", numbered, "|10|AB|");
    EXPECT_EQ(items(*dlg.left()), (Items{"Een", "B"}));
    EXPECT_EQ(items(*dlg.right()), (Items{"Tien", "AB"}));
    dlg.pbNaarRechts();  // Een
    EXPECT_EQ(dlg.cKeuzeGemaakt, "|10|AB|1|");
    // The right pane holds Tien, AB and Een, so row 2 counted from 0 is Een. Taking out its code 1
    // must leave the 10 untouched.
    dlg.right()->setCurrentRow(2);  // Een
    dlg.pbNaarLinks();
    EXPECT_EQ(dlg.cKeuzeGemaakt, "|10|AB|");
    EXPECT_EQ(items(*dlg.right()), (Items{"Tien", "AB"}));
    EXPECT_EQ(withoutEntry("|21|3|1|", "1"), "|21|3|");
    EXPECT_EQ(withoutEntry("|AB|C|B|", "B"), "|AB|C|");
    EXPECT_EQ(withoutEntry("|10|", "1"), "|10|");
}

}  // namespace
}  // namespace zorv
