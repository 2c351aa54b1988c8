#pragma once
// The one clock for "now" and "today"; tests can set it.

#include <chrono>
#include <functional>
#include <string>

#include "platform/runtime/date.h"

namespace zorv {

using WallClock = std::chrono::system_clock;
using SteadyClock = std::chrono::steady_clock;

/// The current wall-clock time (the test clock when one is set).
WallClock::time_point clockNow();
/// Replaces the clock; an empty function restores the system clock.
void setClock(std::function<WallClock::time_point()> clock);

/// The current steady-clock time, for durations and waits (the test clock when one is set).
SteadyClock::time_point steadyNow();
/// Sleeps on the steady clock (a test clock's sleep when one is set).
void sleepFor(SteadyClock::duration duration);
/// Replaces the steady clock and its sleep; empty functions restore the real ones.
void setSteadyClock(std::function<SteadyClock::time_point()> now,
                    std::function<void(SteadyClock::duration)> sleep = {});

/// What a wait runs between its sleeps: the UI service's event pump once
/// there is one; an empty function runs nothing.
void setWaitPump(std::function<void()> pump);
/// One slice of a wait: lets pending events run, then sleeps on the steady clock.
void waitSlice(SteadyClock::duration duration);

/// Today in local time.
Date Today();
/// The local time of day as "hh:mm:ss".
std::string Time();
/// Seconds since local midnight, with fractions.
double Seconds();

}  // namespace zorv
