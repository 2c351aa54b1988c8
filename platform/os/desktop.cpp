#include "platform/os/desktop.h"

#include <QDesktopServices>
#include <QUrl>
#include <cerrno>
#include <chrono>

#include "platform/os/process.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

// The shell's code for a program that could not be started.
int spawnError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return 2;
        case ENOMEM:
        case EAGAIN:
            return 8;
        case EACCES:
        case ENOEXEC:
            return 11;
        default:
            return 0;
    }
}

// Runs a helper that hands the work on and ends; waits a moment for its
// verdict and leaves it running when it takes longer.
int runHelper(const std::vector<std::string>& argv, int (*exitError)(int)) {
    Process p;
    if (!p.start(argv)) return p.error() == ENOENT ? 31 : spawnError(p.error());
    if (p.waitFor(std::chrono::seconds(3)) != Process::WaitResult::Ended) return kShellOk;
    return p.exitCode() == 0 ? kShellOk : exitError(p.exitCode());
}

// xdg-open: 2 the file does not exist, 3 no tool for it, 4 the action failed.
int openExitError(int code) {
    return code == 2 ? 2 : code == 3 || code == 4 ? 31 : 1;
}

int printExitError(int) {
    return 1;
}

}  // namespace

int desktopOpen(const std::string& target) {
    return runHelper({"xdg-open", target}, openExitError);
}

int desktopOpenWith(const std::string& program, const std::string& argument) {
    Process p;
    if (!p.start({program, argument})) return spawnError(p.error());
    p.detach();
    return kShellOk;
}

int desktopPrint(const std::string& path) {
    return runHelper({"lp", "--", path}, printExitError);
}

int desktopOpenUrl(const std::string& url) {
    const QUrl u(QString::fromStdString(pathToUtf8(url).bytes()), QUrl::TolerantMode);
    if (!u.isValid()) return 2;
    return QDesktopServices::openUrl(u) ? kShellOk : 31;
}

}  // namespace zorv
