/*
 * Offers each event to passKeyToOwner first and gives the list box only what that call does not
 * take. The static registration ties the name "KeyListBox" to a factory for this class.
 */
#include "lib/dialogs/key_list_box.h"

#include "lib/dialogs/list_keys.h"
#include "platform/gui/control_factory.h"

namespace zorv {
namespace {

const ControlClassRegistration registration("KeyListBox",
                                            [](QWidget* p) { return new KeyListBox(p); });

}  // namespace

KeyListBox::KeyListBox(QWidget* parent) : ListBox(parent) {}

int KeyListBox::AddItem(std::string_view text, int position, const Value& value) {
    lNoKeyDispatch = true;
    const int at = ListBox::AddItem(text, position, value);
    // Cleared, not restored: a caller that wants the dispatch off must set it again after adding.
    lNoKeyDispatch = false;
    return at;
}

bool KeyListBox::event(QEvent* e) {
    return passKeyToOwner(*this, lNoKeyDispatch, e) || ListBox::event(e);
}

}  // namespace zorv
