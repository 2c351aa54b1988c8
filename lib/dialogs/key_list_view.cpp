/*
 * Puts passKeyToOwner ahead of the list view's own event handling and switches it off while a row
 * is added. The static registration ties the name "KeyListView" to a factory.
 */
#include "lib/dialogs/key_list_view.h"

#include "lib/dialogs/list_keys.h"
#include "platform/gui/control_factory.h"

namespace zorv {
namespace {

const ControlClassRegistration registration("KeyListView",
                                            [](QWidget* p) { return new KeyListView(p); });

}  // namespace

KeyListView::KeyListView(QWidget* parent) : ListView(parent) {}

bool KeyListView::AddItem(const ListViewItem& item) {
    lNoKeyDispatch = true;
    const bool added = ListView::AddItem(item);
    // Any earlier TRUE is lost here, so set the flag again after adding rows.
    lNoKeyDispatch = false;
    return added;
}

bool KeyListView::event(QEvent* e) {
    return passKeyToOwner(*this, lNoKeyDispatch, e) || ListView::event(e);
}

}  // namespace zorv
