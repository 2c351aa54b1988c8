#pragma once
// A plain window built from a template, as its styles ask: a data window for
// a child dialog, a modeless dialog window otherwise.  For previews and checks
// of the templates themselves.

#include <memory>
#include <string_view>

#include "platform/gui/gui_window.h"

namespace zorv {

/// A new window from the template `name` (case ignored), or null when there is no such template.
std::unique_ptr<GuiWindow> createTemplateWindow(std::string_view name, WindowPtr owner = {});

/// The controls of `w` that do not lie inside its client area, by label name.
std::vector<std::string> controlsOutside(const GuiWindow& w);

}  // namespace zorv
