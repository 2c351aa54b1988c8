#pragma once
// A combo box; a choice made by the user calls the owner window's `ListBoxSelect`.

#include <QComboBox>

#include "platform/gui/control.h"
#include "platform/runtime/value.h"

namespace zorv {

class ComboBox : public QComboBox, public Control {
public:
    explicit ComboBox(QWidget* parent = nullptr);

    std::string TextValue() const override;
    void TextValue(std::string_view text) override;
    /// Adds an item at `position` (from 1; 0 = at the end, or in sort order); returns its position.
    int AddItem(std::string_view text, int position = 0, const Value& value = {});
    /// The value of the item at `position` (from 1).
    Value GetItemValue(int position) const;
    /// The position (from 1) of the current item, 0 when there is none.
    int CurrentItemNo() const { return currentIndex() + 1; }

    /// Opens the drop-down list (a second call leaves it open); returns the box.
    ComboBox& DropDownTroggle();
    /// Disables the box and shows it black on white; returns the box.
    ComboBox& DisableWhite();

protected:
    void applyStyle() override;
};

}  // namespace zorv
