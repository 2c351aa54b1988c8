#pragma once
// Read-only edit fields.

#include "platform/gui/control.h"

namespace zorv {

/// Makes an edit control read-only and takes it out of the Tab order; returns the control.
Control& MaakReadOnly(Control& oControl);

}  // namespace zorv
