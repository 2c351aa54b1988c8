#include "lib/dialogs/list_keys.h"

#include <QKeyEvent>
#include <functional>

#include "lib/dialogs/help_owner.h"
#include "lib/dialogs/zoek_owner.h"
#include "platform/gui/gui_window.h"

namespace zorv {
namespace {

// The owner's method for the key, or nothing.
std::function<void()> ownerMethod(const Control& list, const QKeyEvent& key) {
    GuiWindow* owner = list.owner();
    if (!owner || !owner->isVisible()) return {};
    const Qt::KeyboardModifiers m = key.modifiers();
    // Ctrl+F types the character 6; with Alt it types nothing.
    if (key.key() == Qt::Key_F && (m & Qt::ControlModifier) && !(m & Qt::AltModifier)) {
        if (auto* z = dynamic_cast<ZoekOwner*>(owner)) return [z] { z->Zoek(); };
        return {};
    }
    if (key.key() == Qt::Key_F1) {
        if (auto* h = dynamic_cast<HelpOwner*>(owner)) return [h] { h->HelpHelp(); };
        return {};
    }
    if (key.key() == Qt::Key_F2) return [owner] { owner->SluitWindow(); };
    return {};
}

}  // namespace

bool passKeyToOwner(const Control& list, bool noKeyDispatch, QEvent* e) {
    if (noKeyDispatch || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride))
        return false;
    const auto method = ownerMethod(list, static_cast<const QKeyEvent&>(*e));
    if (!method) return false;
    e->accept();
    // A shortcut check only claims the key, so that it arrives as a key press.
    if (e->type() == QEvent::KeyPress) method();
    return true;
}

}  // namespace zorv
