#include "platform/gui/read_only.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/gui/window_styles.h"

namespace zorv {

Control& MaakReadOnly(Control& oControl) {
    QWidget* w = oControl.widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(true);
    if (auto* e = qobject_cast<QTextEdit*>(w)) e->setReadOnly(true);
    // The style bit keeps the field read-only when its styles are applied again.
    oControl.SetStyle(ES_READONLY, true);
    return oControl.SetStyle(WS_TABSTOP, false);
}

}  // namespace zorv
