/*
 * Keeps one process-wide log in memory and runs it through text modes. LogInfo first does the
 * mode's own work on the shared state, then writes or shows the text that logText builds from the
 * entries. Entries are added only between ONOFF "ON" and "OFF", and a file name must be set with
 * FILE before anything can be written. ShowGCDump is a client of the same log: it takes records
 * from a replaceable source, clears what the log held, and sends its report through LogInfo.
 */
#include "lib/general/diagnostic_log.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/shell.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

constexpr size_t kDumpRoom = 100;

struct LogState {
    std::vector<LogEntry> entries;
    std::string fileNm;
    bool logging = false;
    bool writeAll = false;
    bool memoryInfo = false;
    // Widest routine column among the entries added since the last ON; logText lines up the text
    // column by it.
    size_t procLen = 0;
    double secondsStart = 0;
    size_t maxLen = 40;
};

// A function-local static is built at first use, so code that logs during static initialisation
// finds it ready.
LogState& state() {
    static LogState s;
    return s;
}

std::function<std::vector<GCDumpRecord>()>& dumpSource() {
    static std::function<std::vector<GCDumpRecord>()> source;
    return source;
}

std::string timeColumn(double seconds) {
    return Str(seconds, 8, 2);
}

// The routine that called LogInfo, with its line.
std::string routineColumn() {
    // Level 1 is the caller because LogInfo registers itself with ZORV_ROUTINE and the helpers in
    // between do not. Registering addEntry or this function as well would shift the level.
    std::string r = ProcName(1);
    if (const int line = ProcLine(1); line != 0) r += " (" + std::to_string(line) + ")";
    return r;
}

// Resident memory of the process in MB: the figure the memory columns show.
long memoryFigure() {
    // The second field of statm counts resident pages: 5120 pages of 4096 bytes give 20 MB. Both
    // counts start at 0, so an unreadable file yields 0.
    auto in = os::ifstream(pathToUtf8("/proc/self/statm"));
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

void addEntry(std::string_view cMode, std::string_view cInfo) {
    LogState& s = state();
    LogEntry e{timeColumn(Seconds() - s.secondsStart), routineColumn(), std::string(cInfo)};
    if (Contains(cMode, "garbagecollectorinfo") || s.memoryInfo) {
        // The memory part takes 11 characters: a blank, three digits, " -> " and three digits.
        // Padding the name to procLen - 11 puts the figures of successive entries under each
        // other; at procLen 30 the name is filled to 19.
        if (s.procLen > 11 && e.routine.size() < s.procLen - 11)
            e.routine.resize(s.procLen - 11, ' ');
        // Measured before and after malloc_trim hands free heap pages back to the system, so the
        // pair shows how much was merely held in reserve.
        e.routine += " " + Str(static_cast<double>(memoryFigure()), 3);
        ::malloc_trim(0);
        e.routine += " -> " + Str(static_cast<double>(memoryFigure()), 3);
    }
    s.procLen = std::max(s.procLen, e.routine.size());
    s.entries.push_back(std::move(e));
    // Trimming waits until the log is twice the limit, so the copying is not repeated for each
    // entry. With maxLen 40 the 81st entry sets it off: the first entry, a marker line and the
    // entries from index 39 on remain, 44 in all. The first entry survives each trim, which keeps
    // the start of the session visible.
    if (s.entries.size() > 2 * s.maxLen) {
        std::vector<LogEntry> kept;
        kept.push_back(s.entries.front());
        kept.push_back(
            {timeColumn(Seconds() - s.secondsStart), "", "Copy last " + std::to_string(s.maxLen)});
        const size_t from = s.maxLen == 0 ? 0 : s.maxLen - 1;  // position maxLen, from 1
        kept.insert(kept.end(), s.entries.begin() + static_cast<long>(from), s.entries.end());
        s.entries = std::move(kept);
    }
}

std::string logText() {
    const LogState& s = state();
    std::string out;
    for (const LogEntry& e : s.entries) {
        std::string routine = e.routine;
        // Pads to the common width but also cuts: a routine wider than procLen loses its tail,
        // which can happen to entries made before ON set the width back to 0.
        routine.resize(s.procLen, ' ');
        out += e.time + " " + routine + " " + e.text + std::string(CRLF);
    }
    // A test version appends the log's own state, so there the text is not empty even without
    // entries.
    if (TestVersie()) {
        const auto tf = [](bool b) { return b ? "T" : "F"; };
        out += std::string(CRLF) + "---------------" + std::string(CRLF);
        out += "      cFileNm: " + s.fileNm + std::string(CRLF);
        out += "     lLogging: " + std::string(tf(s.logging)) + std::string(CRLF);
        out += "    lWriteAll: " + std::string(tf(s.writeAll)) + std::string(CRLF);
        out += "    dwProcLen: " + std::to_string(s.procLen) + std::string(CRLF);
        out += "fSecondsStart: " + NTrim(s.secondsStart) + std::string(CRLF);
    }
    return out;
}

void warn(const std::string& text) {
    ToonMelding("W", text, Value(AlgShellWindow()));
}

}  // namespace

const std::vector<LogEntry>& LogEntries() {
    return state().entries;
}

// Puts back the defaults of the log state only; a source set with setGCDumpSource stays in place.
void resetLogForTests() {
    state() = LogState();
}

void setGCDumpSource(std::function<std::vector<GCDumpRecord>()> source) {
    dumpSource() = std::move(source);
}

void LogInfo(std::string_view cMode, std::string_view cInfo) {
    ZORV_ROUTINE("LOGINFO");
    LogState& s = state();
    const bool write = Contains(cMode, "write");
    const bool show = Contains(cMode, "show");

    // 1. The mode's own work.
    if (Contains(cMode, "FILE")) {
        // The branches look for a word inside the mode, so one call can combine work with output:
        // "ADDINFO write" adds the entry and then writes the file. ONOFF and CLEARINFO must match
        // exactly and cannot be combined.
        s.fileNm = std::string(cInfo);
    } else if (Contains(cMode, "MAXARRAYLEN")) {
        // Negative limits become 0 before the cast, since converting a negative double to size_t
        // is undefined.
        s.maxLen = static_cast<size_t>(std::max(0.0, Val(cInfo)));
    } else if (Contains(cMode, "GarbageCollectorInfo")) {
        s.memoryInfo = !s.memoryInfo;
    } else if (cMode == "ONOFF") {
        if (StartsWith(cInfo, "ON")) {
            s.logging = true;
            // Restarts the column width and the clock but leaves older entries in the log; their
            // times still count from the earlier start.
            s.procLen = 0;
            s.secondsStart = Seconds();
            s.entries.push_back({timeColumn(0), Time(), "Aktiveren LogInfo"});
            // From here on each LogInfo call rewrites the whole file, including the OFF call, so
            // the closing line reaches it too.
            if (Contains(cInfo, "write")) s.writeAll = true;
        } else if (StartsWith(cInfo, "OFF")) {
            s.logging = false;
            s.entries.push_back({Space(8), Time(), "Deaktiveren LogInfo"});
        } else {
            ZORV_LINE();
            warn("Bij mode ONOFF moet cInfo On of OFF zijn.");
        }
    } else if (cMode == "CLEARINFO") {
        s.entries.clear();
        // Deletes the file named at this moment, so a new name must be set with FILE before
        // CLEARINFO.
        if (fileExists(s.fileNm)) FileDel(s.fileNm);
    } else if (Contains(cMode, "ADDINFO")) {
        // Without logging the text is dropped silently, so callers may leave their ADDINFO calls
        // in place.
        if (s.logging) addEntry(cMode, cInfo);
    } else if (!write && !show) {
        ZORV_LINE();
        warn("Onbekende mode: " + std::string(cMode));
    }

    // 2. and 3. Writing and showing.
    if (!write && !show && !s.writeAll) return;
    const std::string text = logText();
    if (write || s.writeAll) {
        if (s.fileNm.empty()) {
            ZORV_LINE();
            warn("Bij mode WRITE moet cFileNm gevuld zijn.");
        } else if (!writeWholeFile(s.fileNm, text)) {
            ZORV_LINE();
            warn("Info niet naar bestand " + s.fileNm + " kunnen schrijven.");
        } else if (show) {
            ToonTekstBestand(s.fileNm);
        }
    } else if (show) {
        if (!text.empty()) {
            // Show without writing prefers the entries in memory and falls back on an existing
            // file only when there is no text.
            ToonMelding("VRT-Logged Info", text, Value(AlgShellWindow()));
        } else if (fileExists(s.fileNm)) {
            ToonTekstBestand(s.fileNm);
        } else if (!Contains(cMode, "FILE")) {
            ZORV_LINE();
            warn("Er is geen LogInfo te tonen.");
        }
    }
}

std::string GCVarType(int32_t nType) {
    switch (nType) {
        case 3:
            return "FLOAT";
        case 5:
            return "ARRAY";
        case 6:
            return "OBJECT";
        case 7:
            return "STRING";
        default:
            return "*****";
    }
}

void ShowGCDump() {
    ZORV_ROUTINE("SHOWGCDUMP");
    ui().pumpEvents();
    ::malloc_trim(0);
    std::vector<GCDumpRecord> records = dumpSource() ? dumpSource()() : std::vector<GCDumpRecord>();
    const size_t n = records.size();
    // The count was taken before the cut, so the heading still reports the full number when only
    // 100 records are printed.
    if (records.size() > kDumpRoom) records.resize(kDumpRoom);

    std::string fileNm = "GCDump.log";
    // Small dumps reuse one file name; from three records on the local time goes into the name, so
    // 5 March 14:07 gives GCDump_03051407.log and earlier large dumps are kept.
    if (n >= 3) {
        const std::time_t t = WallClock::to_time_t(clockNow());
        std::tm tm{};
        localtime_r(&t, &tm);
        char buf[32];
        std::snprintf(buf, sizeof buf, "GCDump_%02d%02d%02d%02d.log", tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min);
        fileNm = buf;
    }
    const auto address = [](uintptr_t a) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(a));
        return std::string(buf);
    };
    const std::string dashes = Replicate("-", 57);

    LogInfo("FILE", fileNm);
    LogInfo("CLEARINFO", "");
    // Each record takes six lines, so 100 records need 600. The default limit of 40 would trim the
    // report from the 81st entry on.
    LogInfo("MAXARRAYLEN", "1000");
    LogInfo("ONOFF", "ON");
    LogInfo("ADDINFO", "Active references to dynamic memory: " + std::to_string(n));
    LogInfo("ADDINFO", dashes);
    if (n >= kDumpRoom) {
        LogInfo("ADDINFO", " Maximum Entries inserted - Possibly more existed");
        LogInfo("ADDINFO", dashes);
    }
    for (const GCDumpRecord& r : records) {
        LogInfo("ADDINFO",
                std::string("Created by : ") + (r.creator == 1 ? "Compiler" : "RegisterKID()"));
        LogInfo("ADDINFO", "Dyn.Addr.  : " + address(r.address) + " Ref: " + address(r.reference));
        LogInfo("ADDINFO", "Size       : " + std::to_string(r.size));
        LogInfo("ADDINFO", "Type       : " + GCVarType(r.type));
        // Strings may hold passwords: only numbers show their value.
        LogInfo("ADDINFO",
                "Value      : " + (r.type == 3 ? r.value : std::string("(niet getoond)")));
        LogInfo("ADDINFO", dashes);
    }
    LogInfo("ONOFF", "OFF");
    // The mode holds both words: the file is written first and then opened from disk.
    LogInfo("write|show", "");
}

}  // namespace zorv
