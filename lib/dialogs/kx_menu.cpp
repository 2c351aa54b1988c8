/*
 * Grows a menu row by row and notes beside it which id runs which method and which keys trigger
 * it. A command passes from AddItem through AppendItem into those lists, and appending a submenu
 * copies the submenu's lists up into this menu. ActivateAcceleratorKeys works from the keys
 * gathered so far, so it belongs after the last item; a key added later needs another call.
 */
#include "lib/dialogs/kx_menu.h"

#include "lib/dialogs/menu_ids.h"
#include "lib/general/message.h"
#include "platform/gui/window_commands.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"

namespace zorv {

KX_Menu::KX_Menu(uint32_t resourceId) : Menu(resourceId) {}

void KX_Menu::AddItem(const Symbol& symMethod, std::string_view cCaption,
                      std::string_view cDescription, uint16_t xKey, bool lShift, bool lCtrl,
                      bool lAlt) {
    const std::string description =
        AllTrim(cDescription).empty() ? StrTran(cCaption, "&") : std::string(cDescription);
    const uint32_t id = GetNextMenuID();
    RegisterItem(id, HyperLabel(symMethod, {}, description));
    AppendItem(id, cCaption);
    AddMethodID(id, symMethod);
    if (xKey != 0) AddAcceleratorKey(xKey, id, lShift, lCtrl, lAlt);
}

bool KX_Menu::AppendItem(const MenuItem& item, std::string_view caption) {
    const std::string upper = Upper(caption);
    // The size is read before the push, so it is the zero-based place of the row being added: with
    // two rows present, 2 is passed. The upper-cased caption makes "&Window" match too.
    if (upper.find("VENSTER") != std::string::npos || upper.find("WINDOW") != std::string::npos)
        SetAutoUpdate(static_cast<int>(items_.size()));
    items_.push_back(Row{item, std::string(caption), true});
    if (const auto* sub = std::get_if<std::shared_ptr<Menu>>(&item)) {
        // Fill a submenu before appending it: what it gains afterwards does not reach this menu. A
        // submenu that is a plain Menu has no such lists and adds nothing.
        if (const auto kx = std::dynamic_pointer_cast<KX_Menu>(*sub); kx && kx.get() != this) {
            // Copies first: the submenu's lists stay as they are.
            const std::vector<MethodIdRow> methods = kx->MethodIDs();
            const std::vector<AcceleratorKeyRow> keys = kx->AcceleratorKeys();
            for (const MethodIdRow& r : methods) AddMethodID(r.id, r.method);
            for (const AcceleratorKeyRow& r : keys)
                AddAcceleratorKey(r.key, r.id, r.shift, r.ctrl, r.alt);
        }
    }
    return Menu::AppendItem(item, caption);
}

const std::vector<AcceleratorKeyRow>& KX_Menu::AddAcceleratorKey(uint16_t key, uint32_t id,
                                                                 bool shift, bool ctrl, bool alt) {
    keys_.push_back({key, id, shift, ctrl, alt});
    return keys_;
}

const std::vector<MethodIdRow>& KX_Menu::AddMethodID(uint32_t id, const Symbol& method) {
    methods_.push_back({id, method});
    return methods_;
}

uint32_t KX_Menu::GetIDByMethod(const Symbol& method) const {
    ZORV_ROUTINE("KX_MENU:GETIDBYMETHOD");
    for (const MethodIdRow& r : methods_)
        if (r.method == method) return r.id;
    ToonMelding("SU", "Geen ID gevonden obv Method " + method.name(), AlgShellWindow());
    return 0;
}

Symbol KX_Menu::GetMethodByID(uint32_t id) const {
    for (const MethodIdRow& r : methods_)
        if (r.id == id) return r.method;
    return Symbol("");
}

std::shared_ptr<KX_Accelerator> KX_Menu::ActivateAcceleratorKeys(const Window& window) {
    KX_AcceleratorKeys keys(keys_);
    const uint32_t id = GetNextMenuID();
    // The table must exist before its release below. With no keys the handle is 0, and an
    // accelerator object is still made and set.
    keys.GetAcceleratorHandle();
    // The new accelerator owns the table from here on.
    auto accelerator = std::make_shared<KX_Accelerator>(id, keys.releaseAcceleratorHandle());
    Accelerator(accelerator);
    SetAccelerator(window, accelerator->Handle());
    return accelerator;
}

}  // namespace zorv
