#pragma once
// A static text, aligned left, right or centred as its style says.

#include <QLabel>

#include "platform/gui/control.h"

namespace zorv {

class FixedText : public QLabel, public Control {
public:
    explicit FixedText(QWidget* parent = nullptr);

    std::string TextValue() const override;
    void TextValue(std::string_view text) override;

    /// Centres a one-line text vertically (SS_CENTERIMAGE); returns the text.
    FixedText& CenterTextVertical();

protected:
    void applyStyle() override;
};

}  // namespace zorv
