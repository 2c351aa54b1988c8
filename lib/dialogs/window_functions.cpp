/*
 * Switches windows on or off around a modal moment and reads the state of the modifier keys. With
 * the mode "ALL", MaakModal asks sameLevel for the windows beside the given one, gives them the
 * opposite state and then sets the window itself.
 */
#include "lib/dialogs/window_functions.h"

#include <QApplication>

#include "platform/gui/key_state.h"
#include "platform/gui/window_styles.h"

namespace zorv {
namespace {

// The windows at the same level as `w`, `w` included: the top-level windows,
// or the children of its parent.
QList<QWidget*> sameLevel(QWidget* w) {
    QList<QWidget*> out;
    if (w->isWindow()) {
        for (QWidget* t : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = t->windowType();
            // Popups, tooltips and the desktop are left out, so their state is never touched.
            if (type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop) out << t;
        }
    } else if (QWidget* p = w->parentWidget()) {
        out = p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }
    return out;
}

}  // namespace

void MaakModal(QWidget* oWindow, bool lEnable, std::string_view cMode) {
    if (!oWindow) return;
    if (cMode == "ALL")
        for (QWidget* w : sameLevel(oWindow)) w->setEnabled(!lEnable);
    // This must come last: the list from sameLevel includes oWindow, which the loop has just given
    // the opposite state.
    oWindow->setEnabled(lEnable);
}

void MaakModal(const WindowPtr& oWindow, bool lEnable, std::string_view cMode) {
    MaakModal(oWindow ? oWindow->widget() : nullptr, lEnable, cMode);
}

bool IsKeyAltOn() {
    return keyState().isDown(VK_MENU);
}

bool IsKeyShiftOn() {
    return keyState().isDown(VK_SHIFT);
}

bool IsKeyCtrlOn() {
    return keyState().isDown(VK_RCONTROL) || keyState().isDown(VK_LCONTROL);
}

}  // namespace zorv
