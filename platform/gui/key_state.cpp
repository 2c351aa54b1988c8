#include "platform/gui/key_state.h"

#include <QGuiApplication>

namespace zorv {
namespace {

// Qt knows the modifiers only, not which of the two keys is down: a Ctrl or
// Shift key counts as the left one, Alt as the left Alt key.
class QtKeyState : public KeyStateProvider {
public:
    bool isDown(int vk) const override {
        const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        switch (vk) {
            case VK_SHIFT:
            case VK_LSHIFT:
                return m.testFlag(Qt::ShiftModifier);
            case VK_CONTROL:
            case VK_LCONTROL:
                return m.testFlag(Qt::ControlModifier);
            case VK_MENU:
            case VK_LMENU:
                return m.testFlag(Qt::AltModifier);
            default:
                return false;
        }
    }
};

std::unique_ptr<KeyStateProvider>& current() {
    static std::unique_ptr<KeyStateProvider> p = std::make_unique<QtKeyState>();
    return p;
}

}  // namespace

KeyStateProvider::~KeyStateProvider() = default;

const KeyStateProvider& keyState() {
    return *current();
}

std::unique_ptr<KeyStateProvider> setKeyStateProvider(std::unique_ptr<KeyStateProvider> provider) {
    if (!provider) provider = std::make_unique<QtKeyState>();
    std::swap(current(), provider);
    return provider;
}

}  // namespace zorv
