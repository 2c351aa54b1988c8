#pragma once
// Enabling windows for a modal moment, read-only edit fields and the
// modifier-key tests.

#include <QWidget>
#include <string_view>

#include "platform/gui/control.h"
#include "platform/gui/read_only.h"
#include "platform/ui/window.h"

namespace zorv {

/// Enables (`lEnable`) or disables the window; with the mode "ALL" every
/// window beside it gets the opposite state first.
void MaakModal(QWidget* oWindow, bool lEnable, std::string_view cMode = {});
/// The same for a window object.
void MaakModal(const WindowPtr& oWindow, bool lEnable, std::string_view cMode = {});

/// TRUE while an Alt key is down.
bool IsKeyAltOn();
/// TRUE while a Ctrl key is down (the right one asked first).
bool IsKeyCtrlOn();
/// TRUE while a Shift key is down.
bool IsKeyShiftOn();

}  // namespace zorv
