#pragma once
// Menus and key tables kept as data under the library's resources
// (":/menus/*.json"): popups with their items, the tool bar that goes with
// a menu, and the keys of an accelerator.  Names are looked up ignoring case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/accelerator_table.h"

namespace zorv {

/// One row of a popup: a command, or a separator line.
struct MenuResourceItem {
    uint32_t id = 0;
    std::string text;    ///< Windows-1252; "\t" parts off the key text
    std::string method;  ///< the window method the command runs
    int image = 0;       ///< tool-bar image number; 0 = no button
    std::string tip;
    bool separator = false;         ///< a separator in the menu (and on the tool bar)
    bool toolbarSeparator = false;  ///< a separator on the tool bar only
};

struct MenuResourcePopup {
    uint32_t id = 0;
    std::string text;
    std::vector<MenuResourceItem> items;
};

struct MenuResource {
    std::string name;
    std::vector<MenuResourcePopup> popups;
};

/// The menu resource of this name; nothing when there is none or it is damaged.
std::optional<MenuResource> loadMenuResource(std::string_view name);
/// The keys of the accelerator resource of this name; nothing when there is none.
std::optional<std::vector<ACCEL>> loadAcceleratorResource(std::string_view name);

}  // namespace zorv
