// Behaviour the library adds to every control of the system.

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QTextCursor>

#include "platform/gui/combo_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_view.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/push_button.h"
#include "platform/gui/read_only.h"
#include "platform/gui/rich_edit.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// The colours of a disabled field become black on white.
void blackOnWhite(Control& c) {
    c.Disable();
    c.Background(Qt::white);
    c.TextColor(Qt::black);
}

}  // namespace

void SingleLineEdit::MouseButtonUp(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const int n = static_cast<int>(AllTrim(TextValue()).size());
    if (Selection().Start > n) Selection({n, n});
}

SingleLineEdit& SingleLineEdit::ToolTipWidth(int width) {
    tipWidth_ = width;
    return *this;
}

SingleLineEdit& SingleLineEdit::CenterTextVertical() {
    SetStyle(SS_CENTERIMAGE, true);
    return *this;
}

SingleLineEdit& SingleLineEdit::CenterTextHorizontal() {
    SetStyle(ES_CENTER, true);
    return *this;
}

SingleLineEdit& SingleLineEdit::DisableWhite() {
    blackOnWhite(*this);
    return *this;
}

MultiLineEdit& MultiLineEdit::Pos2EndofMemo() {
    // Posted, as the platform posts its messages: the caret moves once pending events have run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QTextCursor c = textCursor();
            c.movePosition(QTextCursor::End);
            setTextCursor(c);
            ensureCursorVisible();
        },
        Qt::QueuedConnection);
    return *this;
}

MultiLineEdit& MultiLineEdit::MaakReadOnly() {
    zorv::MaakReadOnly(*this);
    return *this;
}

RichEdit& RichEdit::MaakReadOnly() {
    zorv::MaakReadOnly(*this);
    return *this;
}

RichEdit& RichEdit::SetEffect(uint32_t effect) {
    const uint32_t current = selectionEffects();
    if (current & effect) {
        // Exclusive or: the bits that are set go off, the others come on.
        setSelectionEffects(effect & current, false);
        setSelectionEffects(effect & ~current, true);
    } else {
        setSelectionEffects(effect, true);
    }
    return *this;
}

ComboBox& ComboBox::DropDownTroggle() {
    if (!view()->isVisible()) showPopup();
    return *this;
}

ComboBox& ComboBox::DisableWhite() {
    blackOnWhite(*this);
    return *this;
}

PushButton& PushButton::MakeDefault() {
    SetStyle(BS_DEFPUSHBUTTON, true);
    return *this;
}

FixedText& FixedText::CenterTextVertical() {
    SetStyle(SS_CENTERIMAGE, true);
    return *this;
}

int ListView::GetListViewItem() const {
    return GetSelectedItem();
}

}  // namespace zorv
