#pragma once
// The menu of the DBF browse window: the popup "Browse" from the library's
// menu resource BROWSEMENU, its tool bar and its key table.

#include <memory>

#include "platform/gui/accelerator.h"
#include "platform/gui/menu.h"
#include "platform/gui/toolbar.h"

namespace zorv {

/// Menu command ids of the browse window.
enum BrowseMenuId : uint32_t {
    IDM_BrowseMenu = 29768,
    IDM_BrowseMenu_Struktuur = 29769,
    IDM_BrowseMenu_ViewMode = 29770,
    IDM_BrowseMenu_Deleted = 29771,
    IDM_BrowseMenu_Memo = 29772,
    IDM_BrowseMenu_Index = 29773,
    IDM_BrowseMenu_Zoek = 29774,
    IDM_BrowseMenu_Filter = 29775,
    IDM_BrowseMenu_Goto = 29777,
    IDM_BrowseMenu_RecordInfo = 29778,
    IDM_BrowseMenu_Top = 29780,
    IDM_BrowseMenu_PageUp = 29781,
    IDM_BrowseMenu_Terug = 29782,
    IDM_BrowseMenu_Vooruit = 29783,
    IDM_BrowseMenu_PageDown = 29784,
    IDM_BrowseMenu_Bottom = 29785,
    IDM_BrowseMenu_Nieuw = 29787,
    IDM_BrowseMenu_Kopie = 29788,
    IDM_BrowseMenu_Verwijderen = 29789,
    IDM_BrowseMenu_Opslaan = 29791,
    IDM_BrowseMenu_Einde = 29792,
};

/// The key table of the browse window, from the resource BROWSEMENU_ACCELERATOR.
class BrowseMenu_Accelerator : public Accelerator {
public:
    BrowseMenu_Accelerator();
    ~BrowseMenu_Accelerator() override;
    BrowseMenu_Accelerator(const BrowseMenu_Accelerator&) = delete;
    BrowseMenu_Accelerator& operator=(const BrowseMenu_Accelerator&) = delete;
    std::string className() const override { return "BROWSEMENU_ACCELERATOR"; }
    void Destroy() override;
};

class BrowseMenu : public Menu {
public:
    /// The menu, its tool bar and its key table from the library's resources.
    BrowseMenu();
    std::string className() const override { return "BROWSEMENU"; }

    /// The tool bar that goes with the menu.
    std::shared_ptr<zorv::Toolbar> ToolBar() const { return toolbar_; }
    /// Enables or disables a command in the menu and on its button alike.
    void EnableCommand(uint32_t id);
    void DisableCommand(uint32_t id);
    /// Whether the resource was found and read.
    bool loaded() const { return loaded_; }

private:
    std::shared_ptr<zorv::Toolbar> toolbar_;
    bool loaded_ = false;
};

}  // namespace zorv
