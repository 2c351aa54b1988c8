// Grovik: the table viewer program.

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "lib/viewer/error_report.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/ui/unattended_ui.h"

namespace {

// Qt wants a runtime folder of this user alone.  Without XDG_RUNTIME_DIR it
// warns and leaves $TMPDIR/runtime-USER behind (a batch run from cron does
// so every time): this run gets a private one (mode 0700), removed at exit.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir() {
        using namespace zorv;
        if (!os::getenv("XDG_RUNTIME_DIR").empty()) return;
        const OsPath name = pathToUtf8("Grovik-runtime-XXXXXX");
        const OsPath temp = os::getenv("TMPDIR");
        if (!temp.empty()) folder_ = os::mkdtemp(temp / name);
        if (folder_.empty()) folder_ = os::mkdtemp(pathToUtf8("/tmp") / name);
        if (!folder_.empty()) setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    ~PrivateRuntimeDir() {
        if (folder_.empty()) return;
        zorv::os::remove_all(folder_);
        unsetenv("XDG_RUNTIME_DIR");
    }
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

private:
    zorv::OsPath folder_;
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
