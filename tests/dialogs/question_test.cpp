// The question box and the choices of LeesKeuze.

#include "lib/dialogs/question.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/dialogs/two_pane_choice.h"
#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/list_box.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Each row takes one option word through the whole round: the word picks the style of the box, and
// the button queued as answer picks the text that comes back. The words that begin with NEE have
// the style of their JA counterparts plus 0x100, so 0x52024 becomes 0x52124. The last row queues
// 0, which is no button, and gets the empty text.
TEST(LeesKeuze, OptionWordsGiveTheirBoxAndAnswerWords) {
    struct Case {
        const char* word;
        uint32_t flags;
        int answer;
        const char* result;
    } cases[] = {
        {"JANEE", 0x52024, IDYES, "JA"},     {"JANEE", 0x52024, IDNO, "NEE"},
        {"NEEJA", 0x52124, IDNO, "NEE"},     {"JANEEANN", 0x52023, IDCANCEL, "ANN"},
        {"NEEJAANN", 0x52123, IDCANCEL, "ANN"}, {"NEEJAANN", 0x52123, IDYES, "JA"},
        {"JANEE", 0x52024, 0, ""},
    };
    for (const Case& c : cases) {
        // The recorder keeps its calls from one round to the next; without clearing, the count of
        // exactly one box would fail from the second row on.
        test::ui().clear();
        // The answer has to be queued before LeesKeuze runs, as the box is asked and answered
        // within that call.
        test::ui().answerBox(c.answer);
        const Value r = LeesKeuze("Vraag", "Doorgaan?<.>Echt?", c.word);
        EXPECT_EQ(r, Value(c.result)) << c.word;
        const auto boxes = test::ui().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].style, c.flags) << c.word;
        EXPECT_EQ(boxes[0].caption, "Vraag");
        EXPECT_EQ(boxes[0].text, "Doorgaan?\r\nEcht?");
        EXPECT_TRUE(test::ui().traces().empty());
    }
}

// Option words are compared exactly: lower case, a trailing blank and the empty text all miss. The
// question is asked all the same, with the style that JANEE has, and IDNO still comes back as NEE.
TEST(LeesKeuze, NoOptionWordTracesAndAsksYesNo) {
    TestVersie(true);
    for (const char* word : {"janee", "JANEE ", ""}) {
        test::ui().clear();
        test::ui().answerBox(IDNO);
        EXPECT_EQ(LeesKeuze("T", "?", word), Value("NEE"));
        ASSERT_EQ(test::ui().traces().size(), 1u);
        // The markers around the word make blanks visible in the trace: "JANEE " is reported as
        // >>JANEE <<.
        EXPECT_THAT(test::ui().traces()[0].text,
                    ::testing::StartsWith("Onverwachte waarde voor uKeuzeOpties: >>" + std::string(word) + "<<."));
        ASSERT_EQ(test::ui().boxes().size(), 1u);
        EXPECT_EQ(test::ui().boxes()[0].style, 0x52024u);
    }
}

// The fifth argument names the owner. A value that is no window, here a text, falls back to the
// window registered with AlgShellWindow, so a wrong argument still gives a box with an owner.
TEST(LeesKeuze, TheBoxBelongsToTheWindowGivenElseTheShellWindow) {
    DialogWindow shell(nullptr, "frmTestLijsten", false);
    DialogWindow mine(nullptr, "frmTestLijsten", false);
    AlgShellWindow(shell.handle());
    // One answer for each of the two boxes that follow.
    test::ui().answerBox(IDYES);
    test::ui().answerBox(IDYES);
    LeesKeuze("T", "?", "JANEE", "", mine.handle());
    LeesKeuze("T", "?", "JANEE", "", Value("geen venster"));
    ASSERT_EQ(test::ui().boxes().size(), 2u);
    EXPECT_EQ(test::ui().boxes()[0].owner, mine.handle().get());
    EXPECT_EQ(test::ui().boxes()[1].owner, shell.handle().get());
    // The registration outlives this test while the window does not, so it is cleared before shell
    // goes out of scope.
    AlgShellWindow(nullptr);
}

// Two groups of unusable options, told apart by their trace: nil, 0, false and an empty date count
// as empty, while 5 and true hold something that is neither text nor array. An empty text is not
// among them; it asks yes or no with a trace.
TEST(LeesKeuze, UnusableOptionsGiveAnEmptyTextWithoutABox) {
    TestVersie(true);
    struct Case {
        Value options;
        const char* trace;
    } cases[] = {
        {Value(), "uKeuzeOpties is leeg"},         {Value(0), "uKeuzeOpties is leeg"},
        {Value(false), "uKeuzeOpties is leeg"},    {Value(Date()), "uKeuzeOpties is leeg"},
        {Value(5), "Onverwachte optie voor uKeuzeOpties"}, {Value(true), "Onverwachte optie voor uKeuzeOpties"},
    };
    for (const Case& c : cases) {
        test::ui().clear();
        EXPECT_EQ(LeesKeuze("T", "?", c.options), Value(""));
        EXPECT_TRUE(test::ui().boxes().empty());
        ASSERT_EQ(test::ui().traces().size(), 1u);
        EXPECT_THAT(test::ui().traces()[0].text, ::testing::StartsWith(c.trace));
    }
}

// None of these starts holds a bar, so each opens the single choice list, even when it is out of
// range or a text. An option may be a plain text or a pair of text and code; of a pair the list
// shows the text. The result is the position chosen, counted from 1, and not the code: answer 2
// gives 2.
TEST(LeesKeuze, AnArrayOpensTheChoiceListForAnyOtherStart) {
    const Value options = Value::array({Value::array({"JPEG formaat", "JPG"}), "Tweede", "Derde", "Vierde", "Vijfde"});
    struct Case {
        Value start;
        int selected;
    } cases[] = {{Value(""), 1}, {Value(3), 3}, {Value(0), 1}, {Value(6), 1}, {Value("3"), 1}, {Value("Abc"), 1}};
    for (const Case& c : cases) {
        test::ui().clear();
        test::ui().answerChoice(2);
        EXPECT_EQ(LeesKeuze("Kies formaat", "Kies<.>iets", options, c.start), Value(2));
        const auto choices = test::ui().callsOf(UiCall::Kind::Choice);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].caption, "Kies formaat");
        EXPECT_EQ(choices[0].text, "Kies\r\niets");
        EXPECT_EQ(choices[0].choices,
                  (std::vector<std::string>{"JPEG formaat", "Tweede", "Derde", "Vierde", "Vijfde"}));
    }
    // With an empty array and 0 as the answer the result is the number 0, not the empty text that
    // unusable options give.
    test::ui().answerChoice(0);
    EXPECT_EQ(LeesKeuze("T", "?", Value(Array{})), Value(0));
}

// The start text sends the same kind of options to another dialog: a leading bar or ChrScheid()
// opens the two panes. With start B, Blauw is at the right; the move takes the first entry at the
// left, Rood, so R is added behind B. The leading marker comes back as it was given, while the
// codes are closed with bars in both rounds.
TEST(LeesKeuze, AStartWithABarOpensTheTwoPaneChoice) {
    const Value options = Value::array({Value::array({"Rood", "R"}), Value::array({"Groen", "G"}),
                                        Value::array({"Blauw", "B"})});
    for (const std::string& marker : {std::string("|"), ChrScheid()}) {
        // The handler is set before LeesKeuze because that call does not return until the dialog
        // closes; the click on pbEinde is what ends it.
        test::whenModal([](GuiWindow& w) {
            auto* dlg = dynamic_cast<frmKeuzeTweeLuik*>(&w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->Caption(), "Kleuren");
            EXPECT_EQ(dlg->right()->ItemCount(), 1);
            test::click(w, "pbNaarRechts");
            test::click(w, "pbEinde");
        });
        EXPECT_EQ(LeesKeuze("Kleuren", "Kies", options, marker + "B|"), Value(marker + "B|R|"));
        EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::Choice).empty());
    }
}

}  // namespace
}  // namespace zorv
