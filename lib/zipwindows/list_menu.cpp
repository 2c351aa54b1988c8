/*
 * Fills the context menu once, at construction, from the first pop-up of the embedded menu data; a
 * missing or unreadable resource leaves it empty and untitled.
 */
#include "lib/zipwindows/list_menu.h"

#include "lib/zipwindows/menu_data.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"

namespace zorv {

ListMenu::ListMenu() {
    const auto bytes = os::readResource(QStringLiteral(":/menus/listmenu.json"));
    if (!bytes) return;
    const std::optional<MenuData> data = readMenuData(*bytes);
    if (!data || data->popups.empty()) return;
    const MenuData::Popup& popup = data->popups.front();
    title_ = popup.title;
    qmenu()->setTitle(toQString(title_));
    for (const MenuData::Item& item : popup.items) {
        // Separators run no method, so they are appended without being registered.
        if (item.id != MENUSEPARATOR) RegisterItem(item.id, HyperLabel(Symbol(item.method)));
        AppendItem(item.id, item.text);
    }
}

}  // namespace zorv
