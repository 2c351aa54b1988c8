#pragma once
// A one-line edit that offers its key-downs to its window first: a key the
// window's `OnSleKeyDown` uses never reaches the field.

#include "platform/gui/single_line_edit.h"

namespace zorv {

class NoKeySle : public SingleLineEdit {
public:
    explicit NoKeySle(QWidget* parent = nullptr) : SingleLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zorv
