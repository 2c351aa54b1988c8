#pragma once
// The diagnostic log: an in-memory log, switched on and off, written to a
// file or shown on request, and the dump of live references to dynamic memory.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

/// One line of the log: seconds since logging began, calling routine, text.
struct LogEntry {
    std::string time;
    std::string routine;
    std::string text;
};

/// Runs the log's modes ("ONOFF", "ADDINFO", "FILE", "CLEARINFO",
/// "MAXARRAYLEN", "GarbageCollectorInfo", "write", "show").
void LogInfo(std::string_view cMode, std::string_view cInfo);

/// The entries now held (for tests and dumps).
const std::vector<LogEntry>& LogEntries();

/// Puts the log back to its start state (tests only).
void resetLogForTests();

/// One live reference to dynamic memory.
struct GCDumpRecord {
    int32_t creator = 1;  ///< 1 made by compiled code, else registered at run time
    int32_t type = 0;     ///< 3 float, 5 array, 6 object, 7 string, others
    uintptr_t address = 0;
    uint32_t size = 0;
    uintptr_t reference = 0;
    std::string value;  ///< the value as text; written for floats only
};

/// Writes the live references to dynamic memory through the log to
/// "GCDump.log" (or "GCDump_MMDDHHMM.log") in the working folder and opens it.
void ShowGCDump();
/// The name of a dump type code: "FLOAT", "ARRAY", "OBJECT", "STRING" or "*****".
std::string GCVarType(int32_t nType);

/// Replaces where ShowGCDump takes its records from.  This system keeps no
/// garbage-collected memory, so by default there are none.  An empty
/// function restores the default.
void setGCDumpSource(std::function<std::vector<GCDumpRecord>()> source);

}  // namespace zorv
