/*
 * Turns the radio values "S" and "A" into lAll, which DeletePB sets before it ends the dialog with
 * 1; CancelPB ends it with 0 and leaves lAll alone.
 */
#include "lib/zipwindows/delete_wnd.h"

#include "platform/gui/radio_button.h"
#include "platform/gui/radio_button_group.h"

namespace zorv {

DeleteWnd::DeleteWnd(WindowPtr owner)
    : DialogWindow(std::move(owner), "DELETEWND", true), files_(control<RadioButtonGroup>(102)) {
    if (files_)
        files_->FillUsing({{control<RadioButton>(103), "S"}, {control<RadioButton>(104), "A"}});
}

void DeleteWnd::SELECT(bool lSelected) {
    if (!files_) return;
    if (lSelected) {
        files_->Value("S");
        return;
    }
    // Without a selection, "S" would leave nothing to delete.
    if (RadioButton* b = files_->button("S")) b->Disable();
    files_->Value("A");
}

void DeleteWnd::DeletePB() {
    lAll = files_ && files_->Value() == "A";
    EndDialog(1);
}

void DeleteWnd::CancelPB() {
    EndDialog(0);
}

}  // namespace zorv
