#pragma once
// A pen for lines and outlines: a colour, a line style (0 solid, 1 dash,
// 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 invisible, 6 inside frame) and a width.

#include <QPen>
#include <string>

#include "platform/gui/color.h"
#include "platform/gui/point.h"

namespace zorv {

class Pen : public Object {
public:
    Pen(const zorv::Color& color = zorv::Color(), int lineStyle = 0, int width = 1)
        : color_(color), style_(lineStyle), width_(width) {}
    std::string className() const override { return "PEN"; }

    /// The pen's colour, as a new colour.
    zorv::Color Color() const;
    /// The name of the line style: "SOLID", "DASH", "DOT", "DASHDOT",
    /// "INVISIBLE", "INSIDE FRAME"; "" for any other style.
    std::string Style() const;
    /// The width pair: X the pen width, Y 0.
    Point Width() const;

    /// The colour, the line style number and the width as given.
    const zorv::Color& color() const { return color_; }
    int width() const { return width_; }
    int lineStyle() const { return style_; }
    /// The same pen in Qt's terms.
    QPen toQPen() const;

private:
    zorv::Color color_;
    int style_;
    int width_;
};

}  // namespace zorv
