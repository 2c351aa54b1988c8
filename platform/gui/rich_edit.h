#pragma once
// A rich-text edit field with character effects.

#include <QTextEdit>

#include "platform/gui/control.h"

namespace zorv {

/// Character effects of a rich edit selection.
enum CharEffect : uint32_t {
    CFE_BOLD = 0x1,
    CFE_ITALIC = 0x2,
    CFE_UNDERLINE = 0x4,
    CFE_STRIKEOUT = 0x8,
    CFE_PROTECTED = 0x10,
};

class RichEdit : public QTextEdit, public Control {
public:
    explicit RichEdit(QWidget* parent = nullptr);

    std::string TextValue() const override;
    void TextValue(std::string_view text) override;
    /// The effects every character of the selection has (of the caret's place when nothing is
    /// selected).
    uint32_t selectionEffects() const;
    /// Sets the given effects on the selection where `on`, clears them otherwise.
    void setSelectionEffects(uint32_t effects, bool on);

    /// Toggles effects of the selection: when the selection has any of them
    /// they are toggled off, otherwise set; returns the field.
    RichEdit& SetEffect(uint32_t effect);
    /// Makes the field read-only and takes it out of the Tab order; returns the field.
    RichEdit& MaakReadOnly();

protected:
    void applyStyle() override;
};

}  // namespace zorv
