#pragma once
// Owners that take the key-downs their controls forward, and the lookup of
// a key's virtual-key code.

#include <QKeyEvent>
#include <cstdint>

namespace zorv {

/// A window that takes the key-downs of a forwarding combo box.
class ComboKeyOwner {
public:
    virtual ~ComboKeyOwner() = default;
    /// TRUE when the key was used and the control should not see it.
    virtual bool OnComboKeyDown(uint16_t keyCode) = 0;
};

/// A window that takes the key-downs of a forwarding one-line edit.
class SleKeyOwner {
public:
    virtual ~SleKeyOwner() = default;
    /// TRUE when the key was used and the control should not see it.
    virtual bool OnSleKeyDown(uint16_t keyCode) = 0;
};

/// The virtual-key code of the event's key, 0 when it has none.
uint16_t virtualKeyOf(const QKeyEvent& event);

}  // namespace zorv
