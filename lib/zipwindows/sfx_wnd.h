#pragma once
// The self-extractor options dialog of the zip window: the texts and switches
// of a self-extracting program, edited in the options handed in.

#include "lib/zip/kiv_sfx_options.h"
#include "platform/gui/dialog_window.h"

namespace zorv {

class ComboBox;

class SFXWnd : public DialogWindow {
    Q_OBJECT
public:
    /// The dialog on `owner` for `options` (changed only by OK).
    SFXWnd(WindowPtr owner, KivSFXOptions& options);

    /// The options being edited.
    KivSFXOptions& SFXOpt;

    void PostInit();
    Q_INVOKABLE void OkPB();
    Q_INVOKABLE void CancelPB();
    Q_INVOKABLE void HelpPB();
    void ButtonClick(const ControlEvent& event) override;

    /// The help text, lines joined by CR LF.
    static std::string helpText();
    ComboBox* overwriteList() const { return list_; }

private:
    ComboBox* list_ = nullptr;
};

}  // namespace zorv
