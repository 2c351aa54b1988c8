/*
 * Gives a key to the plain combo box only when it has no code, the window is no ComboKeyOwner or
 * that owner declines it.
 */
#include "lib/boxwindow/no_key_combo_box.h"

#include "lib/boxwindow/key_down_owner.h"
#include "platform/gui/control_factory.h"

namespace zorv {

void NoKeyComboBox::keyPressEvent(QKeyEvent* event) {
    auto* owner = dynamic_cast<ComboKeyOwner*>(window());
    if (const uint16_t key = virtualKeyOf(*event); owner && key && owner->OnComboKeyDown(key)) {
        event->accept();
        return;
    }
    ComboBox::keyPressEvent(event);
}

namespace {
// Registered during static initialisation, under the name given here.
const ControlClassRegistration registration("NoKeyComboBox", [](QWidget* parent) -> Control* {
    return new NoKeyComboBox(parent);
});
}

}  // namespace zorv
