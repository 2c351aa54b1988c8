#pragma once
// A list view that passes Ctrl+F, F1 and F2 to its owner window when the
// owner has the method for it.

#include "platform/gui/list_view.h"

namespace zorv {

class KeyListView : public ListView {
public:
    explicit KeyListView(QWidget* parent = nullptr);

    /// While TRUE the list handles every key itself.
    bool lNoKeyDispatch = false;

    /// Adds a row with the key handling off; `lNoKeyDispatch` is FALSE afterwards.
    bool AddItem(const ListViewItem& item) override;

protected:
    bool event(QEvent* e) override;
};

}  // namespace zorv
