#pragma once
// The message function, the shell window, test mode, message markup and the
// call-stack text of developer traces.

#include <string>
#include <string_view>

#include "platform/runtime/value.h"
#include "platform/ui/window.h"
#include "zorv_alg_export.h"

namespace zorv {

/// Shows a message as the mode text says: "I", "W", "E" boxes, "SU" developer
/// traces (test mode only), "L.." data-in-use warnings, "VRT-" progress windows.
void ToonMelding(std::string_view cMeldingMode, std::string_view cMeldingTekst,
                 const Value& oWindow = {});

/// The shell window: owner of every box and dialog whose caller names no window.
ZORV_ALG_EXPORT WindowPtr AlgShellWindow();
/// Registers the shell window (null clears it); returns the one now stored.
ZORV_ALG_EXPORT WindowPtr AlgShellWindow(WindowPtr oWindow);

/// The process-wide test-mode flag (FALSE at start).
bool TestVersie();
/// Sets test mode; returns the flag now stored.
bool TestVersie(bool lOn);

/// "<.>" becomes CR LF, then "<9>" becomes TAB.
std::string LeesHrtString(std::string_view cText);

/// The call stack from the caller of the asking routine outward, in message markup.
std::string LeesPrgStack();

}  // namespace zorv
