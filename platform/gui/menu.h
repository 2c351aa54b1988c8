#pragma once
// A menu built in code: command items with ids, submenus and separators.  A
// registered hyperlabel names the window method an id runs and gives the
// item's help text.  Given to a window (see WindowCommands) it becomes the
// window's menu bar.

#include <QMenu>
#include <QPointer>
#include <map>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gui/accelerator.h"
#include "platform/gui/hyper_label.h"

namespace zorv {

class Menu;

/// What a menu row holds: a command id (or MENUSEPARATOR) or a submenu.
using MenuItem = std::variant<uint32_t, std::shared_ptr<Menu>>;

/// The item id of a separator line.
inline constexpr uint32_t MENUSEPARATOR = 0xFFFFFFFFu;

class Menu : public Object {
public:
    /// An empty menu; a resource id is kept but names no resource here.
    explicit Menu(uint32_t resourceId = 0);
    ~Menu() override;
    std::string className() const override { return "MENU"; }

    /// Registers the hyperlabel of a command id: the method it runs and its help text.
    void RegisterItem(uint32_t id, HyperLabel label);
    /// Appends a command, a submenu or (MENUSEPARATOR) a separator; false
    /// when the item holds no submenu.
    virtual bool AppendItem(const MenuItem& item, std::string_view caption = {});
    /// Marks the row at this zero-based position as the window-list menu.
    void SetAutoUpdate(int position) { autoUpdate_ = position; }
    /// The row marked by SetAutoUpdate; -1 when none is.
    int AutoUpdate() const { return autoUpdate_; }

    /// The accelerator of the menu's window (null when none was set).
    std::shared_ptr<zorv::Accelerator> Accelerator() const { return accelerator_; }
    void Accelerator(std::shared_ptr<zorv::Accelerator> accelerator) {
        accelerator_ = std::move(accelerator);
    }

    /// Enables, disables, checks or unchecks the command item with this id (submenus included).
    void EnableItem(uint32_t id);
    void DisableItem(uint32_t id);
    void CheckItem(uint32_t id);
    void UncheckItem(uint32_t id);

    /// The hyperlabel registered for the id here or in a submenu; null when none.
    const HyperLabel* hyperLabel(uint32_t id) const;
    /// The Qt action of the command item with this id, here or in a submenu; null when none.
    QAction* action(uint32_t id) const;
    /// The Qt menu that shows the items.
    QMenu* qmenu() const { return menu_.get(); }
    uint32_t resourceId() const { return resourceId_; }

private:
    uint32_t resourceId_;
    std::unique_ptr<QMenu> menu_;
    std::map<uint32_t, HyperLabel> labels_;
    std::vector<std::shared_ptr<Menu>> submenus_;
    std::shared_ptr<zorv::Accelerator> accelerator_;
    int autoUpdate_ = -1;
};

}  // namespace zorv
