#pragma once
// A window that scales what is drawn on it: horizontal and vertical factors.

namespace zorv {

class ScaleOwner {
public:
    virtual ~ScaleOwner() = default;
    /// The horizontal scale factor.
    virtual double FWS() const = 0;
    /// The vertical scale factor.
    virtual double FHS() const = 0;
};

}  // namespace zorv
