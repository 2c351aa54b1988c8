/*
 * The runtime's wall clock, steady clock and sleep are replaced by functions, and the values
 * derived from them are compared with known times. The replacements are process-wide, so each test
 * ends by putting the real clocks back.
 */
#include "platform/runtime/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/zorv_test.h"

using namespace zorv;
using test::localTime;
using namespace std::chrono_literals;

namespace {}  // namespace

TEST(RuntimeClock, TodayTimeAndSecondsFollowTheSetClock) {
    setClock([] { return localTime(2008, 2, 29, 23, 59, 58) + 250ms; });
    EXPECT_EQ(Today(), Date::fromYmd(2008, 2, 29));
    EXPECT_EQ(Time(), "23:59:58");
    // 23 * 3600 + 59 * 60 + 58 is 86398, and the 250 ms stay as the fraction.
    EXPECT_DOUBLE_EQ(Seconds(), 86398.25);
    setClock({});
    const auto now = WallClock::now();
    EXPECT_LT(std::chrono::abs(clockNow() - now), 5s);
}

TEST(RuntimeClock, SteadyClockAndSleepCanBeReplaced) {
    SteadyClock::time_point t{1h};
    SteadyClock::duration asked{};
    // Both functions hold references to locals, so they must be replaced before this test returns.
    setSteadyClock([&] { return t; },
                   [&](SteadyClock::duration d) {
                       asked += d;
                       t += d;
                   });
    EXPECT_EQ(steadyNow(), SteadyClock::time_point{1h});
    sleepFor(3s);
    EXPECT_EQ(asked, 3s);
    EXPECT_EQ(steadyNow(), SteadyClock::time_point{1h + 3s});
    // Had the negative request reached the replacement, asked would have dropped to 2s.
    sleepFor(-1s);
    sleepFor(0s);
    EXPECT_EQ(asked, 3s) << "nothing to sleep";

    setSteadyClock({});
    const auto before = SteadyClock::now();
    sleepFor(20ms);
    const auto read = steadyNow();
    EXPECT_GE(read - before, 20ms);
    EXPECT_LE(read, SteadyClock::now()) << "the real clock again";
}
