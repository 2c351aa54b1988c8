#pragma once
// One ascending order over all values, for sorting arrays.

#include "platform/runtime/value.h"

namespace zorv {

/// Whether `a` sorts before `b`: values of different kinds are grouped (nil,
/// logic, number, date, string, symbol, array, object); inside a group
/// numbers and dates go by value, FALSE before TRUE, strings and symbol
/// names by their bytes; arrays and objects keep their order.
bool valueLess(const Value& a, const Value& b);

}  // namespace zorv
