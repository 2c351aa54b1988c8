/*
 * Binds the controls of the dialog template to members and moves one line of text between Input
 * and the edit field. Callers set prompt, captions and Input first, then call Show, which returns
 * when a button handler ends the dialog with 1 for OK or 2 for Cancel.
 */
#include "lib/zip/kiv_input_dlg.h"

#include "platform/gui/fixed_text.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"

namespace zorv {

KivInputDlg::KivInputDlg(WindowPtr owner) : DialogWindow(std::move(owner), "KIVINPUTDLG", true) {
    // The numbers are control ids in the template. The later methods test each pointer before use.
    value_ = control<SingleLineEdit>(100);
    ok_ = control<PushButton>(101);
    cancel_ = control<PushButton>(102);
    prompt_ = control<FixedText>(103);
    Caption("Caption");
}

std::string KivInputDlg::Prompt() const {
    return prompt_ ? prompt_->TextValue() : std::string();
}

void KivInputDlg::Prompt(std::string_view text) {
    if (prompt_) prompt_->TextValue(text);
}

void KivInputDlg::Ok(std::string_view text) {
    if (ok_) ok_->TextValue(text);
}

void KivInputDlg::Cancel(std::string_view text) {
    if (cancel_) cancel_->TextValue(text);
}

void KivInputDlg::Masked(bool on) {
    if (value_) value_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

int KivInputDlg::Show() {
    // An empty Input leaves the field's present text alone.
    if (!Input.empty() && value_) value_->TextValue(Input);
    if (value_) value_->setFocus();
    const int result = DialogWindow::Show();
    if (result == 1 && value_) Input = value_->TextValue();
    return result;
}

void KivInputDlg::OkPB() {
    // Input is stored before the dialog ends, so it is already current when Show gets its result.
    if (value_) Input = value_->TextValue();
    EndDialog(1);
}

void KivInputDlg::CancelPB() {
    // Input is not touched here, so it keeps the value it had before.
    EndDialog(2);
}

}  // namespace zorv
