#pragma once
// The state of the keyboard's keys, asked by virtual-key code.  Offscreen Qt
// reports no modifiers, so the provider can be replaced (tests do).

#include <memory>

#include "platform/gui/virtual_keys.h"

namespace zorv {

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
