#pragma once
// A toolbar built in code: buttons from a strip of standard images, each
// sending a command id, with tip texts.  Given to a window (see
// WindowCommands) it sits under the window's menu bar.

#include <QSize>
#include <QToolBar>
#include <memory>
#include <string_view>

#include "platform/runtime/value.h"
#include "platform/ui/window.h"

namespace zorv {

/// Button images of the standard strip; IDT_SEPARATOR is a gap between buttons.
enum ToolbarButton : int {
    IDT_SEPARATOR = 0,
    IDT_NEW,
    IDT_OPEN,
    IDT_CLOSE,
    IDT_SAVE,
    IDT_PRINT,
    IDT_CUT,
    IDT_COPY,
    IDT_PASTE,
    IDT_UNDO,
    IDT_DELETE,
    IDT_FIND,
    IDT_HELP,
    IDT_HOME,
    IDT_PREVIOUS,
    IDT_NEXT,
    IDT_REFRESH,
    IDT_STOP,
};

class Toolbar : public Object {
public:
    /// An empty toolbar for `owner` (the window it belongs to; none = given to a window later).
    explicit Toolbar(WindowPtr owner = {}, uint32_t id = 0);
    ~Toolbar() override;
    std::string className() const override { return "TOOLBAR"; }

    /// Appends the button with this image sending `commandId`; IDT_SEPARATOR appends a gap.
    void AppendItem(int button, uint32_t commandId = 0);
    /// Sets the tip text of the button with this image and command id.
    void AddTipText(int button, uint32_t commandId, std::string_view tip);
    /// 1 = images only, otherwise texts under the images.
    int ButtonStyle() const { return buttonStyle_; }
    void ButtonStyle(int style);
    /// The size of the button images.
    QSize ButtonSize() const;
    void ButtonSize(QSize size);
    /// Flat buttons show their frame only under the mouse.
    bool Flat() const { return flat_; }
    void Flat(bool on);
    /// Enables or disables the buttons that send this command id.
    void EnableItem(uint32_t commandId);
    void DisableItem(uint32_t commandId);

    /// The first button sending this command id; null when none does.
    QAction* action(uint32_t commandId) const;
    /// The Qt toolbar that shows the buttons.
    QToolBar* qtoolbar() const { return bar_.get(); }
    WindowPtr Owner() const { return owner_; }
    uint32_t id() const { return id_; }

private:
    WindowPtr owner_;
    uint32_t id_;
    std::unique_ptr<QToolBar> bar_;
    int buttonStyle_ = 0;
    bool flat_ = true;
};

}  // namespace zorv
