/*
 * Builds a dark blue window with white text that is only for display. The constructor colours the
 * text control and the window palette alike, then PostInit places and disables the window.
 * ZetInhoud can be called again to replace the text.
 */
#include "lib/dialogs/explanation_window.h"

#include "lib/dialogs/iconzorv.h"
#include "lib/general/message.h"
#include "platform/gui/fixed_text.h"

namespace zorv {

QColor explanationBackground() {
    return QColor(0, 0, 128);
}

frmToelichting::frmToelichting(WindowPtr owner) : DialogWindow(std::move(owner), "FRMTOELICHTING", false) {
    text_ = control<FixedText>(100);
    if (text_) {
        text_->Background(explanationBackground());
        text_->TextColor(Qt::white);
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, explanationBackground());
    setPalette(p);
    setAutoFillBackground(true);
    Caption("Toelichting");
    Icon(ICONZORV());
    IconSm(ICONZORV());
    PostInit();
}

void frmToelichting::PostInit() {
    Origin(QPoint(0, 0));
    // Disabling a widget in Qt disables its children too, so the text control needs no call of its
    // own.
    setEnabled(false);
}

void frmToelichting::ZetInhoud(std::string_view cText) {
    if (text_) text_->TextValue(LeesHrtString(cText));
}

}  // namespace zorv
