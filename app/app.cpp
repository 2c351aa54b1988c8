/*
 * Runs the main window for one session and turns the command line into its file argument. Start()
 * sets that argument and the unattended flag before Show(), because the start-up step reads the
 * flag, and keeps the window's failure result afterwards. Closing the window also quits the
 * application.
 */
#include "app/app.h"

#include <QCoreApplication>

#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "platform/runtime/text.h"

namespace zorv {

void GrovikWindow::Close() {
    frmGrovik::Close();
    QCoreApplication::quit();
}

void GrovikWindow::PostShowDialog() {
    frmGrovik::PostShowDialog();
    if (unattended && isVisible()) Close();  // no one is there to close it
}

std::string App::fileArgument(const std::vector<std::string>& arguments) {
    // An unquoted path with blanks arrives in pieces: "my" and "table.dbf" become "my table.dbf"
    // again.
    std::string joined;
    for (const std::string& a : arguments) {
        if (!joined.empty()) joined += ' ';
        joined += a;
    }
    std::string argument = AllTrim(joined);
    for (const char* quotes : {"''", "\"\"", "'", "\""})
        if (argument == quotes) {
            argument.clear();
            break;
        }
    return !argument.empty() && fileExists(argument) ? argument : std::string();
}

void App::Start() {
    GrovikWindow window({}, Value(3));
    AlgShellWindow(window.handle());
    window.cFileNmParameter = fileArgument(arguments_);
    window.unattended = unattended_;
    window.Show();
    failed_ = window.hadFailure();
}

}  // namespace zorv
