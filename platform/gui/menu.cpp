/*
 * Builds a QMenu whose actions carry command ids, with the hyperlabels kept apart in a map by id.
 * Label and item may come in either order, since RegisterItem and AppendItem each set the help
 * text if the other half is already there. A chosen item goes to WindowCommands::route.
 */
#include "platform/gui/menu.h"

#include "platform/gui/window_commands.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

Menu::Menu(uint32_t resourceId) : resourceId_(resourceId), menu_(std::make_unique<QMenu>()) {}

Menu::~Menu() = default;

void Menu::RegisterItem(uint32_t id, HyperLabel label) {
    // The description is read before the label is moved into the map.
    if (QAction* a = action(id)) a->setStatusTip(pathToQString(label.Description()));
    labels_.insert_or_assign(id, std::move(label));
}

bool Menu::AppendItem(const MenuItem& item, std::string_view caption) {
    if (const auto* sub = std::get_if<std::shared_ptr<Menu>>(&item)) {
        // A menu holding itself would send action and hyperLabel into endless recursion.
        if (!*sub || sub->get() == this) return false;
        // addMenu does not take ownership, so this shared pointer keeps the submenu alive.
        submenus_.push_back(*sub);
        QMenu* m = (*sub)->qmenu();
        m->setTitle(pathToQString(caption));
        menu_->addMenu(m);
        return true;
    }
    const uint32_t id = std::get<uint32_t>(item);
    if (id == MENUSEPARATOR) {
        menu_->addSeparator();
        return true;
    }
    QAction* a = menu_->addAction(pathToQString(caption));
    a->setData(QVariant::fromValue(id));
    if (const auto it = labels_.find(id); it != labels_.end())
        a->setStatusTip(pathToQString(it->second.Description()));
    // Qt has already toggled a checkable action when this signal arrives; toggling it back
    // restores the mark before the command runs.
    QObject::connect(a, &QAction::triggered, a, [a] {
        // Only the program checks and unchecks items, choosing one does not.
        if (a->isCheckable()) a->setChecked(!a->isChecked());
        WindowCommands::route(a);
    });
    return true;
}

const HyperLabel* Menu::hyperLabel(uint32_t id) const {
    if (const auto it = labels_.find(id); it != labels_.end()) return &it->second;
    for (const auto& sub : submenus_)
        if (const HyperLabel* l = sub->hyperLabel(id)) return l;
    return nullptr;
}

QAction* Menu::action(uint32_t id) const {
    // An action without data reads as 0, so the isValid test keeps it from matching id 0.
    for (QAction* a : menu_->actions())
        if (!a->menu() && !a->isSeparator() && a->data().toUInt() == id && a->data().isValid())
            return a;
    for (const auto& sub : submenus_)
        if (QAction* a = sub->action(id)) return a;
    return nullptr;
}

void Menu::EnableItem(uint32_t id) {
    if (QAction* a = action(id)) a->setEnabled(true);
}

void Menu::DisableItem(uint32_t id) {
    if (QAction* a = action(id)) a->setEnabled(false);
}

void Menu::CheckItem(uint32_t id) {
    if (QAction* a = action(id)) {
        // Items start out not checkable, and Qt shows a check mark only on checkable ones.
        a->setCheckable(true);
        a->setChecked(true);
    }
}

void Menu::UncheckItem(uint32_t id) {
    if (QAction* a = action(id)) a->setChecked(false);
}

}  // namespace zorv
