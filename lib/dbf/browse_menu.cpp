/*
 * Builds the browse window's menu, tool bar and key table from resources in one pass. An item
 * becomes a menu entry, and one with an image number also becomes a tool bar button under the same
 * id. That shared id lets EnableCommand and DisableCommand reach both places with one call.
 */
#include "lib/dbf/browse_menu.h"

#include <QAction>
#include <cstdio>

#include "lib/dbf/menu_resource.h"
#include "platform/gui/icon.h"

namespace zorv {

BrowseMenu_Accelerator::BrowseMenu_Accelerator() : Accelerator(0) {
    if (const auto keys = loadAcceleratorResource("BrowseMenu_Accelerator"))
        setHandle(CreateAcceleratorTable(keys->data(), int(keys->size())));
}

BrowseMenu_Accelerator::~BrowseMenu_Accelerator() {
    // Inside a destructor virtual dispatch stops at this class, and the qualified call says so
    // outright.
    BrowseMenu_Accelerator::Destroy();
}

void BrowseMenu_Accelerator::Destroy() {
    if (Handle()) DestroyAcceleratorTable(Handle());
    Accelerator::Destroy();
}

BrowseMenu::BrowseMenu() : Menu(IDM_BrowseMenu), toolbar_(std::make_shared<zorv::Toolbar>()) {
    toolbar_->ButtonStyle(1);
    toolbar_->ButtonSize(QSize(16, 16));
    toolbar_->Flat(true);
    const auto resource = loadMenuResource("BrowseMenu");
    if (resource) {
        loaded_ = true;
        bool pendingGap = false;
        for (const MenuResourcePopup& p : resource->popups) {
            auto popup = std::make_shared<Menu>(p.id);
            for (const MenuResourceItem& item : p.items) {
                if (item.separator || item.toolbarSeparator) {
                    if (item.separator) popup->AppendItem(MENUSEPARATOR);
                    // The gap is only remembered here and added when the next button arrives. A
                    // run of separators thus gives one gap, and none appears before the first
                    // button or after the last.
                    pendingGap = !toolbar_->qtoolbar()->actions().isEmpty();
                    continue;
                }
                popup->AppendItem(item.id, item.text);
                popup->RegisterItem(item.id, HyperLabel(Symbol(item.method), item.text, item.tip));
                if (!item.image) continue;
                if (pendingGap) toolbar_->AppendItem(IDT_SEPARATOR);
                pendingGap = false;
                toolbar_->AppendItem(item.image, item.id);
                char name[32];
                // Image 7 gives the icon name toolbar_007.
                std::snprintf(name, sizeof name, "toolbar_%03d", item.image);
                if (QAction* a = toolbar_->action(item.id)) a->setIcon(Icon(name).qicon());
                toolbar_->AddTipText(item.image, item.id, item.tip);
            }
            AppendItem(popup, p.text);
            RegisterItem(p.id, HyperLabel(Symbol(p.text), p.text));
        }
    }
    Accelerator(std::make_shared<BrowseMenu_Accelerator>());
}

void BrowseMenu::EnableCommand(uint32_t id) {
    EnableItem(id);
    toolbar_->EnableItem(id);
}

void BrowseMenu::DisableCommand(uint32_t id) {
    DisableItem(id);
    toolbar_->DisableItem(id);
}

}  // namespace zorv
