#pragma once
// Messages raised inside the platform's window and control classes go to the
// library's message function, which installs itself here; the platform does
// not call the library directly.

#include <string_view>

#include "platform/ui/window.h"

namespace zorv {

/// Shows a message or a developer trace: `mode` holds the option words of the
/// library's message function, `owner` is the window (the shell window when empty).
using MessageHandler = void (*)(std::string_view mode, std::string_view text,
                                const WindowPtr& owner);

/// Installs the library's message function; returns the one it replaces.
/// Without one, a plain box goes through the UI service (a trace for "SU" modes).
MessageHandler setMessageHandler(MessageHandler handler);

/// Shows a message through the installed message function.
void showMessage(std::string_view mode, std::string_view text, const WindowPtr& owner = {});

}  // namespace zorv
