#pragma once
// The zip window's context menu, built from the menu data LISTMENU: one
// pop-up whose items name the window methods they run.

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/menu.h"

namespace zorv {

/// Menu data as read: the pop-ups with their items.
struct MenuData {
    struct Item {
        uint32_t id = 0;  ///< MENUSEPARATOR for a separator line
        std::string text;
        std::string method;
    };
    struct Popup {
        std::string title;
        std::vector<Item> items;
    };
    std::string name;
    std::vector<Popup> popups;
};

/// Reads menu data from its JSON text; nothing (and the reason in `error`) when it is not valid.
std::optional<MenuData> readMenuData(const QByteArray& json, std::string* error = nullptr);

class ListMenu : public Menu {
public:
    /// The items of LISTMENU's pop-up, each with the method it runs as hyperlabel.
    ListMenu();
    /// The pop-up's title ("" when the menu data could not be read).
    const std::string& title() const { return title_; }

private:
    std::string title_;
};

}  // namespace zorv
