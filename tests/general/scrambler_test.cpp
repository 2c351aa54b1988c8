/*
 * Checks Kodeer, which scrambles text with two random shifts in mode "K" and restores it in mode
 * "D". The shifts are stored in the scrambled text itself as differences between neighbouring
 * characters at both ends, so decoding needs no seed. An attempt with a character outside the
 * allowed range is thrown away and new shifts are drawn, up to a limit. Fixed seeds make the draws
 * repeatable, and CountingSource shows how often the generator is seeded again.
 */
#include "lib/general/scrambler.h"

#include <gtest/gtest.h>

#include "lib/general/random.h"
#include "platform/ui/ui_service.h"
#include "tests/general/developer_traces.h"

using namespace zorv;

namespace {

// Counts how often the scrambler seeds the generator again.
class CountingSource : public RandomSource {
public:
    explicit CountingSource(uint32_t seed) : RandomSource(seed) {}
    // The call is passed on, so the sequence really changes. The seeding in the base constructor
    // is not counted, because a virtual call made there cannot reach this override.
    void seed(uint32_t value) override {
        ++seeds;
        RandomSource::seed(value);
    }
    int seeds = 0;
};

struct ScramblerTest : test::TracingTest {
    void SetUp() override {
        TracingTest::SetUp();
        setRandomSource(std::make_unique<RandomSource>(42));
    }
    void TearDown() override {
        setRandomSource(nullptr);
        TracingTest::TearDown();
    }
};

// The range 35 to 126 runs from '#' to '~', so a space, '!' and '"' are refused too.
bool printable(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 35 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

const char* const kPlainTexts[] = {
    "Hello World",
    "a",
    "~",
    "ab",
    "wachtwoord 123",
    "#",
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABC",
    "xyz{|}~",
    "   ",
    "Zorv melding: dit is een wat langere tekst met spaties, cijfers 0123456789 en leestekens!",
};

}  // namespace

TEST_F(ScramblerTest, ScrambledTextsArePrintableAndDecodeBack) {
    for (uint32_t seed : {1u, 42u, 2026u}) {
        setRandomSource(std::make_unique<RandomSource>(seed));
        for (const char* plain : kPlainTexts) {
            const std::string text = plain;
            const std::string scrambled = Kodeer("K", text);
            // One character is added at each end: the front one is its neighbour plus shift a, the
            // back one its neighbour plus shift b.
            ASSERT_EQ(scrambled.size(), text.size() + 2) << text << " seed " << seed;
            EXPECT_TRUE(printable(scrambled)) << scrambled;
            EXPECT_EQ(Kodeer("D", scrambled), text) << scrambled;

            // The shifts stand at the two ends.
            const int a = scrambled[0] - scrambled[1];
            const int b = scrambled.back() - scrambled[scrambled.size() - 2];
            EXPECT_GE(a, 0);
            EXPECT_GE(b, 0);
            // The body takes the shifts in turn, beginning with b for the first character and a
            // for the second.
            EXPECT_EQ(scrambled[1], text[0] + b) << scrambled;
            // With a single character, position 2 already holds the closing character and not a
            // second body character.
            if (text.size() > 1) {
                EXPECT_EQ(scrambled[2], text[1] + a) << scrambled;
            }
        }
    }
    EXPECT_EQ(traceCount(), 0u);
}

TEST_F(ScramblerTest, FixedSeedGivesTheSameScrambledText) {
    const std::string first = Kodeer("K", "Hello World");
    setRandomSource(std::make_unique<RandomSource>(42));
    EXPECT_EQ(Kodeer("K", "Hello World"), first);
    // A = "T" - "Q" = 3, B = "v" - "m" = 9: "H" + 9 = "Q", "e" + 3 = "h", ...
    EXPECT_EQ(first, "TQhuox#`r{omv");
}

TEST_F(ScramblerTest, StrictFormAvoidsTheTwelveCharacters) {
    const std::string banned = "?@^_><\\/][}{";
    const char* const plain[] = {"Hello World", "=>?@ABC", "XYZ[\\]^_`", "wachtwoord",
                                 "1234567890"};
    int differences = 0;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        for (const char* text : plain) {
            // The same seed is set before both calls, so they start from the same draws and a
            // difference comes from the strict demand alone.
            setRandomSource(std::make_unique<RandomSource>(seed));
            const std::string loose = Kodeer("K", text);
            setRandomSource(std::make_unique<RandomSource>(seed));
            const std::string strict = Kodeer("Kstreng", text);
            ASSERT_FALSE(strict.empty()) << text << " seed " << seed;
            EXPECT_EQ(strict.find_first_of(banned), std::string::npos) << strict;
            EXPECT_EQ(Kodeer("D", strict), text);
            if (loose != strict) ++differences;
        }
    }
    // Without "streng" the listed characters do turn up.
    EXPECT_GT(differences, 0);
    setRandomSource(std::make_unique<RandomSource>(3));
    // The word "streng" also works when other text stands between it and the K.
    EXPECT_EQ(Kodeer("K met streng", "=>?@ABC").find_first_of(banned), std::string::npos);
}

TEST_F(ScramblerTest, ShortAndDamagedTextsToUnscramble) {
    // A null trace means that the call must leave the number of traces as it was.
    struct Case {
        std::string text;
        std::string plain;
        const char* trace;
    };
    // "AB" has both ends but no body, so it decodes to nothing without complaint. In "CAAC" both
    // shifts are 67 - 65 = 2, and 'A' minus 2 is '?'. With a negative difference at an end, as in
    // "ABC" (65 - 66 = -1), the body comes back unshifted together with a trace. In the last case
    // the back shift is 9 - 5 = 4, more than the first body character, which is 1.
    const Case cases[] = {
        {"", "", "Lengte van ingegeven string te klein om te dekoderen."},
        {"A", "", "Lengte van ingegeven string te klein om te dekoderen."},
        {"AB", "", nullptr},
        {"ABC", "B", "Dekodeer: ASCII waarden vooraan onjuist Asc(A) < Asc(B)"},
        {"CBA", "B", "Dekodeer: ASCII waarden vooraan onjuist"},
        {"CAAC", "??", nullptr},  // A = 2, B = 2
        // A body character below its shift is no scrambled text.
        {"\x09\x01\x05\x09", "", "Dekodeer: ASCII waarde op plaats 2 kleiner dan de verschuiving"},
    };
    for (const auto& c : cases) {
        const size_t before = traceCount();
        EXPECT_EQ(Kodeer("D", c.text), c.plain) << c.text;
        if (c.trace)
            EXPECT_EQ(lastTrace(), c.trace) << c.text;
        else
            EXPECT_EQ(traceCount(), before) << c.text;
    }
}

TEST_F(ScramblerTest, UnknownModesGiveNothing) {
    // The mode is matched with its case and from its first character, so "k" and " K" are both
    // unknown.
    for (const char* mode : {"k", "d", "X", "", " K", "streng"}) {
        test::ui().clear();
        EXPECT_EQ(Kodeer(mode, "Hello"), "") << mode;
        const auto windows = test::ui().callsOf(UiCall::Kind::Progress);
        ASSERT_EQ(windows.size(), 1u) << mode;
        // Only the first line of the window is compared; what follows the line break is left free.
        EXPECT_EQ(windows[0].text.substr(0, windows[0].text.find("\r\n")),
                  std::string("Onbekende optie bij koderen: >>") + mode + "<<");
    }
    // Outside test mode the trace window stays away.
    TestVersie(false);
    test::ui().clear();
    EXPECT_EQ(Kodeer("x", "Hello"), "");
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST_F(ScramblerTest, EmptyTextScramblesToNothing) {
    EXPECT_EQ(Kodeer("K", ""), "");
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST_F(ScramblerTest, TextThatCannotBeScrambledGivesUpAfterFiveHundredAttempts) {
    auto source = std::make_unique<CountingSource>(42);
    // The generator takes over ownership of the source. This plain pointer stays usable until
    // TearDown replaces that source.
    CountingSource* counting = source.get();
    setRandomSource(std::move(source));

    TestVersie(false);
    // No draw brings the byte E9 into the printable range, so each attempt fails and the limit is
    // reached.
    EXPECT_EQ(Kodeer("K", "ab\xe9"), "");
    EXPECT_TRUE(test::ui().calls().empty());
    // Reseeded after each failure from the 250th to the 499th attempt.
    EXPECT_EQ(counting->seeds, 250);
}

TEST_F(ScramblerTest, TestModeAsksForAnotherRound) {
    auto source = std::make_unique<CountingSource>(42);
    CountingSource* counting = source.get();
    setRandomSource(std::move(source));

    // The answers are queued in the order of the questions: yes to a further round, then no.
    test::ui().answerBox(IDYES);
    test::ui().answerBox(IDNO);
    // Character 16 would need a shift of at least 19 to reach 35, and no attempt here succeeds.
    EXPECT_EQ(Kodeer("K", std::string(1, '\x10')), "");

    const auto questions = test::ui().boxes();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].caption, "Volgende 250 pogingen");
    EXPECT_EQ(
        questions[0].text,
        "Nog geen juist woord gevonden na 250 pogingen.\r\n\r\nWilt U nogmaals opnieuw proberen ?");
    EXPECT_EQ(questions[0].style, 0x52024u);
    // One yes doubles the 250 seedings of the run without questions.
    EXPECT_EQ(counting->seeds, 500);
    EXPECT_EQ(lastTrace(), "Kodeer: Na 500 pogingen geen juist woord gevonden");
}

TEST_F(ScramblerTest, SuccessAfterReseedingIsStillFound) {
    // Both shifts must be 0 for "~~": about one attempt in a hundred.
    TestVersie(false);
    int found = 0;
    for (uint32_t seed = 0; seed < 20; ++seed) {
        setRandomSource(std::make_unique<RandomSource>(seed));
        const std::string scrambled = Kodeer("K", "~~");
        // A seed may use up its attempts and give nothing. At one chance in a hundred, 250
        // attempts all miss in about 8 percent of cases, so the later, reseeded attempts matter
        // too. The bound of more than 10 out of 20 leaves room for seeds that fail.
        if (scrambled.empty()) continue;
        EXPECT_EQ(scrambled, "~~~~");
        ++found;
    }
    EXPECT_GT(found, 10);
}
