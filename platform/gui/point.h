#pragma once
// A point of a window's drawing surface, in device pixels.

#include <string>

#include "platform/runtime/value.h"

namespace zorv {

class Point : public Object {
public:
    Point(int x = 0, int y = 0) : x_(x), y_(y) {}
    std::string className() const override { return "POINT"; }
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    int x_;
    int y_;
};

}  // namespace zorv
