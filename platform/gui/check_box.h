#pragma once
// A check box; a click calls the owner window's method named like the box, if any.

#include <QCheckBox>

#include "platform/gui/control.h"

namespace zorv {

class CheckBox : public QCheckBox, public Control {
public:
    explicit CheckBox(QWidget* parent = nullptr);

    std::string TextValue() const override;
    void TextValue(std::string_view text) override;
    /// Whether the box is checked.
    bool Checked() const { return isChecked(); }
    /// Checks or clears the box.
    void Checked(bool on) { setChecked(on); }
};

}  // namespace zorv
