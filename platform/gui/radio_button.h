#pragma once
// A radio button; a click calls the owner window's method named like the
// button, if any.  Its group (a RadioButtonGroup) makes it exclusive and
// gives it a value.

#include <QRadioButton>

#include "platform/gui/control.h"

namespace zorv {

class RadioButton : public QRadioButton, public Control {
public:
    explicit RadioButton(QWidget* parent = nullptr);
    std::string TextValue() const override;
    void TextValue(std::string_view text) override;
    /// Whether the button is chosen.
    bool Pressed() const { return isChecked(); }
    void Pressed(bool on) { setChecked(on); }
};

}  // namespace zorv
