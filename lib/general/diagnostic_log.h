#pragma once
// The diagnostic log: an in-memory log, switched on and off, written to a
// file or shown on request.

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

/// Runs the log's modes ("ONOFF", "ADDINFO", "FILE", "CLEARINFO", "write", "show", ...).
void LogInfo(std::string_view cMode, std::string_view cInfo);

/// The entries now held (for tests and dumps).
const std::vector<LogEntry>& LogEntries();

/// Puts the log back to its start state (tests only).
void resetLogForTests();

}  // namespace zorv
