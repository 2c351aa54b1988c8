#pragma once
// A horizontal slider with tick marks under it, one per step.

#include <QSlider>

#include "platform/gui/control.h"

namespace zorv {

class Slider : public QSlider, public Control {
public:
    explicit Slider(QWidget* parent = nullptr);
    /// The position as text.
    std::string TextValue() const override;
    /// Sets the position from a number text; other text leaves it.
    void TextValue(std::string_view text) override;
    /// Sets the lowest and highest position.
    void Range(int lowest, int highest);
    /// The position.
    int ThumbPosition() const { return value(); }
    void ThumbPosition(int position) { setValue(position); }
};

}  // namespace zorv
