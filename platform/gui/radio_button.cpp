#include "platform/gui/radio_button.h"

#include "platform/gui/gui_window.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

RadioButton::RadioButton(QWidget* parent) : QRadioButton(parent), Control(this) {
    // Exclusive only inside the group that takes the button.
    setAutoExclusive(false);
    connect(this, &QRadioButton::clicked, this, [this] {
        if (GuiWindow* w = owner()) w->dispatchClick(*this);
    });
}

std::string RadioButton::TextValue() const {
    return fromWidgetText(text());
}

void RadioButton::TextValue(std::string_view t) {
    setText(pathToWidgetText(t));
}

}  // namespace zorv
