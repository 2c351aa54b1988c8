/*
 * Pairs radio buttons with string values, while the QButtonGroup unchecks the former button when
 * another is chosen.
 */
#include "platform/gui/radio_button_group.h"

#include "platform/gui/radio_button.h"

namespace zorv {

RadioButtonGroup::RadioButtonGroup(QWidget* parent) : GroupBox(parent) {
    group_.setExclusive(true);
}

void RadioButtonGroup::FillUsing(const std::vector<std::pair<RadioButton*, std::string>>& buttons) {
    // A refill replaces the earlier set, so the old buttons must leave the exclusive group first.
    for (const auto& [b, value] : buttons_) group_.removeButton(b);
    buttons_.clear();
    for (const auto& [b, value] : buttons) {
        if (!b) continue;
        group_.addButton(b);
        buttons_.emplace_back(b, value);
    }
    // A button already checked keeps its choice; otherwise the first non-null one is taken.
    if (!group_.checkedButton() && !buttons_.empty()) buttons_.front().first->setChecked(true);
}

std::string RadioButtonGroup::Value() const {
    for (const auto& [b, value] : buttons_)
        if (b->isChecked()) return value;
    return {};
}

bool RadioButtonGroup::Value(std::string_view value) {
    RadioButton* b = button(value);
    if (!b) return false;
    b->setChecked(true);
    return true;
}

RadioButton* RadioButtonGroup::button(std::string_view value) const {
    // If two buttons share a value, the earlier one is found.
    for (const auto& [b, v] : buttons_)
        if (v == value) return b;
    return nullptr;
}

}  // namespace zorv
