#pragma once
// A multi-line edit field.  As in a dialog, Tab moves the focus on.

#include <QPlainTextEdit>

#include "platform/gui/control.h"

namespace zorv {

class MultiLineEdit : public QPlainTextEdit, public Control {
public:
    explicit MultiLineEdit(QWidget* parent = nullptr);

    std::string TextValue() const override;
    void TextValue(std::string_view text) override;
    /// Shows `heading` (a program text that may name paths) followed by
    /// `data`, whose bytes show as their Windows-1252 characters.
    void TextValue(std::string_view heading, std::string_view data);

    /// Puts the caret at the end of the text and scrolls it into view, once
    /// pending events have run; returns the field.
    MultiLineEdit& Pos2EndofMemo();
    /// Makes the field read-only and takes it out of the Tab order; returns the field.
    MultiLineEdit& MaakReadOnly();

protected:
    void applyStyle() override;
    /// Return goes to the dialog's default button unless the style wants it (ES_WANTRETURN).
    void keyPressEvent(QKeyEvent* e) override;
    /// Whether the field keeps every key from the dialog (Tab and Return included).
    bool wantAllKeys_ = false;
};

}  // namespace zorv
