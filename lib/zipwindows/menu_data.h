#pragma once
// Menu data as the resources hold it (JSON): a name and pop-ups whose items
// carry a command id, a text and the name of the window method they run.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

/// Menu data as read: the pop-ups with their items.
struct MenuData {
    struct Item {
        uint32_t id = 0;  ///< 0xFFFFFFFF (MENUSEPARATOR) for a separator line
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

}  // namespace zorv
