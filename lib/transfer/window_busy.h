#pragma once
// A window's busy state for the length of a call to a server.

#include <utility>
#include <vector>

#include "platform/gui/control.h"
#include "platform/gui/gui_window.h"

namespace zorv {

// Disables the window's controls `firstId` to `lastId` and sets `busy` while
// it lives; the window refuses to close meanwhile.  Nested guards leave the
// work to the outer one.
class WindowBusy {
public:
    WindowBusy(GuiWindow& w, bool& busy, int firstId, int lastId) : busy_(busy), outer_(!busy) {
        if (!outer_) return;
        busy_ = true;
        for (int id = firstId; id <= lastId; ++id) {
            if (Control* c = w.control(id)) {
                enabled_.emplace_back(c, c->widget()->isEnabled());
                c->Disable();
            }
        }
    }
    ~WindowBusy() {
        if (!outer_) return;
        for (auto& [c, on] : enabled_)
            if (on) c->Enable();
        busy_ = false;
    }
    WindowBusy(const WindowBusy&) = delete;
    WindowBusy& operator=(const WindowBusy&) = delete;

    bool outer() const { return outer_; }

private:
    bool& busy_;
    bool outer_;
    std::vector<std::pair<Control*, bool>> enabled_;
};

}  // namespace zorv
