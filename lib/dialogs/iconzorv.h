#pragma once
// The family's window icon, from the library's own resources.

#include "platform/gui/icon.h"

namespace zorv {

class ICONZORV : public Icon {
public:
    /// The icon of the resource "ICONZORV" of this library.
    ICONZORV();
};

}  // namespace zorv
