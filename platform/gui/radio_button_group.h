#pragma once
// A radio button group: a group box whose value is the value of its chosen
// button.  The buttons are controls of the same window, handed to the group
// with their values.

#include <QButtonGroup>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/group_box.h"

namespace zorv {

class RadioButton;

class RadioButtonGroup : public GroupBox {
public:
    explicit RadioButtonGroup(QWidget* parent = nullptr);

    /// Takes the buttons with their values, in this order; the first is chosen
    /// when none is.
    void FillUsing(const std::vector<std::pair<RadioButton*, std::string>>& buttons);
    /// The value of the chosen button ("" when none is chosen).
    std::string Value() const;
    /// Chooses the button with this value; FALSE (nothing changed) when none has it.
    bool Value(std::string_view value);
    /// The button with this value, or null.
    RadioButton* button(std::string_view value) const;

private:
    QButtonGroup group_;
    std::vector<std::pair<RadioButton*, std::string>> buttons_;
};

}  // namespace zorv
