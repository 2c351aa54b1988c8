#pragma once
// The POP3 window's busy state for the length of a call to the server.

#include "lib/transfer/frm_pop_manual.h"
#include "lib/transfer/window_busy.h"

namespace zorv {

// Disables every button and the sort box for the length of a call to the
// server; the window refuses to close meanwhile.  Nested calls share one.
class frmPopManual::Busy : public WindowBusy {
public:
    explicit Busy(frmPopManual& w) : WindowBusy(w, w.busy_, 101, 111) {}
};

}  // namespace zorv
