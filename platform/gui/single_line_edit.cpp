/*
 * Adapts QLineEdit to the library's control interface: style bits drive the look, selections
 * travel as start and finish pairs, and tips are wrapped before they are shown. Setting a text
 * stores both the given bytes and their converted form, and reading compares the field with that
 * form to decide which to return.
 */
#include "platform/gui/single_line_edit.h"

#include <QHelpEvent>
#include <QToolTip>

#include "platform/gui/text_wrap.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

SingleLineEdit::SingleLineEdit(QWidget* parent) : QLineEdit(parent), Control(this) {
    applyStyle();
}

std::string SingleLineEdit::TextValue() const {
    const QString shown = text();
    return shown == shown_ ? given_ : pathFromQString(shown);
}

void SingleLineEdit::TextValue(std::string_view t) {
    // Both copies are stored before setText, so a slot run by its change signal already reads the
    // new text.
    given_ = t;
    shown_ = pathToQString(t);
    setText(shown_);
}

Selection SingleLineEdit::Selection() const {
    if (!hasSelectedText()) return {cursorPosition(), cursorPosition()};
    return {selectionStart(), selectionEnd()};
}

void SingleLineEdit::Selection(const zorv::Selection& s) {
    // setSelection takes a length: 2 to 5 becomes start 2, length 3.
    setSelection(s.Start, s.Finish - s.Start);
    if (s.Start == s.Finish) setCursorPosition(s.Finish);
}

QString SingleLineEdit::shownToolTip() const {
    return tipWidth_ > 0 ? wrapText(toolTip(), QToolTip::font(), tipWidth_) : toolTip();
}

void SingleLineEdit::applyStyle() {
    Control::applyStyle();
    setEchoMode((GetStyle() & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    setReadOnly(GetStyle() & ES_READONLY);
    setFrame(hasBorder());
    // ES_CENTER is tested first and wins when both bits are set.
    Qt::Alignment a = (GetStyle() & ES_CENTER)  ? Qt::AlignHCenter
                      : (GetStyle() & ES_RIGHT) ? Qt::AlignRight
                                                : Qt::AlignLeft;
    a |= (GetStyle() & 0x200) ? Qt::AlignVCenter : Qt::AlignTop;
    setAlignment(a);
}

void SingleLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    MouseButtonUp(event);
}

bool SingleLineEdit::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && tipWidth_ > 0 && !toolTip().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), shownToolTip(), this);
        // Returning true keeps QLineEdit from showing the unwrapped tip as well.
        return true;
    }
    return QLineEdit::event(e);
}

}  // namespace zorv
