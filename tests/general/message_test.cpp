/*
 * Drives ToonMelding with different mode texts and inspects the boxes, traces and progress windows
 * that were recorded instead of shown. The start of the mode text decides which of these appears
 * and under which caption. A box needs an answer queued beforehand; traces and progress windows do
 * not. Shell window, test mode, clock and log live outside the fixture, so SetUp brings them to a
 * known state before each of its tests. The last tests build call stacks by hand and need no
 * fixture.
 */
#include "lib/general/message.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "lib/general/diagnostic_log.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/text.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

namespace {

struct MessageTest : ::testing::Test {
    void SetUp() override {
        TestVersie(false);
        AlgShellWindow(nullptr);
        resetLogForTests();
        // With the clock standing still, the Time() in an expected caption equals the one used
        // when the message was made.
        setClock([] { return WallClock::from_time_t(1'200'000'000); });
    }
    void TearDown() override {
        setClock({});
        TestVersie(false);
        // Lets go of the shell window before the widget behind it is destroyed with the fixture.
        AlgShellWindow(nullptr);
    }
    // The widgets are declared before the pointers that wrap them, so they are destroyed after
    // them.
    QWidget shellWidget, otherWidget;
    WindowPtr shell = std::make_shared<WidgetWindow>(&shellWidget);
    WindowPtr other = std::make_shared<WidgetWindow>(&otherWidget);
};

}  // namespace

// With an argument these calls set the value and return the new one; without it they only read.
TEST_F(MessageTest, StartStateHasNoShellWindowAndNoTestMode) {
    EXPECT_EQ(AlgShellWindow(), nullptr);
    EXPECT_FALSE(TestVersie());
    EXPECT_EQ(AlgShellWindow(shell), shell);
    EXPECT_EQ(AlgShellWindow(), shell);
    EXPECT_TRUE(TestVersie(true));
    EXPECT_TRUE(TestVersie());
}

TEST_F(MessageTest, BoxModesChooseCaptionFlagsAndOwner) {
    struct Case {
        const char* mode;
        const char* caption;
        uint32_t style;
    } cases[] = {
        {"I", "Zorv melding", 0x40},
        {"W", "Zorv waarschuwing", 0x30},
        {"E", "Zorv foutmelding", 0x10},
    };
    AlgShellWindow(shell);
    for (const auto& c : cases) {
        // Two boxes follow in each round, so two answers are queued.
        test::ui().answerBox(IDOK);
        test::ui().answerBox(IDOK);
        ToonMelding(c.mode, "a<.>b<9>c");
        ToonMelding(c.mode, "x", Value(other));
    }
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        // Each mode produced two boxes: the even position is the one without a window, the odd
        // position the one with a window.
        const auto& plain = boxes[2 * i];
        const auto& owned = boxes[2 * i + 1];
        EXPECT_EQ(plain.caption, cases[i].caption);
        EXPECT_EQ(plain.text, "a\r\nb\tc");
        EXPECT_EQ(plain.style, cases[i].style);
        EXPECT_EQ(plain.owner, shell.get()) << "no window given: the shell window owns the box";
        EXPECT_EQ(owned.owner, other.get());
    }
}

// A value that is not a window is treated as no window. SetUp cleared the shell window, so nothing
// is left to own the box.
TEST_F(MessageTest, NoWindowAndNoShellWindowGivesABoxWithoutOwner) {
    test::ui().answerBox(IDOK);
    ToonMelding("I", "x", Value("not a window"));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].owner, nullptr);
}

// Modes are case sensitive and must fit as a whole: "i" and "Info" are both strange, although "I"
// is valid. The message text is still shown, with its markup turned into a line break.
TEST_F(MessageTest, UnknownModesGiveTheStrangeModeBox) {
    for (const char* mode : {"i", "w", "e", "", "Info", "X"}) {
        test::ui().answerBox(IDOK);
        ToonMelding(mode, "tekst<.>2");
        const auto box = test::ui().boxes().back();
        EXPECT_EQ(box.caption, "Zorv melding") << mode;
        EXPECT_EQ(box.text,
                  std::string("Vreemde mode voor ToonMelding >>") + mode + "<<.\r\n\r\ntekst\r\n2");
        EXPECT_EQ(box.style, 0x52010u) << mode;
    }
}

TEST_F(MessageTest, TracesShowOnlyInTestModeWithTheCallStack) {
    {
        // Registers a caller for the length of this block, so that the trace has a call stack to
        // print.
        ZORV_ROUTINE("KLANT:OPSLAAN");
        ToonMelding("SU", "spoor");
        ToonMelding("SU-", "nooit");
        EXPECT_TRUE(test::ui().calls().empty()) << "outside test mode traces vanish";

        TestVersie(true);
        // A dash after SU silences the trace even in test mode, whatever follows it.
        ToonMelding("SU-", "nooit");
        ToonMelding("SU-extra", "nooit");
        EXPECT_TRUE(test::ui().calls().empty());
        ToonMelding("SU", "spoor<.>regel");
    }
    const auto traces = test::ui().traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].caption, Time() + " Zorv verklikker");
    EXPECT_EQ(traces[0].style, 0x40u);
    const std::string expected = "spoor\r\nregel\r\n" + std::string(50, '=') + "\r\nKLANT:OPSLAAN";
    // Only the start and the final line break are compared, so the test does not depend on what
    // the stack part adds after the routine name.
    EXPECT_EQ(traces[0].text.substr(0, expected.size()), expected);
    EXPECT_EQ(traces[0].text.substr(traces[0].text.size() - 2), "\r\n");
}

// A name outside Windows-1252 at the cut stays whole (0x81 + its UTF-8).
TEST_F(MessageTest, TheCutKeepsACharacterOfANameWhole) {
    // These four bytes form one character. It starts at position 4000, the last that fits, so a
    // plain cut would keep only \x81. The whole character is kept instead, which makes 3999 + 4 =
    // 4003 bytes before the notice.
    const std::string ye = "\x81\xE4\xB8\x9A";  // 业, as a name keeps it
    test::ui().answerBox(IDOK);
    ToonMelding("I", std::string(3999, 'x') + ye + std::string(10, 'y'));
    EXPECT_EQ(test::ui().boxes().at(0).text,
              std::string(3999, 'x') + ye + "\r\n\r\nNIET ALLE INFORMATIE PAST IN HET VENSTER");
}

TEST_F(MessageTest, LongTextsAreCutAndTheCutIsLogged) {
    // Switches the log on and is itself the first entry, so the note about the cut is entry 1 of
    // 2.
    LogInfo("ONOFF", "ON");
    test::ui().answerBox(IDOK);
    ToonMelding("I", std::string(5000, 'x'));
    const std::string shown = test::ui().boxes().at(0).text;
    EXPECT_EQ(shown, std::string(4000, 'x') + "\r\n\r\nNIET ALLE INFORMATIE PAST IN HET VENSTER");
    const auto& log = LogEntries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].text, "Melding inkorten van 5000 naar 4000");
    EXPECT_TRUE(StartsWith(log[1].routine, "TOONMELDING"));

    // A line break counts two characters: 3998 + CR LF fits, 3999 + CR LF is cut.
    test::ui().answerBox(IDOK);
    test::ui().answerBox(IDOK);
    ToonMelding("I", std::string(3998, 'y') + "<.>");
    ToonMelding("I", std::string(3999, 'y') + "<.>");
    EXPECT_EQ(test::ui().boxes().at(1).text, std::string(3998, 'y') + "\r\n");
    // 4000 characters kept, 4 for the two line breaks and 40 for the notice.
    EXPECT_EQ(test::ui().boxes().at(2).text.size(), 4000u + 4u + 40u);
}

TEST_F(MessageTest, DataInUseWarnings) {
    struct Case {
        const char* mode;
        const char* start;
    } cases[] = {
        {"LBD", "Het bestand met personen "},
        {"LxQ", "Een deel uit het bestand met (Q ?\?\?) "},
        {"LBO", "Het bestand met opties "},
        {"LBA", "Het bestand met aanvullende velden "},
        {"LBa", "Het bestand met antwoorden "},
        {"LBI", "Het bestand met inschrijvingen en uitslagen "},
        {"LBi", "Het bestand met indelingen en aanmeldingen "},
        {"LBV", "Het bestand met planning "},
        {"LBv", "Het bestand met baanindeling "},
        {"LBKl", "Het bestand met klubs "},
        {"LBKo", "Het bestand met kompetitie poules "},
        {"LBM", "Het bestand met memo-bladen "},
        {"LBK", "Het bestand met (K ?\?\?) "},
        {"L", "Een deel uit het bestand met ( ?\?\?) "},
    };
    for (const auto& c : cases) {
        test::ui().answerBox(IDOK);
        ToonMelding(c.mode, "X<.>Y");
        const auto box = test::ui().boxes().back();
        EXPECT_EQ(box.caption, "Zorv waarschuwing tav in gebruik zijn van gegevens");
        EXPECT_EQ(box.style, 0x30u);
        EXPECT_EQ(box.text,
                  std::string(c.start) +
                      "is reeds in gebruik door een ander (deel van het) programma.\r\n\r\nX\r\nY")
            << c.mode;
    }
}

// After "VRT-" may come three digits for the countdown, and the rest is the caption: "005-Klaar"
// gives 5 and "Klaar". "VRT-SU " with a space opens a window only in test mode, and "VRT-SU-"
// opens none in either.
TEST_F(MessageTest, ProgressModesOpenAWindowUnderTheirCaption) {
    AlgShellWindow(shell);
    ToonMelding("VRT-Logged Info", "regel<.>2");
    ToonMelding("VRT-005-Klaar", "x", Value(other));
    ToonMelding("VRT-SU Header info", "verborgen");
    ToonMelding("VRT-SU-Tonen variabelen", "nooit");
    auto windows = test::ui().callsOf(UiCall::Kind::Progress);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].caption, "Logged Info");
    EXPECT_EQ(windows[0].text, "regel\r\n2");
    EXPECT_EQ(windows[0].countdown, 0);
    EXPECT_EQ(windows[0].owner, nullptr)
        << "the progress window takes the window given, not the shell window";
    EXPECT_EQ(windows[1].caption, "Klaar");
    EXPECT_EQ(windows[1].countdown, 5);
    EXPECT_EQ(windows[1].owner, other.get());

    TestVersie(true);
    ToonMelding("VRT-SU Header info", "zichtbaar");
    ToonMelding("VRT-SU 003Teller", "t");
    ToonMelding("VRT-SU-Tonen variabelen", "nooit");
    // The recorded list keeps growing, so the two windows from before test mode are still in front
    // and the new ones are at 2 and 3.
    windows = test::ui().callsOf(UiCall::Kind::Progress);
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(windows[2].caption, Time() + " Header info");
    EXPECT_TRUE(StartsWith(windows[2].text, "zichtbaar\r\n" + std::string(50, '=')));
    EXPECT_EQ(windows[3].caption, Time() + " Teller");
    EXPECT_EQ(windows[3].countdown, 3);
}

TEST(MessageMarkup, LeesHrtStringTurnsMarkupIntoBreaksAndTabs) {
    EXPECT_EQ(LeesHrtString("x<.>y<9>z"), "x\r\ny\tz");
    EXPECT_EQ(LeesHrtString("geen markup"), "geen markup");
    // Only the complete <9> is replaced. The pieces around it do not form <.> and stay as they
    // are.
    EXPECT_EQ(LeesHrtString("<.<9>>"), "<.\t>");
}

// The nearest caller comes first and each level outward is indented one space more. ASKER, the
// routine that asks, is left out, and a line number of 0 is not printed. The breaks are still <.>
// markup, which ToonMelding turns into real ones.
TEST(MessageStack, LeesPrgStackListsTheCallersOutward) {
    Activation a("A", 10);
    Activation b("FRM:B", 20);
    Activation c("C", 0);
    Activation asker("ASKER", 40);
    EXPECT_EQ(LeesPrgStack(), "C<.>  --> FRM:B(20)<.>   --> A(10)<.>");
}

// The asking routine is the only one active here, and since it is left out nothing remains to
// list.
TEST(MessageStack, NoCallerAboveGivesAnEmptyStack) {
    Activation asker("ASKER", 1);
    EXPECT_EQ(LeesPrgStack(), "");
}
