// Grovik: the table viewer program.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "lib/viewer/error_report.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/ui/unattended_ui.h"

namespace {

// The private runtime folder, for the signal handler below.
zorv::OsPath g_runtimeDir;
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A run stopped by a signal (a time limit, Ctrl+C) removes the folder too (it
// stays empty offscreen), then ends by that signal as before.
extern "C" void removeRuntimeDirAndEnd(int sig) {
    zorv::os::rmdir(g_runtimeDir);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Whether Qt takes `dir` as its runtime folder: one it can make, or a folder
// of this user that no one else can enter.
bool usableRuntimeDir(const zorv::OsPath& dir) {
    struct stat st {};
    if (zorv::os::stat(dir, &st) != 0) return errno == ENOENT;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

// Qt wants a runtime folder of this user alone.  Without XDG_RUNTIME_DIR, or
// with one it refuses, it warns and leaves $TMPDIR/runtime-USER behind (a
// batch run from cron does so every time): this run gets a private one
// (mode 0700), removed at exit.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir() {
        using namespace zorv;
        const OsPath given = os::getenv("XDG_RUNTIME_DIR");
        if (!given.empty() && usableRuntimeDir(given)) return;
        const OsPath name = pathToUtf8("Grovik-runtime-XXXXXX");
        const OsPath temp = os::getenv("TMPDIR");
        if (!temp.empty()) g_runtimeDir = os::mkdtemp(temp / name);
        if (g_runtimeDir.empty()) g_runtimeDir = os::mkdtemp(pathToUtf8("/tmp") / name);
        if (g_runtimeDir.empty()) return;
        setenv("XDG_RUNTIME_DIR", g_runtimeDir.c_str(), 1);
        // Signals the caller ignores stay ignored.
        for (int sig : kEndSignals) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction sa {};
            sa.sa_handler = removeRuntimeDirAndEnd;
            sigemptyset(&sa.sa_mask);
            ::sigaction(sig, &sa, nullptr);
            handled_ |= 1u << sig;
        }
    }
    ~PrivateRuntimeDir() {
        if (g_runtimeDir.empty()) return;
        zorv::os::remove_all(g_runtimeDir);
        for (int sig : kEndSignals)
            if (handled_ & (1u << sig)) ::signal(sig, SIG_DFL);
        unsetenv("XDG_RUNTIME_DIR");
    }
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

private:
    unsigned handled_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const PrivateRuntimeDir runtimeDir;  // outlives the application object
    // Without a display Qt cannot start its usual platform: run offscreen.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(wayland && *wayland)) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const bool unattended = !zorv::UnattendedUi::someoneCanAnswer();
    auto service =
        unattended ? std::make_unique<zorv::UnattendedUi>() : std::make_unique<zorv::QtUi>();
    const zorv::QtUi& shown = *service;
    zorv::setUi(std::move(service));
    zorv::installErrorReportHandler();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(zorv::pathFromUtf8(argv[i]));
    zorv::App app(std::move(arguments), unattended);
    app.Start();
    // Start() returns when the modal main window has ended: the window ran its
    // own event loop and the application's loop is never entered.  The exit
    // status says whether the run failed or showed a warning or an error.
    return app.failed() || shown.problemBoxes() > 0 ? zorv::App::kFailedRun : 0;
}
