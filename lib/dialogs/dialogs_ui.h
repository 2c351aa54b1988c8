#pragma once
// The UI service of the library: Qt's boxes and file dialogs, and the
// library's own windows for progress, status lines, choice lists and line
// input.  Installed as the process's service when the library is loaded.

#include <string>
#include <vector>

#include "platform/ui/qt_ui.h"

namespace zorv {

class DialogsUi : public QtUi {
public:
    /// A progress window with the text, counting down when asked.
    void progressWindow(const ProgressRequest& request) override;
    /// The choice list; the item number chosen, 0 on cancel.
    int choose(const ChoiceRequest& request) override;
    /// The one-line input; nothing when closed without "OK".
    std::optional<std::string> lineInput(const LineInputRequest& request) override;
    /// A status line: a new caption opens a level, an empty text closes the caption's level.
    void status(const std::string& caption, const std::string& text) override;

private:
    std::vector<std::string> open_;
};

}  // namespace zorv
