#pragma once
// What a data field holds: its label, type letter ("C", "N", "D", "L", "M"),
// length and decimals.

#include <string>

#include "platform/gui/hyper_label.h"

namespace zorv {

class FieldSpec : public Object {
public:
    FieldSpec(zorv::HyperLabel label, std::string valType, int length, int decimals)
        : label_(std::move(label)),
          valType_(std::move(valType)),
          length_(length),
          decimals_(decimals) {}
    /// A field description without a label of its own.
    FieldSpec(std::string valType, int length, int decimals)
        : FieldSpec(zorv::HyperLabel(Symbol()), std::move(valType), length, decimals) {}
    std::string className() const override { return "FIELDSPEC"; }
    const zorv::HyperLabel& HyperLabel() const { return label_; }
    const std::string& ValType() const { return valType_; }
    int Length() const { return length_; }
    int Decimals() const { return decimals_; }

private:
    zorv::HyperLabel label_;
    std::string valType_;
    int length_;
    int decimals_;
};

}  // namespace zorv
