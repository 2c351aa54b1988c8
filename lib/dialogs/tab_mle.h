#pragma once
// A multi-line edit in which Tab (and Shift+Tab) types a tab character
// instead of moving the focus, and Return stays in the field.

#include "platform/gui/multi_line_edit.h"

namespace zorv {

class TabMle : public MultiLineEdit {
public:
    explicit TabMle(QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;
};

}  // namespace zorv
