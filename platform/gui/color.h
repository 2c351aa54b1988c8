#pragma once
// A colour of red, green and blue.

#include <QColor>
#include <cstdint>
#include <string>

#include "platform/runtime/value.h"

namespace zorv {

class Color : public Object {
public:
    Color(uint8_t red = 0, uint8_t green = 0, uint8_t blue = 0) : r_(red), g_(green), b_(blue) {}
    std::string className() const override { return "COLOR"; }
    uint8_t Red() const { return r_; }
    uint8_t Green() const { return g_; }
    uint8_t Blue() const { return b_; }
    /// The same colour in Qt's terms.
    QColor toQColor() const { return QColor(r_, g_, b_); }
    friend bool operator==(const Color& a, const Color& b) {
        return a.r_ == b.r_ && a.g_ == b.g_ && a.b_ == b.b_;
    }

private:
    uint8_t r_;
    uint8_t g_;
    uint8_t b_;
};

}  // namespace zorv
