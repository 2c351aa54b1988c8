#pragma once
// Ready-made field descriptions of the family's data windows: a number
// with two decimals, a date and a wider number with two decimals.

#include "platform/gui/field_spec.h"

namespace zorv {

/// Numeric, length 6, 2 decimals, labelled NUMERIEK_6_2.
class fsNumeriek_6_2 : public FieldSpec {
public:
    fsNumeriek_6_2();
};

/// Date, length 8, labelled DATUM.
class fsDatum : public FieldSpec {
public:
    fsDatum();
};

/// Numeric, length 12, 2 decimals, labelled NUMERIEK_6_0.
class fsNumeriek_2_0 : public FieldSpec {
public:
    fsNumeriek_2_0();
};

}  // namespace zorv
