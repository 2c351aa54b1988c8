#pragma once
// The POP3 window's busy state for the length of a call to the server.

#include <utility>
#include <vector>

#include "lib/transfer/frm_pop_manual.h"

namespace zorv {

// Disables every button and the sort box for the length of a call to the
// server; the window refuses to close meanwhile.  Nested calls share one.
class frmPopManual::Busy {
public:
    explicit Busy(frmPopManual& w) : w_(w), outer_(!w.busy_) {
        if (!outer_) return;
        w_.busy_ = true;
        for (int id = 101; id <= 111; ++id) {
            if (Control* c = w_.control(id)) {
                enabled_.emplace_back(c, c->widget()->isEnabled());
                c->Disable();
            }
        }
    }
    ~Busy() {
        if (!outer_) return;
        for (auto& [c, on] : enabled_)
            if (on) c->Enable();
        w_.busy_ = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    frmPopManual& w_;
    bool outer_;
    std::vector<std::pair<Control*, bool>> enabled_;
};

}  // namespace zorv
