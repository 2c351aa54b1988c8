/*
 * Catches the Tab keys of a text field in event(), before Qt's own handling can move the focus.
 */
#include "lib/dialogs/tab_mle.h"

#include <QKeyEvent>

#include "platform/gui/control_factory.h"

namespace zorv {
namespace {

const ControlClassRegistration registration("TabMle", [](QWidget* p) { return new TabMle(p); });

}  // namespace

TabMle::TabMle(QWidget* parent) : MultiLineEdit(parent) {
    wantAllKeys_ = true;
}

bool TabMle::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        // With Ctrl or Alt held, the key goes on to the base class.
        if (tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // A read-only field swallows the key: nothing is typed and the focus stays.
            if (!isReadOnly()) insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return MultiLineEdit::event(e);
}

}  // namespace zorv
