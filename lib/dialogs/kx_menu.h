#pragma once
// A menu built from the names of the window methods its commands run: it
// hands out command ids itself, keeps which id runs which method, gathers
// the shortcut keys of its items and its submenus, and turns them into the
// accelerator of a window.

#include <memory>
#include <string_view>
#include <vector>

#include "lib/dialogs/kx_accelerator.h"
#include "lib/dialogs/kx_accelerator_keys.h"
#include "platform/gui/menu.h"
#include "platform/ui/window.h"

namespace zorv {

/// The tab between a caption and its key text, for captions written as code.
inline constexpr char KX_C_TAB[] = "\t";

/// One row of a menu's method/id list.
struct MethodIdRow {
    uint32_t id = 0;
    Symbol method;
    friend bool operator==(const MethodIdRow&, const MethodIdRow&) = default;
};

class KX_Menu : public Menu {
public:
    /// An empty menu with empty lists.
    explicit KX_Menu(uint32_t resourceId = 0);
    std::string className() const override { return "KX_MENU"; }

    /// Adds a command that runs the method `symMethod`; an empty description
    /// becomes the caption without "&"; a key (not 0) with its modifiers
    /// becomes a shortcut of the command.
    void AddItem(const Symbol& symMethod, std::string_view cCaption,
                 std::string_view cDescription = {}, uint16_t xKey = 0, bool lShift = false,
                 bool lCtrl = false, bool lAlt = false);
    /// Appends a command id or a submenu; a submenu's commands and keys
    /// become this menu's too.  A caption holding "VENSTER" or "WINDOW" marks
    /// the row as the window list.
    bool AppendItem(const MenuItem& item, std::string_view caption = {}) override;
    /// Adds a shortcut row; returns the list.
    const std::vector<AcceleratorKeyRow>& AddAcceleratorKey(uint16_t key, uint32_t id, bool shift,
                                                            bool ctrl, bool alt);
    /// Adds a method/id row; returns the list.
    const std::vector<MethodIdRow>& AddMethodID(uint32_t id, const Symbol& method);
    /// The id of the first row with this method; 0 with a developer trace when there is none.
    uint32_t GetIDByMethod(const Symbol& method) const;
    /// The method of the first row with this id; the empty symbol when there is none.
    Symbol GetMethodByID(uint32_t id) const;
    /// Builds the accelerator of the gathered keys, makes it the menu's and
    /// the window's, and returns it.
    std::shared_ptr<KX_Accelerator> ActivateAcceleratorKeys(const Window& window);

    const std::vector<AcceleratorKeyRow>& AcceleratorKeys() const { return keys_; }
    const std::vector<MethodIdRow>& MethodIDs() const { return methods_; }
    /// True while nothing has been appended.
    bool IsEmpty() const { return items_.empty(); }
    /// Room for a program's own items; does nothing.
    void ExtraMenuItems() {}

private:
    struct Row {
        MenuItem item;
        std::string caption;
        bool shown = true;
    };
    std::vector<Row> items_;
    std::vector<AcceleratorKeyRow> keys_;
    std::vector<MethodIdRow> methods_;
};

}  // namespace zorv
