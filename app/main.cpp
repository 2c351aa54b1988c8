// Grovik: the table viewer program.

#include <QApplication>

#include "app/app.h"
#include "lib/viewer/error_report.h"
#include "platform/runtime/cp1252.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    zorv::installErrorReportHandler();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(zorv::utf8ToAnsi(argv[i]));
    zorv::App app(std::move(arguments));
    app.Start();
    // Start() returns when the modal main window has ended: the window ran
    // its own event loop.  The program ends here; the application's event
    // loop is never entered, so the close handler's quit has nothing to stop.
    return 0;
}
