#pragma once
// The zip package's own message boxes, window centring and input box, in
// English with fixed default captions.  Everything is shown through the UI
// service.

#include <string>
#include <string_view>

#include "platform/runtime/value.h"
#include "platform/ui/window.h"

class QWidget;

namespace zorv {

/// A stop box (OK), default caption "Stop !"; the reply.
int KivMessageStop(const Value& text = {}, const Value& caption = {});
/// An exclamation box (OK), default caption "Attention"; the reply.
int KivMessageAlert(const Value& text = {}, const Value& caption = {});
/// An information box (OK), default caption "Information"; the reply.
int KivMessageInfo(const Value& text = {}, const Value& caption = {});
/// Yes/No/Cancel with button `defaultButton` as default, caption "Choose":
/// 6 Yes, 7 No, 2 Cancel, 0 when the box could not be shown.
int KivMessageYesNoCancel(const Value& text = {}, const Value& caption = {}, int defaultButton = 1);
/// Retry/Cancel, caption "Confirm": TRUE for Retry.
bool KivMessageRetryCancel(const Value& text = {}, const Value& caption = {},
                           int defaultButton = 1);

/// Moves the window, keeping its size, to the middle of the desktop; FALSE without a window.
bool KivCenterWindow(QWidget* window);
bool KivCenterWindow(const Window* window);

/// Asks for one line in `KivInputDlg`: the input without blanks around it on
/// OK, `defaultText` unchanged otherwise.  `masked` hides the typed characters.
std::string KivInputBox(std::string_view caption, std::string_view prompt,
                        std::string_view defaultText, bool centre, std::string_view okText,
                        std::string_view cancelText, WindowPtr owner = {}, bool masked = false);

}  // namespace zorv
