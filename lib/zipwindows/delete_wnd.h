#pragma once
// The delete dialog of the zip window: the selected entries or all.

#include "platform/gui/dialog_window.h"

namespace zorv {

class RadioButtonGroup;

class DeleteWnd : public DialogWindow {
    Q_OBJECT
public:
    explicit DeleteWnd(WindowPtr owner);

    /// Every entry is to be deleted.
    bool lAll = false;

    /// TRUE chooses "Selected Files"; FALSE disables it and chooses "All Files".
    void SELECT(bool lSelected);
    Q_INVOKABLE void DeletePB();
    Q_INVOKABLE void CancelPB();

    RadioButtonGroup* filesGroup() const { return files_; }

private:
    RadioButtonGroup* files_ = nullptr;
};

}  // namespace zorv
