/*
 * Starts a helper program on one end of a socket pair, sends it one-byte commands and cuts its
 * byte stream into framed messages. start() comes first; receive() then calls fill() until a whole
 * message lies in buffer_, where begin_ and end_ enclose the bytes not yet consumed. Failures
 * while talking to the reader end in fail(), which kills and reaps it and keeps the reason. From
 * then on send() and receive() refuse until start() is called again.
 */
#include "platform/sql/reader_process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime/clock.h"
#include "platform/runtime/os_files.h"
#include "platform/settings/settings.h"
#include "platform/sql/mdb_wire.h"
#include "platform/ui/ui_service.h"

extern char** environ;

namespace zorv::sql {

namespace {

// The longest single wait in poll(), and so the longest gap between two rounds of window events
// while no answer comes.
constexpr auto pumpSlice = std::chrono::milliseconds(50);
constexpr size_t readChunk = 1u << 20;

// A positive whole number from the settings; `fallback` when absent or not one.
long long positiveSetting(const char* key, long long fallback, long long most) {
    const std::string text = Settings::instance().value("SQL", key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would make a good number
    // look bad. Trailing characters are refused too: "60 s" gives the fallback.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v <= 0 || v > most) return fallback;
    return v;
}

std::string signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "a memory access fault";
        case SIGBUS:
            return "a bus error";
        case SIGFPE:
            return "an arithmetic fault";
        case SIGILL:
            return "an illegal instruction";
        case SIGABRT:
            return "an abort";
        case SIGTRAP:
            return "a trap";
        case SIGKILL:
            return "a kill signal";
        default:
            return "signal " + std::to_string(sig);
    }
}

}  // namespace

ReaderLimits ReaderLimits::fromSettings() {
    ReaderLimits l;
    // The cap of 1 << 20 MB keeps the shift to bytes within 64 bits; the default of 1024 MB
    // becomes 1073741824 bytes.
    l.memoryBytes = static_cast<uint64_t>(positiveSetting("ReaderMemoryMB", 1024, 1 << 20)) << 20;
    l.seconds = static_cast<int>(positiveSetting("ReaderSeconds", 60, 24 * 3600));
    return l;
}

OsPath ReaderProcess::besideLibrary(const OsPath& name) {
    // The address of this very function tells which loaded file contains it. Symbolic links are
    // then resolved, so the folder is the one where the library really lies.
    const OsPath loaded =
        os::loaded_file_of(reinterpret_cast<const void*>(&ReaderProcess::besideLibrary));
    if (loaded.empty()) return name;
    const OsPath lib = os::realpath(loaded).empty() ? loaded : os::realpath(loaded);
    const size_t slash = lib.bytes().find_last_of('/');
    return (slash == std::string::npos ? OsPath() : lib.substr(0, slash + 1)) + name;
}

ReaderProcess::ReaderProcess(OsPath program, std::string file, std::string kind,
                             ReaderLimits limits)
    : program_(std::move(program)),
      file_(std::move(file)),
      kind_(std::move(kind)),
      limits_(limits) {}

ReaderProcess::~ReaderProcess() {
    stop();
}

// Can be called repeatedly, since both members are reset. The wait after the kill leaves no
// zombie, and clearing pid_ keeps a later call from signalling a number the system has given to
// another process.
void ReaderProcess::stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = 0;
}

// Returns false so that callers can end with `return fail(...)`.
bool ReaderProcess::fail(const std::string& reason) {
    stop();
    broken_ = true;
    why_ = "The file " + file_ + " is damaged or not a valid " + kind_ + " file (" + reason + ").";
    return false;
}

void ReaderProcess::malformed(const std::string& detail) {
    fail("the reader's answer is malformed: " + detail);
}

bool ReaderProcess::start(const std::vector<std::string>& args) {
    stop();
    broken_ = false;
    why_.clear();
    // Drops bytes left over from an earlier process; the buffer itself keeps its size for reuse.
    begin_ = end_ = 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        why_ = "The file " + file_ + " cannot be read: " + std::strerror(errno) + ".";
        return false;
    }
    std::vector<std::string> argv = {program_.bytes(), std::to_string(limits_.memoryBytes),
                                     std::to_string(limits_.seconds)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers lead into the strings of `argv`, which must stay unchanged until the spawn is
    // done.
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Must follow the duplications, because pair[1] is normally among the descriptors closed here.
    // The reader thus inherits none of the program's other open files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals survive an exec. They are reset so that SIGXCPU or a crash
    // really ends the reader and endReason() can name the signal.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGXCPU, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTERM, SIGINT})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = os::posix_spawn(&pid, program_, &actions, &attr, raw.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        ::close(pair[0]);
        // posix_spawn returns its error number and does not report it through errno.
        why_ = "The file " + file_ + " cannot be read: the reader program " + program_.bytes() +
               " cannot be started (" + std::strerror(rc) + ").";
        return false;
    }
    // Only pair[0] remains open on this side. Were pair[1] still open here, recv() would not see
    // the end of the stream when the reader exits.
    pid_ = pid;
    fd_ = pair[0];
    return true;
}

bool ReaderProcess::send(char command) {
    if (broken_) return false;
    for (;;) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // whole program.
        const ssize_t n = ::send(fd_, &command, 1, MSG_NOSIGNAL);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        // The reader went away: its end says why.
        begin_ = end_;
        deadline_ = steadyNow() + std::chrono::seconds(limits_.seconds);
        char kind = 0;
        std::string_view payload;
        // Reading on normally reaches the end of the stream, where fill() collects the exit status
        // and sets the reason. If a complete message turns up instead, broken_ is still false and
        // the general reason is used.
        receive(kind, payload);
        if (!broken_) fail("the reader stopped taking commands");
        return false;
    }
}

std::string ReaderProcess::endReason(int status, long maxRssKb) const {
    const uint64_t limitMb = limits_.memoryBytes >> 20;
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGXCPU)
            return "the reader used up its processor time of " + std::to_string(limits_.seconds) +
                   " s";
        // The peak is in kilobytes. With a limit of 1024 MB, 524288 KB or more counts as being at
        // the limit; half is enough because the limit is on address space, of which only a part is
        // resident.
        std::string reason = "the reader crashed with " + signalName(sig);
        // Allocations fail at the limit; what follows is a crash or an abort.
        if (static_cast<uint64_t>(maxRssKb) >= limitMb * 1024 / 2)
            reason += " at its memory limit of " + std::to_string(limitMb) + " MB";
        return reason;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Even a normal exit is a failure here, because fill() runs only while a message is still
    // incomplete.
    if (code == 0) return "the reader's answer is malformed: it ends early";
    if (code == 4) return "the reader cannot set its limits";
    return "the reader ended with code " + std::to_string(code);
}

// Reads what the reader sent; waits in slices with window events running.
bool ReaderProcess::fill() {
    for (;;) {
        const auto left = deadline_ - steadyNow();
        if (left <= SteadyClock::duration::zero())
            return fail("no answer from the reader within " + std::to_string(limits_.seconds) +
                        " s");
        pollfd p{fd_, POLLIN, 0};
        // Rounded up to whole milliseconds: a remainder of 0.4 ms would otherwise become 0 and
        // make the loop spin until the deadline.
        const auto slice = std::min<SteadyClock::duration>(left, pumpSlice);
        const int r = ::poll(
            &p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
        if (r < 0 && errno != EINTR) return fail(std::string("poll: ") + std::strerror(errno));
        if (r <= 0) {
            ui().pumpEvents();
            continue;
        }
        // Keeps at least 256 KB free for the next read. Consumed bytes at the front are reclaimed
        // first, and the buffer grows only if that is not enough; the first call makes it 1 MB.
        if (buffer_.size() - end_ < readChunk / 4) {
            if (begin_ > 0) {
                std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
                end_ -= begin_;
                begin_ = 0;
            }
            if (buffer_.size() - end_ < readChunk / 4)
                buffer_.resize(std::max(buffer_.size() * 2, end_ + readChunk));
        }
        const ssize_t n = ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
        if (n > 0) {
            end_ += static_cast<size_t>(n);
            return true;
        }
        // Nothing to read after all, so back to waiting. A return of 0 or another error goes on to
        // the end of the process.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // The reader closed its end: it ended, or is about to.
        ::close(fd_);
        fd_ = -1;
        int status = 0;
        rusage usage{};
        // The socket can close before the process has ended, so the status is polled every 2 ms up
        // to the deadline; a blocking wait could hang on a reader that never exits.
        for (;;) {
            const pid_t w = ::wait4(pid_, &status, WNOHANG, &usage);
            if (w == pid_) break;
            if (w < 0 && errno != EINTR) return fail("the reader vanished");
            if (steadyNow() >= deadline_)
                return fail("no answer from the reader within " + std::to_string(limits_.seconds) +
                            " s");
            ::usleep(2000);
        }
        // Already reaped, so stop(), called by fail(), must not signal or wait for this number.
        pid_ = 0;
        return fail(endReason(status, usage.ru_maxrss));
    }
}

bool ReaderProcess::receive(char& kind, std::string_view& payload) {
    if (broken_ || fd_ < 0) {
        if (why_.empty()) fail("the reader is not running");
        return false;
    }
    // One deadline covers the head and the payload together, so a reader that trickles bytes
    // cannot extend it.
    deadline_ = steadyNow() + std::chrono::seconds(limits_.seconds);
    while (end_ - begin_ < mdbwire::HeadSize)
        if (!fill()) return false;
    kind = buffer_[begin_];
    uint32_t length = 0;
    std::memcpy(&length, buffer_.data() + begin_ + 1, sizeof length);
    // strchr also finds the terminating NUL of the list, hence the separate test for 0.
    if (!std::strchr("CXHBE", kind) || kind == 0) {
        malformed("unknown message");
        return false;
    }
    // Checked before the buffer is sized, so a wrong length cannot cause a huge allocation.
    if (length > mdbwire::MaxPayload) {
        malformed("a message of " + std::to_string(length) + " bytes");
        return false;
    }
    const size_t whole = mdbwire::HeadSize + length;
    // The payload is handed out as one view, so the message must fit in one stretch. With 1048576
    // bytes, begin_ at 900000 and a message of 200005, only 148576 remain: the unread bytes move
    // to the front and no growth is needed.
    if (buffer_.size() - begin_ < whole) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        if (buffer_.size() < whole) buffer_.resize(whole + readChunk);
    }
    while (end_ - begin_ < whole)
        if (!fill()) return false;
    // Taken only after the loop, since fill() may move the bytes or the buffer.
    payload = std::string_view(buffer_.data() + begin_ + mdbwire::HeadSize, length);
    begin_ += whole;
    return true;
}

}  // namespace zorv::sql
