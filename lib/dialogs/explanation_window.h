#pragma once
// The explanation window: a small modeless window that shows a fixed text in
// white bold letters; it takes no input and its program closes it.

#include <string_view>

#include "platform/gui/dialog_window.h"

namespace zorv {

class FixedText;

class frmToelichting : public DialogWindow {
    Q_OBJECT
public:
    /// An explanation window at the lower left corner of `owner`'s canvas.
    explicit frmToelichting(WindowPtr owner = {});

    /// Shows the text, message markup converted.
    void ZetInhoud(std::string_view cText);
    /// The text field.
    FixedText* text() const { return text_; }

private:
    void PostInit();

    FixedText* text_ = nullptr;
};

/// The background of the explanation window (the platform's standard colour 1).
QColor explanationBackground();

}  // namespace zorv
