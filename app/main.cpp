// Grovik: the table viewer program.

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "lib/viewer/error_report.h"
#include "platform/runtime/cp1252.h"
#include "platform/ui/unattended_ui.h"

int main(int argc, char** argv) {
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
    // The close handler has asked to quit once the window ended; the loop
    // is entered only when something else ended the dialog.
    return app.failed() || shown.problemBoxes() > 0 ? zorv::App::kFailedRun : 0;
}
