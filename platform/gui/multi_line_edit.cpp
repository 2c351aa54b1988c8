/*
 * Wraps Qt's plain text editor as a dialog field, converting text on the way in and out and
 * turning style bits into wrapping, scroll bars and read-only state.
 */
#include "platform/gui/multi_line_edit.h"

#include <QKeyEvent>

#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

MultiLineEdit::MultiLineEdit(QWidget* parent) : QPlainTextEdit(parent), Control(this) {
    setTabChangesFocus(true);
}

std::string MultiLineEdit::TextValue() const {
    return fromWidgetText(toPlainText());
}

void MultiLineEdit::TextValue(std::string_view t) {
    setPlainText(pathToWidgetText(t));
}

void MultiLineEdit::TextValue(std::string_view heading, std::string_view data) {
    setPlainText(pathToWidgetText(heading) + toWidgetText(data));
}

void MultiLineEdit::applyStyle() {
    Control::applyStyle();
    setReadOnly(GetStyle() & ES_READONLY);
    // Either bit stops wrapping; with ES_AUTOHSCROLL alone long lines run on without a horizontal
    // bar.
    setLineWrapMode((GetStyle() & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                 : QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy((GetStyle() & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((GetStyle() & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                           : Qt::ScrollBarAlwaysOff);
    setFrameShape(hasBorder() ? QFrame::StyledPanel : QFrame::NoFrame);
}

void MultiLineEdit::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // An ignored key event passes on to the parent, where a dialog can act on it. Shift+Return
    // carries a modifier and so still reaches the editor.
    if (enter && !wantAllKeys_ && !(GetStyle() & ES_WANTRETURN) &&
        e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

}  // namespace zorv
