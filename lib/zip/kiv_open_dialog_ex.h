#pragma once
// The open dialog with replaceable control texts.

#include "lib/zip/kiv_file_dialog_ex.h"

namespace zorv {

class KivOpenDialogEx : public KivFileDialogEx {
public:
    explicit KivOpenDialogEx(WindowPtr owner = {}) : KivFileDialogEx(std::move(owner), false) {}

    /// Kept for callers; the dialog has no read-only box.
    std::string CheckText;
};

}  // namespace zorv
