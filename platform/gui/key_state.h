#pragma once
// The state of the keyboard's keys, asked by virtual-key code.  Offscreen Qt
// reports no modifiers, so the provider can be replaced (tests do).

#include <memory>

namespace zorv {

enum VirtualKey : int {
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
};

class KeyStateProvider {
public:
    virtual ~KeyStateProvider();
    /// Whether the key is down now.
    virtual bool isDown(int virtualKey) const = 0;
};

/// The provider in use (Qt's modifier state unless another was installed).
const KeyStateProvider& keyState();
/// Installs a provider; an empty pointer restores Qt's.  Returns the one replaced.
std::unique_ptr<KeyStateProvider> setKeyStateProvider(std::unique_ptr<KeyStateProvider> provider);

}  // namespace zorv
