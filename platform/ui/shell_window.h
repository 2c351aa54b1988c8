#pragma once
// The shell window: the owner of every box and dialog whose caller names none.

#include "platform/ui/window.h"

namespace zorv {

/// The registered shell window; empty when none is registered.
WindowPtr shellWindow();
/// Registers `window` as the shell window (empty: none).
void setShellWindow(WindowPtr window);

}  // namespace zorv
