#pragma once
// The table viewer's icon, from the library's own resources.

#include "platform/gui/icon.h"

namespace zorv {

class IconGrovik : public Icon {
public:
    /// The icon of the resource "ICONGROVIK".
    IconGrovik();
};

}  // namespace zorv
