/*
 * Shows static text whose alignment and frame follow the Windows style bits in GetStyle():
 * applyStyle reads them afresh, and the constructor calls it once for a starting look.
 */
#include "platform/gui/fixed_text.h"

#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

FixedText::FixedText(QWidget* parent) : QLabel(parent), Control(this) {
    // Without this a label guesses the format, and text that looks like HTML would be shown as
    // markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    applyStyle();
}

std::string FixedText::TextValue() const {
    return fromWidgetText(text());
}

void FixedText::TextValue(std::string_view t) {
    setText(pathToWidgetText(t));
}

void FixedText::applyStyle() {
    setFocusPolicy(Qt::NoFocus);
    Qt::Alignment a;
    switch (GetStyle() & SS_ALIGNMASK) {
        case SS_CENTER:
            a = Qt::AlignHCenter;
            break;
        case SS_RIGHT:
            a = Qt::AlignRight;
            break;
        default:
            a = Qt::AlignLeft;
            break;
    }
    a |= (GetStyle() & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    setAlignment(a);
    setFrameStyle((GetStyle() & SS_SUNKEN) ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

}  // namespace zorv
