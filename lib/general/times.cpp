/*
 * Checks, converts and compares times of day held as hh:mm text, and measures and waits for
 * durations. Arithmetic goes from text to minutes with LeesTijdVal and back with LeesTijdStr,
 * which decides how hours past 24 are shown. Comparisons are made on the text itself, so they need
 * two-digit hours to give the right order. The stopwatch start is the state shared between calls,
 * and Wacht works on the steady clock without touching it.
 */
#include "lib/general/times.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

std::optional<SteadyClock::time_point>& stopwatchStart() {
    // Empty until the first "START"; TijdsDuur uses that to tell a stopwatch that was never
    // started from one that reads 0.
    static std::optional<SteadyClock::time_point> start;
    return start;
}

std::string twoDigits(uint32_t n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

}  // namespace

bool ValidTijd(std::string_view cTijd, std::string_view cOptie, const Value& oWindow) {
    ZORV_ROUTINE("VALIDTIJD");
    const std::string tijd(cTijd);
    const std::string trimmed = AllTrim(tijd);
    const bool mayBeEmpty = Contains(cOptie, "MAGLEEG");
    const bool silent = Contains(cOptie, "STIL");
    // A lone ":" also counts as empty, as when nothing is typed around a fixed colon.
    const bool emptyField = trimmed == ":" || trimmed.empty();

    // The first rule that fails gives the complaint. "24:00" is accepted before the hour test,
    // which would refuse it for being above 23.
    std::string complaint;
    if (emptyField && mayBeEmpty) {
    } else if (emptyField) {
        complaint = "Tijden mogen niet leeg worden gelaten.";
    } else if (Contains(tijd, " ")) {
        complaint = "Er mogen geen spaties in tijden voorkomen.";
    } else if (tijd == "24:00") {
    } else if (SubStr(tijd, 3, 1) != ":") {
        complaint = "Tijden moeten worden ingegeven in de vorm 09:45, 20:04, 24:00 etc.";
    } else if (Val(Left(tijd, 2)) > 23) {
        complaint =
            "Tijden moeten liggen tussen 00:00 en 24:00.<.><.>Uren moeten dus liggen tussen 00 en "
            "24.";
    } else if (Val(Right(tijd, 2)) > 59) {
        complaint =
            "Tijden moeten liggen tussen 00:00 en 24:00.<.><.>Minuten moeten dus liggen tussen 00 "
            "en 59.";
    }
    if (!complaint.empty()) {
        if (!silent) ToonMelding("W", complaint, oWindow);
        return false;
    }

    // The earliest time.
    if (emptyField && mayBeEmpty) return true;
    // The earliest time is read from fixed positions, so ">hh:mm" must open the options: in
    // ">09:45" the time starts at position 2 and its colon is at 4.
    if (!StartsWith(cOptie, ">")) return true;
    const std::string earliest = SubStr(cOptie, 2, 5);
    std::string compared = tijd;
    // Times up to 04:00 then belong to the following day: with earliest "22:00", "01:30" is
    // compared as "25:30" and passes.
    if (Contains(cOptie, "doorloop") && earliest >= "04:00" && tijd <= "04:00")
        compared = std::to_string(static_cast<int>(Val(Left(tijd, 2))) + 24) + SubStr(tijd, 3);
    // An unusable comparison time is reported, even with "STIL", but does not reject the typed
    // time.
    if (SubStr(cOptie, 4, 1) != ":") {
        ZORV_LINE();
        ToonMelding("SU", "Vergelijkingstijd is onjuist:<.>" + std::string(cOptie));
        return true;
    }
    // The time must be later; one equal to the earliest is refused.
    if (compared > earliest) return true;
    if (!silent) {
        ZORV_LINE();
        if (TestVersie())
            ToonMelding("SU", "Tijd moet liggen na " + earliest + ".<.><.>Dit obv referentie van " +
                                  compared + " met " + earliest);
        else
            ToonMelding("W", "Tijd moet liggen na " + earliest + ".", oWindow);
    }
    return false;
}

uint32_t LeesTijdVal(std::string_view cTijd) {
    // Reads positions 1-2 and 4-5 without looking at the separator: "09:45" gives 9 * 60 + 45 =
    // 585.
    return static_cast<uint32_t>(Val(SubStr(cTijd, 1, 2)) * 60 + Val(SubStr(cTijd, 4, 2)));
}

std::string LeesTijdStr(uint32_t nMinuten, bool lDoorloop) {
    const uint32_t minutes = nMinuten % 60;
    uint32_t hours = nMinuten / 60;
    if (lDoorloop) return std::to_string(hours) + ":" + twoDigits(minutes);
    while (hours > 24) hours -= 24;
    // 24 is kept for the exact end of the day: 1440 gives "24:00", while 1470 gives "00:30".
    if (hours == 24 && minutes != 0) hours = 0;
    return twoDigits(hours) + ":" + twoDigits(minutes);
}

std::string LeesTijdBij(std::string_view cTijd, uint32_t nMinuten) {
    // For example, "23:30" plus 45 is 1455 minutes and gives "00:15"; plus 30 it gives "24:00".
    return LeesTijdStr(LeesTijdVal(cTijd) + nMinuten);
}

std::string LeesTijdAf(std::string_view cTijd, uint32_t nMinuten) {
    ZORV_ROUTINE("LEESTIJDAF");
    const uint32_t value = LeesTijdVal(cTijd);
    // Unsigned minutes would wrap below zero, so the subtraction is done only when something is
    // left: "01:00" less 15 gives "00:45".
    if (nMinuten < value) return LeesTijdStr(value - nMinuten);
    ToonMelding("SU", "Van " + std::string(cTijd) + " kunnen geen " + std::to_string(nMinuten) +
                          " minuten afgeheeld worden.");
    return "00:00";
}

bool IsTijdSamenvallend(std::string_view s1, std::string_view e1, std::string_view s2,
                        std::string_view e2) {
    // Equal starts or equal ends count as overlap. 08:00-10:00 and 09:00-11:00 overlap by the
    // first test; 08:00-09:00 and 09:00-10:00 meet none of the tests.
    return (s1 < s2 && e1 > s2) || (s2 < s1 && e2 > s1) || (s1 < e2 && e1 >= e2) ||
           (s2 > s1 && e2 <= e1) || s1 == s2 || e1 == e2;
}

std::string FormatTijdInSeconden(uint32_t nSeconden, std::string_view cOptie) {
    const uint32_t hours = nSeconden / 3600;
    // Evaluated from left to right: 3725 leaves 125 after the hours, which is 2 minutes, and
    // `seconds` is 5.
    const uint32_t minutes = nSeconden % 3600 / 60;
    const uint32_t seconds = nSeconden % 60;
    if (Contains(cOptie, ":")) {
        // The leading part is not padded: 3725 gives "1:02:05" and 125 gives "2:05". With ":" the
        // language option has no effect.
        if (hours > 0)
            return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
        return std::to_string(minutes) + ":" + twoDigits(seconds);
    }
    const bool english = Contains(cOptie, "ENG");
    std::string out;
    if (hours > 0) out = std::to_string(hours) + (english ? " hours, " : " uur, ");
    out += std::to_string(minutes) + (english ? " minutes, " : " minuten, ");
    out += std::to_string(seconds) + (english ? " seconds" : " seconden");
    return out;
}

int Seconds2Minutes(double nSeconden) {
    // The cast cuts towards zero: 119 seconds give 1 and -90 give -1.
    return static_cast<int>(nSeconden / 60);
}

double TijdsDuur(std::string_view cMode) {
    // Restarting comes before the reading, so a "START" call itself returns about 0.
    if (Contains(cMode, "START")) stopwatchStart() = steadyNow();
    // Never started: the seconds since midnight, as the stopwatch starts at 0.
    if (!stopwatchStart()) return Seconds();
    return std::chrono::duration<double>(steadyNow() - *stopwatchStart()).count();
}

void resetStopwatchForTests() {
    stopwatchStart().reset();
}

void Wacht(double nSeconden, bool lEvents) {
    using namespace std::chrono;
    constexpr auto slice = milliseconds(10);
    // Nothing to wait for a negative or unreadable number; at most a year.
    const double wait = nSeconden > 0 ? std::min(nSeconden, 366.0 * 86400) : 0.0;
    const auto end = steadyNow() + duration_cast<SteadyClock::duration>(duration<double>(wait));
    for (;;) {
        // Runs before the time check, so even a wait of 0 handles events once.
        if (lEvents) ui().pumpEvents();
        const auto left = end - steadyNow();
        if (left <= SteadyClock::duration::zero()) break;
        // Short slices keep the interface responsive; without events the whole remainder is slept
        // at once. The loop then checks the clock again, so waking early does not shorten the
        // wait.
        sleepFor(lEvents ? std::min<SteadyClock::duration>(left, slice) : left);
    }
}

}  // namespace zorv
