#pragma once
// The zip package's one-line input dialog: a prompt, an edit field, "Ok" and
// "Cancel", built from the template KIVINPUTDLG.  Always modal.

#include <string>
#include <string_view>

#include "platform/gui/dialog_window.h"

namespace zorv {

class FixedText;
class PushButton;
class SingleLineEdit;

class KivInputDlg : public DialogWindow {
    Q_OBJECT
public:
    explicit KivInputDlg(WindowPtr owner = {});

    /// The text: put into the field by `Show`, read back from it on OK.
    std::string Input;

    /// The prompt above the field.
    std::string Prompt() const;
    void Prompt(std::string_view text);
    /// The captions of the two buttons.
    void Ok(std::string_view text);
    void Cancel(std::string_view text);
    /// Shows the typed characters as "*" (passwords).
    void Masked(bool on);

    /// Runs the dialog; on OK (result 1) `Input` takes the field's text.
    int Show();

    Q_INVOKABLE void OkPB();
    Q_INVOKABLE void CancelPB();

    SingleLineEdit* valueText() const { return value_; }

private:
    SingleLineEdit* value_ = nullptr;
    FixedText* prompt_ = nullptr;
    PushButton* ok_ = nullptr;
    PushButton* cancel_ = nullptr;
};

}  // namespace zorv
