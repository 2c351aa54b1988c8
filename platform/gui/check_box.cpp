/*
 * Ties a Qt check box to the control layer, sending clicks to the owner window and converting the
 * caption between program strings and widget text.
 */
#include "platform/gui/check_box.h"

#include "platform/gui/gui_window.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent), Control(this) {
    // Qt does not emit clicked for setChecked, so Checked(bool) dispatches nothing.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (GuiWindow* w = owner()) w->dispatchClick(*this);
    });
}

std::string CheckBox::TextValue() const {
    return fromWidgetText(text());
}

void CheckBox::TextValue(std::string_view t) {
    setText(pathToWidgetText(t));
}

}  // namespace zorv
