/*
 * Connects a Qt button to its owner window's click dispatch and its style bits.
 */
#include "platform/gui/push_button.h"

#include "platform/gui/gui_window.h"
#include "platform/gui/icon.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

PushButton::PushButton(QWidget* parent) : QPushButton(parent), Control(this) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (GuiWindow* w = owner()) w->dispatchClick(*this);
    });
}

std::string PushButton::TextValue() const {
    return fromWidgetText(text());
}

void PushButton::TextValue(std::string_view t) {
    setText(pathToWidgetText(t));
}

void PushButton::Image(const Icon& icon) {
    setIcon(icon.qicon());
    // Taken from the size at this moment, so a 32 by 32 button gets a 26 by 26 icon; size the
    // button first.
    setIconSize(size() - QSize(6, 6));
}

void PushButton::applyStyle() {
    Control::applyStyle();
    // The low four bits form one number, hence the comparison.
    setDefault((GetStyle() & 0xF) == BS_DEFPUSHBUTTON);
}

}  // namespace zorv
