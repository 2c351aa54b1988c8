/*
 * Writes the crash report and, separately, formats it for mailing. installErrorReportHandler fixes
 * the path and installs two routes, onTerminate for uncaught exceptions and onFatalSignal for
 * signals, which both append through appendReport. They share the flag `reporting`, so one crash
 * does not write two entries. The signal route builds its line in a stack buffer with the put
 * functions, because the heap may be unusable at that moment.
 */
#include "lib/viewer/error_report.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>
#include <system_error>
#include <vector>

#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/program_folder.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/date.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

OsPath reportPath;  // fixed before any handler can run
// Set by whichever handler comes first and never cleared; a fatal signal that arrives while a
// report is being written goes straight to ending the process.
volatile sig_atomic_t reporting = 0;

// Appends `n` in decimal to buf at pos (async-signal-safe).
size_t putNumber(char* buf, size_t pos, long long n, int minDigits = 1) {
    char digits[24];
    int k = 0;
    if (n < 0) n = 0;
    // Runs at least once, so that 0 still gives a digit. The digits come out lowest first and are
    // copied back reversed: 7 with minDigits 2 gives "07".
    do {
        digits[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k < minDigits) digits[k++] = '0';
    while (k > 0) buf[pos++] = digits[--k];
    return pos;
}

size_t putText(char* buf, size_t pos, const char* text) {
    while (*text) buf[pos++] = *text++;
    return pos;
}

// "YYYY-MM-DD hh:mm:ss UTC" of now, from arithmetic only (async-signal-safe).
size_t putTime(char* buf, size_t pos) {
    const long long t = static_cast<long long>(::time(nullptr));
    long long days = t / 86400, secs = t % 86400;
    // Counts the days from 1 March of year 0, so that a leap day falls at the end of its year.
    // 2000-03-01 is day 11017 and becomes 730485: era 5, day 0 of it.
    days += 719468;
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0: doy 31 gives mp 1 and d 1, which is 1 April. January and
    // February are 10 and 11 and belong to the next calendar year.
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    pos = putNumber(buf, pos, y, 4);
    buf[pos++] = '-';
    pos = putNumber(buf, pos, m, 2);
    buf[pos++] = '-';
    pos = putNumber(buf, pos, d, 2);
    buf[pos++] = ' ';
    pos = putNumber(buf, pos, secs / 3600, 2);
    buf[pos++] = ':';
    pos = putNumber(buf, pos, secs / 60 % 60, 2);
    buf[pos++] = ':';
    pos = putNumber(buf, pos, secs % 60, 2);
    return putText(buf, pos, " UTC");
}

void appendReport(const char* text, size_t size) {
    const int fd =
        os::open(reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    // write may take only part of the text, so the rest is offered again until it is gone or a
    // write fails.
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) break;
        text += n;
        size -= static_cast<size_t>(n);
    }
    ::close(fd);
}

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV (segmentation fault)";
        case SIGABRT:
            return "SIGABRT (abort)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        case SIGFPE:
            return "SIGFPE (floating-point error)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        default:
            return "fatal signal";
    }
}

// Ends by raising the signal again under its default action, so the process still ends by the
// original signal and not with a normal exit.
void onFatalSignal(int sig) {
    if (!reporting) {
        reporting = 1;
        char buf[256];
        size_t pos = putTime(buf, 0);
        pos = putText(buf, pos, " Grovik ended on signal ");
        pos = putNumber(buf, pos, sig);
        pos = putText(buf, pos, " ");
        pos = putText(buf, pos, signalName(sig));
        pos = putText(buf, pos, "\r\n");
        appendReport(buf, pos);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onTerminate() {
    if (!reporting) {
        reporting = 1;
        char stamp[64];
        std::string text(stamp, putTime(stamp, 0));
        text += " Grovik ended on an uncaught exception";
        // Null when terminate was called without an exception being handled; otherwise rethrowing
        // gives access to what().
        if (std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                text += ": ";
                text += ex.what();
            } catch (...) {
            }
        }
        text += "\r\n";
        text += LeesHrtString(LeesPrgStack());
        appendReport(text.data(), text.size());
    }
    // Raises SIGABRT, whose handler finds `reporting` set and only ends the process.
    std::abort();
}

}  // namespace

std::string errorReportFileName() {
    return "Grovik_error.txt";
}

std::string errorReportPath() {
    const std::string dir = programFilesDir();
    return dir.empty() ? errorReportFileName() : dir + "/" + errorReportFileName();
}

void installErrorReportHandler() {
    // Set before the handlers go in, since appendReport reads it and a signal handler should not
    // have to build a path.
    reportPath = pathToUtf8(errorReportPath());
    std::set_terminate(onTerminate);
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) ::sigaction(sig, &sa, nullptr);
}

std::string errorReportText(const std::string& reportFile, const std::string& exeDir) {
    std::string body;
    readWholeFile(reportFile, &body);
    std::string text = "Grovik ran into an error at " + DToC(FileDate(reportFile)) + "<.><.>" +
                       body + "<.><.>=== ExeDirInfo ===<.>";
    if (exeDir.empty()) return text + "ExeDir not found<.>";
    struct Entry {
        std::pair<time_t, long> time;
        std::string name;
        uintmax_t size;
    };
    std::vector<Entry> files;
    const OsPath folder = pathToUtf8(exeDir);
    for (const OsPath& e : os::directory_entries(folder)) {
        struct stat st {};
        // Subfolders are left out, and so is an entry that cannot be examined, such as one deleted
        // since the listing.
        if (os::stat(folder / e, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back({{st.st_mtim.tv_sec, st.st_mtim.tv_nsec},
                         pathFromUtf8(e),
                         static_cast<uintmax_t>(st.st_size)});
    }
    // Oldest first, down to the nanosecond; equal times fall back on the name, so the listing does
    // not depend on the folder's own order.
    std::stable_sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    int n = 0;
    for (const Entry& f : files) {
        ++n;
        char number[16];
        std::snprintf(number, sizeof number, "%02d", n);
        text += std::string(number) + "<9>" + DToC(FileDate(exeDir + "/" + f.name)) + "<9>" +
                f.name + "<9>" + Str(static_cast<double>(f.size) / 1028.0, 8, 0) + "<.>";
    }
    return text;
}

std::string libraryFilePath() {
    // The function's own address lies inside the library, which lets the lookup find the file it
    // was loaded from.
    return pathFromUtf8(os::loaded_file_of(reinterpret_cast<const void*>(&libraryFilePath)));
}

}  // namespace zorv
