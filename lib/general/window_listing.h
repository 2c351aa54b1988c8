#pragma once
// Listing a window with every window below it.

#include <vector>

#include "platform/ui/window.h"

namespace zorv {

/// The window and every window below it, breadth first, the given window
/// first; controls are left out.  Test mode shows the list in a box.
std::vector<WindowPtr> GetAllChildrenSub(const WindowPtr& oWindow);

}  // namespace zorv
