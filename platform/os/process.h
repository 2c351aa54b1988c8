#pragma once
// A child process started from an argument list through posix_spawn, never
// through a shell.  A child that is still running when its Process object
// goes away keeps running and is reaped once it has ended.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/runtime/clock.h"

namespace zorv {

class Process {
public:
    enum class WaitResult { Ended, TimedOut, Failed };

    Process() = default;
    /// A child still running is left to run on and reaped later.
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    /// Starts argv[0] with the arguments argv[1..] (Windows-1252 texts; the
    /// program is searched on PATH when it holds no "/").  False when it
    /// could not be started; error() then holds the errno.
    bool start(const std::vector<std::string>& argv);
    /// Waits on the steady clock until the child ends or the time is up.
    WaitResult waitFor(SteadyClock::duration timeout);
    /// Whether a child was started and has not been seen to end.
    bool isRunning() const { return pid_ > 0; }
    /// The child's process id (0 when none runs).
    pid_t pid() const { return pid_; }
    /// The exit status of an ended child; -1 when a signal ended it.
    int exitCode() const { return exitCode_; }
    /// The errno of the last failed start or wait.
    int error() const { return error_; }
    /// Leaves a running child to run on; it is reaped once it has ended.
    void detach();

private:
    pid_t pid_ = 0;
    int exitCode_ = -1;
    int error_ = 0;
};

/// Reaps the children that were left running and have ended since.
void reapLeftChildren();
/// The number of children left running that have not been reaped yet.
size_t leftChildren();

}  // namespace zorv
