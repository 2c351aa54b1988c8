#pragma once
// Times of day (hh:mm) and durations: checks, conversions to and from
// minutes, overlap of time ranges, durations as text, the process-wide
// stopwatch and waiting.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

/// Checks a typed time; options ">hh:mm" (earliest), "MAGLEEG", "STIL", "doorloop". Warns in boxes
/// owned by `oWindow`.
bool ValidTijd(std::string_view cTijd, std::string_view cOptie = {}, const Value& oWindow = {});

/// Minutes since midnight of an hh:mm text.
uint32_t LeesTijdVal(std::string_view cTijd);
/// The hh:mm text of minutes since midnight; with `lDoorloop` hours run on past 24 (25:30, 7:05).
std::string LeesTijdStr(uint32_t nMinuten, bool lDoorloop = false);
/// The time with minutes added (wrapping past midnight).
std::string LeesTijdBij(std::string_view cTijd, uint32_t nMinuten);
/// The time with minutes taken off; "00:00" when there are not that many.
std::string LeesTijdAf(std::string_view cTijd, uint32_t nMinuten);
/// Whether the ranges start 1 to end 1 and start 2 to end 2 overlap (touching is no overlap).
bool IsTijdSamenvallend(std::string_view cStart1, std::string_view cEind1, std::string_view cStart2,
                        std::string_view cEind2);

/// A duration as "1:02:05" (option ":") or in words, Dutch or English (option "ENG").
std::string FormatTijdInSeconden(uint32_t nSeconden, std::string_view cOptie = {});
/// Whole minutes of a number of seconds (the fraction of a minute is dropped).
int Seconds2Minutes(double nSeconden);

/// The process-wide stopwatch: "START" restarts it; returns the seconds since the start.
double TijdsDuur(std::string_view cMode = {});
/// Waits a number of seconds; with `lEvents` the user interface keeps handling events.
void Wacht(double nSeconden, bool lEvents = false);

/// Puts the stopwatch back to its start state (tests only).
void resetStopwatchForTests();

}  // namespace zorv
