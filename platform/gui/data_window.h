#pragma once
// A data window: a modeless, sizeable top-level window whose canvas holds a
// child dialog template.

#include "platform/gui/gui_window.h"

namespace zorv {

class DataWindow : public GuiWindow {
    Q_OBJECT
public:
    /// A data window on `owner` showing the template `templateName` (name case ignored).
    DataWindow(WindowPtr owner, std::string_view templateName, const ControlClasses& classes = {});

    /// Asks the window to close, through `QueryClose`.
    void EndWindow() { close(); }

    /// Closes the window through `EndWindow`; returns the window.
    GuiWindow& SluitWindow() override;
    /// Makes the frame fixed (no sizing, no maximise box) at once; returns the window.
    DataWindow& GeenResize();
    /// Prints the window on the printer of the shell window; returns the window.
    DataWindow& UitvoerPrintWindow();

protected:
    void reject() override {}
};

}  // namespace zorv
