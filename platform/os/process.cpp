/*
 * Starts child processes, waits for them with a time limit and keeps those that are let go from
 * staying behind as zombies. An object owns at most one unreaped child, marked by a positive pid_.
 * Letting go moves the pid into a list shared by all objects, and each later detach, also the one
 * at the start of start() and in the destructor, sweeps that list.
 */
#include "platform/os/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

extern char** environ;

namespace zorv {
namespace {

std::vector<pid_t>& leftPids() {
    static std::vector<pid_t> pids;
    return pids;
}

}  // namespace

void reapLeftChildren() {
    auto& pids = leftPids();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) {
                                  int status = 0;
                                  // Each pid is asked for by itself and without blocking, so the
                                  // exit status of a child still owned by a Process is not taken
                                  // away from its waitFor.
                                  const pid_t r = ::waitpid(pid, &status, WNOHANG);
                                  // ECHILD means there is nothing left to reap under this pid, so
                                  // it leaves the list as well.
                                  return r == pid || (r < 0 && errno == ECHILD);
                              }),
               pids.end());
}

size_t leftChildren() {
    return leftPids().size();
}

Process::~Process() {
    detach();
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), exitCode_(other.exitCode_), error_(other.error_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        detach();
        pid_ = std::exchange(other.pid_, 0);
        exitCode_ = other.exitCode_;
        error_ = other.error_;
    }
    return *this;
}

void Process::detach() {
    if (pid_ > 0) leftPids().push_back(pid_);
    pid_ = 0;
    reapLeftChildren();
}

bool Process::start(const std::vector<std::string>& argv) {
    // A child from an earlier start is handed to the list first; otherwise its pid would be
    // overwritten and never reaped.
    detach();
    exitCode_ = -1;
    error_ = 0;
    if (argv.empty() || argv[0].empty()) {
        error_ = ENOENT;
        return false;
    }
    std::vector<std::string> utf8;
    utf8.reserve(argv.size());
    for (const auto& a : argv) utf8.push_back(pathToUtf8(a).bytes());
    // The pointers lead into the strings of utf8, which must stay alive and unchanged until the
    // spawn; the list has to end with a null pointer.
    std::vector<char*> args;
    for (auto& a : utf8) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const OsPath program = pathToUtf8(argv[0]);
    const bool search = utf8[0].find('/') == std::string::npos;
    // Both spawn calls return the error number instead of setting errno, hence error_ takes rc.
    const int rc = search ? os::posix_spawnp(&pid, program, nullptr, nullptr, args.data(), environ)
                          : os::posix_spawn(&pid, program, nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        error_ = rc;
        return false;
    }
    pid_ = pid;
    return true;
}

Process::WaitResult Process::waitFor(SteadyClock::duration timeout) {
    if (pid_ <= 0) {
        error_ = ECHILD;
        return WaitResult::Failed;
    }
    // A zero timeout still checks the child once. With 25 ms the sleeps are about 10, 10 and 5 ms,
    // and the child is checked again after the last one.
    const auto end = steadyNow() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = 0;
            return WaitResult::Ended;
        }
        if (r < 0 && errno != EINTR) {
            error_ = errno;
            pid_ = 0;  // not our child any more: nothing left to reap
            return WaitResult::Failed;
        }
        const auto left = end - steadyNow();
        if (left <= SteadyClock::duration::zero()) return WaitResult::TimedOut;
        sleepFor(std::min<SteadyClock::duration>(left, std::chrono::milliseconds(10)));
    }
}

}  // namespace zorv
