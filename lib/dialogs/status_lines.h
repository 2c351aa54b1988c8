#pragma once
// Nested status lines (up to three levels, each its own small window) and the
// one separate status window "Zorv is bezig ...".

#include <string_view>

#include "platform/ui/window.h"

namespace zorv {

class frmVoortgangSl;

/// "Capt" opens a level with the text as caption, "Regel" sets the line of the
/// top level and lets waiting window events run, "End" closes the top level.
void VoortgangSl(std::string_view cMode, std::string_view cText);
/// The owner of new status-line windows (none: the shell window).
WindowPtr AlgOwnerControl();
/// Sets the owner of new status-line windows; returns the one now stored.
WindowPtr AlgOwnerControl(WindowPtr oWindow);
/// Sets the line of the status window, opening it; an empty text closes it.
void ToonStatus(std::string_view cText);

/// The number of status-line levels open (also beyond three).
unsigned statusLevelCount();
/// The window of level 1 to 3, or null.
frmVoortgangSl* statusLevelWindow(unsigned level);
/// The window of `ToonStatus`, or null when it is not open.
frmVoortgangSl* statusWindow();

}  // namespace zorv
