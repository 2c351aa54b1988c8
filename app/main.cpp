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
    // The close handler has asked to quit once the window ended; the loop
    // is entered only when something else ended the dialog.
    return 0;
}
