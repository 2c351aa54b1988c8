/*
 * Sets up the data window as a `GuiWindow` with the same top-level frame flags for every template,
 * minimise and maximise buttons included.
 */
#include "platform/gui/data_window.h"

namespace zorv {

DataWindow::DataWindow(WindowPtr owner, std::string_view templateName,
                       const ControlClasses& classes)
    : GuiWindow(std::move(owner), templateName,
                Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint,
                classes) {}

}  // namespace zorv
