/*
 * Shows a titled frame that mouse events pass through; applyStyle lowers it beneath its sibling
 * widgets, so that it does not cover the controls it surrounds.
 */
#include "platform/gui/group_box.h"

#include "platform/runtime/cp1252.h"

namespace zorv {

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent), Control(this) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::string GroupBox::TextValue() const {
    return fromWidgetText(title());
}

void GroupBox::TextValue(std::string_view text) {
    setTitle(pathToWidgetText(text));
}

void GroupBox::applyStyle() {
    Control::applyStyle();
    setFocusPolicy(Qt::NoFocus);
    lower();
}

}  // namespace zorv
