/*
 * Carries a size as a runtime object without setters, so a different size means a new object; the
 * numbers are kept unchecked, zero and negative ones included.
 */
#pragma once
// A width and a height, in pixels.

#include <string>

#include "platform/runtime/value.h"

namespace zorv {

class Dimension : public Object {
public:
    Dimension(int width = 0, int height = 0) : width_(width), height_(height) {}
    std::string className() const override { return "DIMENSION"; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    friend bool operator==(const Dimension& a, const Dimension& b) {
        return a.width_ == b.width_ && a.height_ == b.height_;
    }

private:
    int width_;
    int height_;
};

}  // namespace zorv
