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
    /// The start-up step; a run that no one can answer then ends.
    void PostShowDialog() override;
    bool unattended = false;
};

class App {
public:
    /// Exit status of a run in which something failed.
    static constexpr int kFailedRun = 1;

    /// The program's arguments (argv[1..]); `unattended` when no one can
    /// answer, so that the window ends after its start-up step.
    explicit App(std::vector<std::string> arguments, bool unattended = false)
        : arguments_(std::move(arguments)), unattended_(unattended) {}
    /// Creates and shows the main window; returns once it has ended.
    void Start();
    /// Whether the window reported a failure: a file not opened, a failed
    /// selection, a warning, or a checked export not written completely.
    bool failed() const { return failed_; }
    /// The file argument as the window gets it: the arguments joined by one
    /// blank and trimmed, empty when it is only quotes or names no file.
    static std::string fileArgument(const std::vector<std::string>& arguments);

private:
    std::vector<std::string> arguments_;
    bool unattended_ = false;
    bool failed_ = false;
};

}  // namespace zorv
