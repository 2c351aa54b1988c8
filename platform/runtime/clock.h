#pragma once
// The one clock for "now" and "today"; tests can set it.

#include <chrono>
#include <functional>
#include <string>

#include "platform/runtime/date.h"

namespace zorv {

using WallClock = std::chrono::system_clock;

/// The current wall-clock time (the test clock when one is set).
WallClock::time_point clockNow();
/// Replaces the clock; an empty function restores the system clock.
void setClock(std::function<WallClock::time_point()> clock);

/// Today in local time.
Date Today();
/// The local time of day as "hh:mm:ss".
std::string Time();
/// Seconds since local midnight, with fractions.
double Seconds();

}  // namespace zorv
