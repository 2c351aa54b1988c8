#pragma once
// A single-line edit field.  Every one of them carries the added mouse
// behaviour `MouseButtonUp`.

#include <QLineEdit>

#include "platform/gui/control.h"

namespace zorv {

/// A selection in an edit field: character positions from 0; equal when nothing is selected.
struct Selection {
    int Start = 0;
    int Finish = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
};

class SingleLineEdit : public QLineEdit, public Control {
public:
    explicit SingleLineEdit(QWidget* parent = nullptr);

    /// The text; names in it keep every character (a text set and not
    /// changed since comes back as it was set, also a name that is not UTF-8).
    std::string TextValue() const override;
    void TextValue(std::string_view text) override;
    /// The current selection (the caret position twice when nothing is selected).
    zorv::Selection Selection() const;
    /// Selects from `s.Start` to `s.Finish` (the caret stands at Finish).
    void Selection(const zorv::Selection& s);
    /// The tip text as shown, wrapped to the width set by `ToolTipWidth`.
    QString shownToolTip() const;

    /// Mouse-button release: the platform's handling, then the caret is kept near the text.
    void MouseButtonUp(QMouseEvent* event);
    /// Sets the maximum width of the tip in pixels; returns the field.
    SingleLineEdit& ToolTipWidth(int width);
    /// Centres a one-line text vertically (style 0x200); returns the field.
    SingleLineEdit& CenterTextVertical();
    /// Centres the text horizontally (ES_CENTER); returns the field.
    SingleLineEdit& CenterTextHorizontal();
    /// Disables the field and shows it black on white; returns the field.
    SingleLineEdit& DisableWhite();

protected:
    void applyStyle() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int tipWidth_ = 0;
    std::string given_;  // the text last set, while the field still shows it
    QString shown_;
};

}  // namespace zorv
