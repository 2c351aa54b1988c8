/*
 * Checks the validation and arithmetic of times of day, the texts for durations, the stopwatch and
 * the wait. The TimesTest fixture replaces both clocks by FakeClocks, where time passes when a
 * test advances it or the code sleeps, so hours go by at once and midnight can be crossed at will.
 * Messages go to a box, or to a trace in test mode, and test::ui() records both. The last test
 * uses the real clock to measure processor load.
 */
#include "lib/general/times.h"

#include <gtest/gtest.h>

#include <ctime>

#include "lib/general/message.h"
#include "platform/runtime/clock.h"
#include "tests/support/zorv_test.h"

using namespace zorv;
using namespace std::chrono_literals;

namespace {

WallClock::time_point localTime(int h, int mi, int s) {
    return test::localTime(2008, 3, 3, h, mi, s);
}

// A wall clock and a steady clock that move only when the code sleeps or the test says so.
struct FakeClocks {
    WallClock::time_point wall = localTime(12, 0, 0);
    SteadyClock::time_point steady{std::chrono::hours(1000)};
    SteadyClock::duration slept{};
    int sleeps = 0;
    // Both clocks move by the same amount; a test that sets wall alone plays a wall clock that was
    // changed by hand.
    void advance(SteadyClock::duration d) {
        steady += d;
        wall += std::chrono::duration_cast<WallClock::duration>(d);
    }
    // The functions hold a pointer to this object, so it must stay in place until the clocks are
    // replaced again. Sleeping advances the time itself; a wait that watches the clock would
    // otherwise not end.
    void install() {
        setClock([this] { return wall; });
        setSteadyClock([this] { return steady; },
                       [this](SteadyClock::duration d) {
                           ++sleeps;
                           slept += d;
                           advance(d);
                       });
    }
};

struct TimesTest : ::testing::Test {
    void SetUp() override {
        // The stopwatch is shared by all callers, so a start in one test would carry over into the
        // next.
        resetStopwatchForTests();
        clocks.install();
    }
    // Empty functions remove the fake clocks while the clocks member they point to still exists.
    void TearDown() override {
        setClock({});
        setSteadyClock({});
        TestVersie(false);
    }
    FakeClocks clocks;
};

}  // namespace

// 24:00 is the last valid time, and 24:01 is refused by its hours. A text of blanks around the
// colon counts as empty, which passes with MAGLEEG; the option is case-sensitive, so magleeg does
// not help.
TEST_F(TimesTest, ValidTijdForms) {
    struct Case {
        const char* time;
        const char* options;
        bool valid;
        const char* message;  // "" = no box
    } cases[] = {
        {"24:00", "", true, ""},
        {"00:00", "", true, ""},
        {"23:59", "", true, ""},
        {"24:01", "", false, "Uren moeten dus liggen tussen 00 en 24."},
        {"12:60", "", false, "Minuten moeten dus liggen tussen 00 en 59."},
        {"9:45", "", false, "Tijden moeten worden ingegeven in de vorm 09:45, 20:04, 24:00 etc."},
        {"09 45", "", false, "Er mogen geen spaties in tijden voorkomen."},
        {"  :  ", "MAGLEEG", true, ""},
        {"", "MAGLEEG", true, ""},
        {"  :  ", "", false, "Tijden mogen niet leeg worden gelaten."},
        {"", "", false, "Tijden mogen niet leeg worden gelaten."},
        {"", "magleeg", false, "Tijden mogen niet leeg worden gelaten."},
    };
    for (const auto& c : cases) {
        test::ui().clear();
        if (*c.message) test::ui().answerBox(IDOK);
        EXPECT_EQ(ValidTijd(c.time, c.options), c.valid) << c.time;
        const auto boxes = test::ui().boxes();
        if (*c.message) {
            ASSERT_EQ(boxes.size(), 1u) << c.time;
            EXPECT_EQ(boxes[0].caption, "Zorv waarschuwing");
            EXPECT_NE(boxes[0].text.find(c.message), std::string::npos)
                << c.time << ": " << boxes[0].text;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.time;
        }
        // "STIL" never shows a box and never changes the result.
        EXPECT_EQ(ValidTijd(c.time, std::string(c.options) + " STIL"), c.valid) << c.time;
        EXPECT_EQ(test::ui().boxes().size(), boxes.size());
    }
}

// The time must lie after the one behind >, so 20:00 itself fails for >20:00. With doorloop the
// early hours count as the same night: 01:30 and 04:00 pass, 05:00 does not. That does not help
// with an early start such as >03:00, where 01:30 still fails.
TEST_F(TimesTest, ValidTijdEarliestTimeAndPastMidnight) {
    struct Case {
        const char* time;
        const char* options;
        bool valid;
    } cases[] = {
        {"01:30", ">20:00 doorloop", true},  {"21:00", ">20:00 doorloop", true},
        {"04:00", ">20:00 doorloop", true},  {"19:00", ">20:00 doorloop", false},
        {"20:00", ">20:00 doorloop", false}, {"05:00", ">20:00 doorloop", false},
        {"01:30", ">20:00", false},          {"21:00", ">20:00", true},
        {"01:30", ">03:00 doorloop", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidTijd(c.time, std::string(c.options) + " STIL"), c.valid)
            << c.time << c.options;
    EXPECT_TRUE(test::ui().calls().empty());

    // Outside test mode a box, in test mode a trace naming the comparison.
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(ValidTijd("19:00", ">20:00 doorloop"));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, "Tijd moet liggen na 20:00.");
    TestVersie(true);
    EXPECT_FALSE(ValidTijd("01:30", ">20:00"));
    ASSERT_EQ(test::ui().traces().size(), 1u);
    // rfind() from position 0 tests how the text begins, leaving room for the lines that follow
    // the message.
    EXPECT_EQ(test::ui().traces()[0].text.rfind(
                  "Tijd moet liggen na 20:00.\r\n\r\nDit obv referentie van 01:30 met 20:00", 0),
              0u);
    EXPECT_EQ(test::ui().boxes().size(), 1u);

    // A malformed earliest time: a trace, and the time passes.
    EXPECT_TRUE(ValidTijd("10:00", ">2000"));
    EXPECT_NE(test::ui().traces().back().text.find("Vergelijkingstijd is onjuist:\r\n>2000"),
              std::string::npos);
}

// Without runOn whole days are taken off, but 1440 stays 24:00: 1441 gives 00:01, and 3000 less
// 2880 gives 02:00. With runOn the hours go on past 24 and lose their leading zero, so 1530 is
// 25:30 and 425 is 7:05.
TEST_F(TimesTest, MinutesAndTimeTexts) {
    struct Case {
        uint32_t minutes;
        bool runOn;
        const char* text;
    } cases[] = {
        {0, false, "00:00"},    {1440, false, "24:00"}, {1441, false, "00:01"},
        {1470, false, "00:30"}, {1500, false, "01:00"}, {3000, false, "02:00"},
        {1530, true, "25:30"},  {425, true, "7:05"},    {59, false, "00:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(LeesTijdStr(c.minutes, c.runOn), c.text) << c.minutes;
    EXPECT_EQ(LeesTijdVal("09:45"), 585u);
    EXPECT_EQ(LeesTijdVal("24:00"), 1440u);
    EXPECT_EQ(LeesTijdBij("23:30", 60), "00:30");
    EXPECT_EQ(LeesTijdBij("22:00", 120), "24:00");
    EXPECT_EQ(LeesTijdAf("10:15", 30), "09:45");
    EXPECT_TRUE(test::ui().traces().empty());

    TestVersie(true);
    // Taking away exactly all the minutes already counts as impossible: 60 less 60 gives 00:00
    // with a trace.
    EXPECT_EQ(LeesTijdAf("01:00", 60), "00:00");
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_EQ(
        test::ui().traces()[0].text.rfind("Van 01:00 kunnen geen 60 minuten afgeheeld worden.", 0),
        0u);
}

// Ranges that merely touch do not overlap, so one may start at 10:00 when the other ends there.
// Rows swap the two ranges to show that their order does not matter.
TEST_F(TimesTest, OverlappingRanges) {
    struct Case {
        const char *s1, *e1, *s2, *e2;
        bool overlap;
    } cases[] = {
        {"09:00", "10:00", "10:00", "11:00", false}, {"10:00", "11:00", "09:00", "10:00", false},
        {"09:00", "10:30", "10:00", "11:00", true},  {"10:00", "11:00", "09:00", "10:30", true},
        {"09:00", "12:00", "10:00", "11:00", true},  {"10:00", "11:00", "09:00", "12:00", true},
        {"09:00", "10:00", "09:00", "09:30", true},  {"08:00", "09:00", "10:00", "11:00", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTijdSamenvallend(c.s1, c.e1, c.s2, c.e2), c.overlap)
            << c.s1 << "-" << c.e1 << " " << c.s2 << "-" << c.e2;
}

// Hours appear once there are any, minutes even when they are 0: 3725 is 3600 + 120 + 5 and gives
// 1:02:05, while 5 gives 0:05. The words keep their plural, as in 1 minutes. Seconds2Minutes()
// drops the part of a minute that is left over.
TEST_F(TimesTest, DurationsAsText) {
    struct Case {
        uint32_t seconds;
        const char* options;
        const char* text;
    } cases[] = {
        {3725, ":", "1:02:05"},
        {65, ":", "1:05"},
        {5, ":", "0:05"},
        {36000000, ":", "10000:00:00"},
        {3725, "", "1 uur, 2 minuten, 5 seconden"},
        {5, "", "0 minuten, 5 seconden"},
        {59, "", "0 minuten, 59 seconden"},
        {59, "ENG", "0 minutes, 59 seconds"},
        {7261, "ENG", "2 hours, 1 minutes, 1 seconds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTijdInSeconden(c.seconds, c.options), c.text) << c.seconds;
    EXPECT_EQ(Seconds2Minutes(119.9), 1);
    EXPECT_EQ(Seconds2Minutes(120), 2);
}

TEST_F(TimesTest, StopwatchOnTheSteadyClock) {
    // Never started: the seconds since midnight.
    EXPECT_DOUBLE_EQ(TijdsDuur(), 12 * 3600.0);

    // Started at 23:59:50, read at 00:00:10.
    clocks.wall = localTime(23, 59, 50);
    EXPECT_DOUBLE_EQ(TijdsDuur("START"), 0.0);
    // This crosses midnight; a difference of wall times of day would come out negative here
    // instead of 20.
    clocks.advance(20s);
    EXPECT_DOUBLE_EQ(TijdsDuur(), 20.0);

    // More than a day later.
    clocks.advance(std::chrono::hours(30));
    EXPECT_DOUBLE_EQ(TijdsDuur(), 20.0 + 30 * 3600);

    // The wall clock set back an hour changes nothing.
    clocks.wall -= std::chrono::hours(1);
    clocks.advance(1500ms);
    EXPECT_DOUBLE_EQ(TijdsDuur(), 21.5 + 30 * 3600);

    // Any caller's START restarts it for all.
    TijdsDuur("HERSTART");
    clocks.advance(2s);
    EXPECT_DOUBLE_EQ(TijdsDuur(""), 2.0);
}

TEST_F(TimesTest, WachtWaitsTheFullTimeAcrossMidnight) {
    // Called 5 seconds before midnight for 10 seconds.
    clocks.wall = localTime(23, 59, 55);
    const auto start = clocks.steady;
    Wacht(10, true);
    // The exact match means that the last slice is shortened to what is left of the wait.
    EXPECT_EQ(clocks.steady - start, 10s);
    EXPECT_GE(test::ui().pumps(), 2);
    // Slices short enough to keep the user interface alive.
    EXPECT_GE(clocks.sleeps, 100);

    // Without events: no pumping, still the full time.
    const int pumps = test::ui().pumps();
    Wacht(2.5, false);
    EXPECT_EQ(clocks.steady - start, 12500ms);
    EXPECT_EQ(test::ui().pumps(), pumps);

    // Nothing to wait.
    Wacht(0, false);
    Wacht(-3, true);
    // Every ordered comparison with NaN is false, so a check for zero or less would not catch it;
    // the call has to return without sleeping all the same.
    Wacht(std::nan(""), false);
    EXPECT_EQ(clocks.steady - start, 12500ms);
}

// Compares processor time with elapsed time: a loop that spins would use about as much of one as
// of the other, a sleeping one hardly any. There is no upper bound on the elapsed time, since a
// busy machine may wake the process late.
TEST(TimesRealClock, WachtSleepsInsteadOfSpinning) {
    setSteadyClock({});
    const auto wallStart = SteadyClock::now();
    const std::clock_t cpuStart = std::clock();
    Wacht(0.3, true);
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - wallStart).count();
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    EXPECT_GE(elapsed, 0.3);
    EXPECT_LT(cpu, elapsed / 2) << "the wait kept a processor busy";
}
