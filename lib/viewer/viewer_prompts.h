#pragma once
// The table viewer's yes/no question and its mail call.

#include <string>
#include <string_view>

#include "platform/ui/window.h"

namespace zorv {

/// A task-modal, topmost yes/no question (Yes the default) with "<.>"
/// markup converted; "JA" or "NEE".
std::string askYesNo(std::string_view caption, std::string_view text, Window* owner);
/// Sends one mail to `address` without showing the mail program; the empty
/// text when it was sent, else why not.  Failures are not shown.
std::string sendMailQuietly(std::string_view address, std::string_view subject, std::string_view text);

}  // namespace zorv
