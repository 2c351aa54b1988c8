#pragma once
// A list box that passes Ctrl+F, F1 and F2 to its owner window when the
// owner has the method for it.

#include "platform/gui/list_box.h"

namespace zorv {

class KeyListBox : public ListBox {
public:
    explicit KeyListBox(QWidget* parent = nullptr);

    /// While TRUE the list handles every key itself.
    bool lNoKeyDispatch = false;

    /// Adds an item with the key handling off; `lNoKeyDispatch` is FALSE afterwards.
    int AddItem(std::string_view text, int position = 0, const Value& value = {}) override;

protected:
    bool event(QEvent* e) override;
};

}  // namespace zorv
