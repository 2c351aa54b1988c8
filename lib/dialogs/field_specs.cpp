/*
 * Each constructor hands FieldSpec a fixed label, type letter, length and number of decimals; the
 * classes add no behaviour.
 */
#include "lib/dialogs/field_specs.h"

namespace zorv {

fsNumeriek_6_2::fsNumeriek_6_2()
    : FieldSpec(zorv::HyperLabel(Symbol("NUMERIEK_6_2"), "", "", ""), "N", 6, 2) {}

fsDatum::fsDatum() : FieldSpec(zorv::HyperLabel(Symbol("DATUM"), "", "", ""), "D", 8, 0) {}

fsNumeriek_2_0::fsNumeriek_2_0()
    : FieldSpec(zorv::HyperLabel(Symbol("NUMERIEK_6_0"), "", "", ""), "N", 12, 2) {}

}  // namespace zorv
