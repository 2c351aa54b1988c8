#pragma once
// The commands of one window: its menu bar, its toolbar and its shortcut keys.
// Menu items, toolbar buttons and keys send command ids; a command id runs
// the window method that the menu's hyperlabel for it names.  The bars sit
// above the window's canvas: the window grows by their height.

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <memory>
#include <vector>

#include "platform/gui/accelerator_table.h"
#include "platform/gui/menu.h"
#include "platform/gui/toolbar.h"

namespace zorv {

class WindowCommands : public QObject {
    Q_OBJECT
public:
    /// The commands of `window`, made on first use; they live as long as the window.
    static WindowCommands& of(QWidget* window);
    /// The commands of `window`, or null when it has none.
    static WindowCommands* find(const QWidget* window);
    /// Runs the command of a menu item or toolbar button on the window that shows it.
    static bool route(QAction* action);

    ~WindowCommands() override;

    /// Makes `menu` the window's menu bar (null removes it).
    void setMenu(std::shared_ptr<Menu> menu);
    std::shared_ptr<Menu> menu() const { return menu_; }
    /// Puts `toolbar` under the menu bar (null removes it).
    void setToolbar(std::shared_ptr<Toolbar> toolbar);
    std::shared_ptr<Toolbar> toolbar() const { return toolbar_; }
    /// Translates the keys of the table into its commands for this window; 0 translates none.
    void setAccelerator(HACCEL table);
    HACCEL accelerator() const { return accelerator_; }
    /// The window's menu bar; null when it has no menu.
    QMenuBar* menuBar() const { return bar_; }

    /// Runs the method that the menu names for this command id; false when
    /// no method ran (no menu item, no such method, or the item is disabled).
    bool runCommand(uint32_t id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowCommands(QWidget* window);
    void rebuildMenuBar();
    void arrange();
    bool invokeByName(const std::string& name);

    QWidget* window_;
    std::shared_ptr<Menu> menu_;
    std::shared_ptr<Toolbar> toolbar_;
    QPointer<QMenuBar> bar_;
    HACCEL accelerator_ = 0;
    std::vector<QPointer<QShortcut>> shortcuts_;
    int top_ = 0;  // height taken by the bars above the canvas
};

/// Installs the accelerator table on a window (the platform call the menus use).
void SetAccelerator(const Window& window, HACCEL table);

}  // namespace zorv
