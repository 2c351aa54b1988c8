#pragma once
// The mail parameters kept for StuurMail.

#include "platform/runtime/value.h"

namespace zorv {

/// A non-empty array replaces the kept parameters; otherwise they stay
/// ({"M"} at first).  Returns the kept array, always the same array object.
Value StuurMailParameters(const Value& aPar = {});
/// Forgets the kept parameters (tests only).
void resetStuurMailParametersForTests();

}  // namespace zorv
