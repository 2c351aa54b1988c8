#pragma once
// The UI service of a run that no one can answer (no display, or Qt's
// offscreen platform): every box is printed to standard error, caption and
// text, and answered with the choice that changes nothing: OK for a message,
// No for a question, Cancel where a box has it; dialogs count as cancelled.

#include <string>

#include "platform/ui/qt_ui.h"

namespace zorv {

class UnattendedUi : public QtUi {
public:
    int messageBox(const MessageBoxRequest& request) override;
    void progressWindow(const ProgressRequest& request) override;
    int choose(const ChoiceRequest& request) override;
    std::optional<std::string> lineInput(const LineInputRequest& request) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    /// Printed as an error: the window that shows it is seen by no one.
    void failureInWindow(const std::string& caption, const std::string& text) override;

    /// The answer an unattended run gives to a box of this style.
    static int unattendedAnswer(uint32_t style);
    /// Whether a user can answer a box: false without a display (no DISPLAY
    /// or WAYLAND_DISPLAY) or on Qt's offscreen or minimal platform.
    static bool someoneCanAnswer();

private:
    void print(const std::string& kind, const std::string& caption, const std::string& text);
};

}  // namespace zorv
