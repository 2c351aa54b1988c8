#pragma once
// A combo box that offers its key-downs to its window first: a key the
// window's `OnComboKeyDown` uses never reaches the box.

#include "platform/gui/combo_box.h"

namespace zorv {

class NoKeyComboBox : public ComboBox {
public:
    explicit NoKeyComboBox(QWidget* parent = nullptr) : ComboBox(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zorv
