/*
 * Edits text whose character effects are exchanged as CFE_ bits. selectionEffects reports the
 * effects common to the whole selection, and setSelectionEffects changes only the named ones, both
 * by way of Qt character formats.
 */
#include "platform/gui/rich_edit.h"

#include <QTextBlock>
#include <QTextCursor>

#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

// Qt has no protected format of its own, so the mark travels as a user property.
constexpr int kProtectedProperty = QTextFormat::UserProperty + 1;

uint32_t effectsOf(const QTextCharFormat& f) {
    uint32_t e = 0;
    if (f.fontWeight() >= QFont::Bold) e |= CFE_BOLD;
    if (f.fontItalic()) e |= CFE_ITALIC;
    if (f.fontUnderline()) e |= CFE_UNDERLINE;
    if (f.fontStrikeOut()) e |= CFE_STRIKEOUT;
    if (f.boolProperty(kProtectedProperty)) e |= CFE_PROTECTED;
    return e;
}

}  // namespace

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent), Control(this) {
    setTabChangesFocus(true);
    setAcceptRichText(false);
}

std::string RichEdit::TextValue() const {
    return fromWidgetText(toPlainText());
}

void RichEdit::TextValue(std::string_view t) {
    setPlainText(pathToWidgetText(t));
}

uint32_t RichEdit::selectionEffects() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) return effectsOf(c.charFormat());
    // Starts with every bit set and lets each character clear what it lacks: bold italic followed
    // by bold leaves bold.
    uint32_t all = ~0u;
    QTextCursor probe(document());
    for (int pos = c.selectionStart(); pos < c.selectionEnd(); ++pos) {
        // A selection from 3 to 5 probes positions 4 and 5.
        probe.setPosition(pos + 1);  // the format of the character before the position
        all &= effectsOf(probe.charFormat());
    }
    return all & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED);
}

void RichEdit::setSelectionEffects(uint32_t effects, bool on) {
    // Holds only the properties set below, so merging leaves the other effects alone.
    QTextCharFormat f;
    if (effects & CFE_BOLD) f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    if (effects & CFE_ITALIC) f.setFontItalic(on);
    if (effects & CFE_UNDERLINE) f.setFontUnderline(on);
    if (effects & CFE_STRIKEOUT) f.setFontStrikeOut(on);
    if (effects & CFE_PROTECTED) f.setProperty(kProtectedProperty, on);
    QTextCursor c = textCursor();
    // This cursor is a copy, so selecting the word does not alter the visible selection.
    if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    // Also gives the format to text typed next.
    if (!textCursor().hasSelection()) mergeCurrentCharFormat(f);
}

void RichEdit::applyStyle() {
    Control::applyStyle();
    setReadOnly(GetStyle() & ES_READONLY);
    setFrameShape(hasBorder() ? QFrame::StyledPanel : QFrame::NoFrame);
}

}  // namespace zorv
