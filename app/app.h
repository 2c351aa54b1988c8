#pragma once
// The program's application object: its start method and the main window's
// close handler.

#include <string>
#include <vector>

#include "lib/viewer/frm_grovik.h"

namespace zorv {

/// The main window with the program's close handler: closing it ends the program.
class GrovikWindow : public frmGrovik {
public:
    using frmGrovik::frmGrovik;
    /// The window closes, then the application is asked to quit.
    void Close() override;
};

class App {
public:
    /// The program's arguments (argv[1..]).
    explicit App(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    /// Creates and shows the main window; returns once it has ended.
    void Start();
    /// The file argument as the window gets it: the arguments joined by one
    /// blank and trimmed, empty when it is only quotes or names no file.
    static std::string fileArgument(const std::vector<std::string>& arguments);

private:
    std::vector<std::string> arguments_;
};

}  // namespace zorv
