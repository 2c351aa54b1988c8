/*
 * Keeps one process-wide pointer, empty until set; registering another drops this code's hold on
 * the previous window.
 */
#include "platform/ui/shell_window.h"

namespace zorv {
namespace {

WindowPtr& slot() {
    static WindowPtr window;
    return window;
}

}  // namespace

WindowPtr shellWindow() {
    return slot();
}

void setShellWindow(WindowPtr window) {
    slot() = std::move(window);
}

}  // namespace zorv
