/*
 * Puts an integer slider behind the control's text interface, turning its position into decimal
 * digits and back.
 */
#include "platform/gui/slider.h"

#include <charconv>

namespace zorv {

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent), Control(this) {
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setSingleStep(1);
    setPageStep(1);
}

std::string Slider::TextValue() const {
    return std::to_string(value());
}

void Slider::TextValue(std::string_view text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The number must use up the whole text: "12" moves the slider, "12px" does not.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) setValue(n);
}

void Slider::Range(int lowest, int highest) {
    setRange(lowest, highest);
}

}  // namespace zorv
