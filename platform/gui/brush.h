#pragma once
// A brush that fills areas with one colour.

#include <QBrush>
#include <string>

#include "platform/gui/color.h"

namespace zorv {

class Brush : public Object {
public:
    /// A solid brush of `color`.
    explicit Brush(const zorv::Color& color = zorv::Color(255, 255, 255)) : color_(color) {}
    std::string className() const override { return "BRUSH"; }
    /// The colour the brush fills with.
    const zorv::Color& color() const { return color_; }
    /// The same brush in Qt's terms.
    QBrush toQBrush() const { return QBrush(color_.toQColor()); }

private:
    zorv::Color color_;
};

}  // namespace zorv
