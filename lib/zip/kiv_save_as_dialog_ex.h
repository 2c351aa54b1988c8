#pragma once
// The save-as dialog with replaceable control texts.

#include "lib/zip/kiv_file_dialog_ex.h"

namespace zorv {

class KivSaveAsDialogEx : public KivFileDialogEx {
public:
    explicit KivSaveAsDialogEx(WindowPtr owner = {}) : KivFileDialogEx(std::move(owner), true) {}
};

}  // namespace zorv
