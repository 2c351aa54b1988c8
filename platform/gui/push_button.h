#pragma once
// A push button; a click calls the owner window's method named like the button.

#include <QPushButton>

#include "platform/gui/control.h"

namespace zorv {

class Icon;

class PushButton : public QPushButton, public Control {
public:
    explicit PushButton(QWidget* parent = nullptr);

    std::string TextValue() const override;
    void TextValue(std::string_view text) override;
    /// Shows an icon as the button's picture (icon buttons).
    void Image(const Icon& icon);

    /// Makes the button the default button (style BS_DEFPUSHBUTTON); returns the button.
    PushButton& MakeDefault();

protected:
    void applyStyle() override;
};

}  // namespace zorv
