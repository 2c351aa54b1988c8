#include "lib/zipwindows/list_menu.h"

#include <QFile>

#include "lib/zipwindows/menu_data.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

ListMenu::ListMenu() {
    QFile file(QStringLiteral(":/menus/listmenu.json"));
    if (!file.open(QIODevice::ReadOnly)) return;
    const std::optional<MenuData> data = readMenuData(file.readAll());
    if (!data || data->popups.empty()) return;
    const MenuData::Popup& popup = data->popups.front();
    title_ = popup.title;
    qmenu()->setTitle(toQString(title_));
    for (const MenuData::Item& item : popup.items) {
        if (item.id != MENUSEPARATOR) RegisterItem(item.id, HyperLabel(Symbol(item.method)));
        AppendItem(item.id, item.text);
    }
}

}  // namespace zorv
