#pragma once
// The zip window's context menu, built from the menu data LISTMENU: one
// pop-up whose items name the window methods they run.

#include <string>

#include "platform/gui/menu.h"

namespace zorv {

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
