/*
 * Appends a button, then ties its tip text to it.
 */
#include "lib/dialogs/kx_toolbar.h"

namespace zorv {

void KX_Toolbar::AddItem(int button, uint32_t id, std::string_view tip) {
    AppendItem(button, id);
    AddTipText(button, id, tip);
}

}  // namespace zorv
