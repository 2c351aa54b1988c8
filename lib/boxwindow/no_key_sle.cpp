/*
 * Gives a key to the plain edit only when it has no code, the window is no SleKeyOwner or that
 * owner declines it.
 */
#include "lib/boxwindow/no_key_sle.h"

#include "lib/boxwindow/key_down_owner.h"
#include "platform/gui/control_factory.h"

namespace zorv {

void NoKeySle::keyPressEvent(QKeyEvent* event) {
    auto* owner = dynamic_cast<SleKeyOwner*>(window());
    if (const uint16_t key = virtualKeyOf(*event); owner && key && owner->OnSleKeyDown(key)) {
        event->accept();
        return;
    }
    SingleLineEdit::keyPressEvent(event);
}

namespace {
// Registered during static initialisation, under the name given here.
const ControlClassRegistration registration("NoKeySle", [](QWidget* parent) -> Control* {
    return new NoKeySle(parent);
});
}

}  // namespace zorv
