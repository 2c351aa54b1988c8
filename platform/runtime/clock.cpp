/*
 * Reads the wall clock and the steady clock through replaceable functions held in static slots.
 * The date, the time text and the seconds of the day all come from localNow, which asks clockNow,
 * so replacing the wall clock moves them together. Waiting uses the steady clock's slots instead
 * and is unaffected by that.
 */
#include "platform/runtime/clock.h"

#include <cstdio>
#include <ctime>
#include <thread>

namespace zorv {
namespace {

std::function<WallClock::time_point()>& testClock() {
    static std::function<WallClock::time_point()> c;
    return c;
}

struct TestSteadyClock {
    std::function<SteadyClock::time_point()> now;
    std::function<void(SteadyClock::duration)> sleep;
};

TestSteadyClock& testSteadyClock() {
    static TestSteadyClock c;
    return c;
}

std::function<void()>& waitPump() {
    static std::function<void()> pump;
    return pump;
}

std::tm localNow(double* fraction = nullptr) {
    const auto now = clockNow();
    const std::time_t t = WallClock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (fraction) {
        // time_t carries whole seconds here, so the difference to the full reading is the fraction
        // it lost.
        const auto sub = now - WallClock::from_time_t(t);
        *fraction = std::chrono::duration<double>(sub).count();
    }
    return tm;
}

}  // namespace

WallClock::time_point clockNow() {
    return testClock() ? testClock()() : WallClock::now();
}

void setClock(std::function<WallClock::time_point()> clock) {
    testClock() = std::move(clock);
}

SteadyClock::time_point steadyNow() {
    // Reading and sleeping fall back separately: with `now` alone replaced, sleepFor still sleeps
    // in real time.
    return testSteadyClock().now ? testSteadyClock().now() : SteadyClock::now();
}

void sleepFor(SteadyClock::duration duration) {
    // A replaced sleep therefore sees positive durations only.
    if (duration <= SteadyClock::duration::zero()) return;
    if (testSteadyClock().sleep)
        testSteadyClock().sleep(duration);
    else
        std::this_thread::sleep_for(duration);
}

void setSteadyClock(std::function<SteadyClock::time_point()> now,
                    std::function<void(SteadyClock::duration)> sleep) {
    testSteadyClock() = {std::move(now), std::move(sleep)};
}

void setWaitPump(std::function<void()> pump) {
    waitPump() = std::move(pump);
}

void waitSlice(SteadyClock::duration duration) {
    // The pump runs even for a zero duration, and the time it takes is not deducted from the
    // sleep.
    if (waitPump()) waitPump()();
    sleepFor(duration);
}

Date Today() {
    const std::tm tm = localNow();
    return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string Time() {
    const std::tm tm = localNow();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

double Seconds() {
    double fraction = 0;
    const std::tm tm = localNow(&fraction);
    // 01:30:15.5 gives 3600 + 1800 + 15 + 0.5 = 5415.5.
    return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + fraction;
}

}  // namespace zorv
