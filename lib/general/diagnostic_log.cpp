#include "lib/general/diagnostic_log.h"

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

struct LogState {
    std::vector<LogEntry> entries;
    bool logging = false;
    double secondsStart = 0;
};

LogState& state()
{
    static LogState s;
    return s;
}

std::string timeColumn(double seconds) { return Str(seconds, 8, 2); }

// The routine that called LogInfo, with its line.
std::string routineColumn()
{
    std::string r = ProcName(1);
    if (const int line = ProcLine(1); line != 0) r += " (" + std::to_string(line) + ")";
    return r;
}

}  // namespace

const std::vector<LogEntry>& LogEntries() { return state().entries; }

void resetLogForTests() { state() = LogState(); }

void LogInfo(std::string_view cMode, std::string_view cInfo)
{
    ZORV_ROUTINE("LOGINFO");
    LogState& s = state();
    if (cMode == "ONOFF") {
        if (StartsWith(cInfo, "ON")) {
            s.logging = true;
            s.secondsStart = Seconds();
            s.entries.push_back({timeColumn(0), Time(), "Aktiveren LogInfo"});
        } else if (StartsWith(cInfo, "OFF")) {
            s.logging = false;
            s.entries.push_back({Space(8), Time(), "Deaktiveren LogInfo"});
        } else {
            ToonMelding("W", "Bij mode ONOFF moet cInfo On of OFF zijn.", Value(AlgShellWindow()));
        }
    } else if (Contains(cMode, "ADDINFO")) {
        if (s.logging) s.entries.push_back({timeColumn(Seconds() - s.secondsStart), routineColumn(), std::string(cInfo)});
    }
}

}  // namespace zorv
