#pragma once
// A reader process: a helper program that reads one kind of data file with
// an outside library, under limits, and answers over a two-way pipe in the
// framed messages of mdb_wire.h.  The program is started with posix_spawn
// (no shell) from the folder of libZORV_ALG.so; it limits its own address
// space and processor time, and this side stops it when an answer does not
// come within the time limit.  Window events keep running while it waits.
// A crash, a limit or a malformed answer becomes one status text:
// "The file <name> is damaged or not a valid <kind> file (<reason>)."

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/os_path.h"

namespace zorv::sql {

/// The limits of one reader process ([SQL] ReaderMemoryMB, ReaderSeconds).
struct ReaderLimits {
    uint64_t memoryBytes = uint64_t{1024} << 20;
    int seconds = 60;  ///< processor time of the process, and the wait for one answer

    /// The limits as the settings give them (1024 MB and 60 s when not set or not valid).
    static ReaderLimits fromSettings();
};

class ReaderProcess {
public:
    /// A process that will read `file` (UTF-8, for messages) of `kind` ("Access").
    ReaderProcess(OsPath program, std::string file, std::string kind, ReaderLimits limits);
    /// Stops a process still running and reaps it.
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    /// Starts the program with the limits and then `args`; false with why() set.
    bool start(const std::vector<std::string>& args);
    /// Sends a one-byte command; false with why() set.
    bool send(char command);
    /// Waits for the next message; `payload` stays valid until the next call.
    /// False with why() set when none came whole and well-formed.
    bool receive(char& kind, std::string_view& payload);
    /// Marks the answer as malformed (a payload that does not decode); stops the process.
    void malformed(const std::string& detail);
    /// Why the last call failed: the status text.
    const std::string& why() const { return why_; }

    /// The reader program called `name` beside libZORV_ALG.so.
    static OsPath besideLibrary(const OsPath& name);

private:
    bool fail(const std::string& reason);
    bool fill();
    void stop();
    std::string endReason(int status, long maxRssKb) const;

    OsPath program_;
    std::string file_, kind_;
    ReaderLimits limits_;
    pid_t pid_ = 0;
    int fd_ = -1;
    std::vector<char> buffer_;
    size_t begin_ = 0, end_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    bool broken_ = false;
    std::string why_;
};

}  // namespace zorv::sql
