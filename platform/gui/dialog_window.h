#pragma once
// A dialog window: modal or modeless, built from a template.  A modal `Show`
// returns when the dialog has ended and calls `PostShowDialog` once the
// dialog is visible.

#include "platform/gui/gui_window.h"
#include "platform/runtime/value.h"
#include "zorv_alg_export.h"

namespace zorv {

class ZORV_ALG_EXPORT DialogWindow : public GuiWindow {
    Q_OBJECT
public:
    /// A dialog on `owner` from the template `templateName` (name case ignored).
    DialogWindow(WindowPtr owner, std::string_view templateName, bool modal = true,
                 const ControlClasses& classes = {});

    bool isModalDialog() const { return modal_; }
    /// Shows the dialog; a modal one runs until `EndDialog` and returns its result.
    int Show();
    /// Ends the dialog with a result, without asking `QueryClose`.
    void EndDialog(int result = 0);
    /// Called once the modal dialog is visible.
    virtual void PostShowDialog();
    /// Closing ends the dialog.
    void Close() override;

    /// Ends the dialog (`EndDialog` without a result); returns the window.
    GuiWindow& SluitWindow() override;
    /// Places the dialog at x, y in the shell window's canvas: every window
    /// between the dialog and the shell window takes off its origin and 3
    /// pixels of frame; a coordinate that is not a number gives 0.
    DialogWindow& OriginToShell(const Value& x, const Value& y);
    /// Captures the window into an image file (".PNG" added to a name without
    /// a point), cutting `margin` pixels from every side; TRUE when the file is there.
    bool WindowToPicture(std::string_view fileName, const Value& margin = {});

protected:
    void reject() override;

private:
    bool modal_;
};

}  // namespace zorv
