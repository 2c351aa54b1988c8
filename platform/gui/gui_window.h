#pragma once
// The base of the system's windows: a window built from a dialog template,
// with its controls bound by id and name, its owner, and the events the
// windows handle (clicks by button name, list selection, close, timer).

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/control.h"
#include "platform/gui/control_factory.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/icon.h"
#include "platform/ui/window.h"
#include "zorv_alg_export.h"

namespace zorv {

class ZORV_ALG_EXPORT GuiWindow : public QDialog {
    Q_OBJECT
public:
    ~GuiWindow() override;

    /// This window as a runtime object, for owners, the shell window and
    /// values; it outlives the window and then holds no widget.
    WindowPtr handle();
    /// The window's owner (null when it has none).
    WindowPtr Owner() const { return owner_; }
    /// The template the window was built from (null when none was found).
    const DialogTemplate* dialogTemplate() const { return template_; }

    /// The control with this id, or null.
    Control* control(int id) const;
    /// The control with this label name (case ignored), or null.
    Control* control(std::string_view name) const;
    /// The control with this id as T, or null.
    template <class T>
    T* control(int id) const {
        return dynamic_cast<T*>(control(id));
    }
    /// The control with this label name as T, or null.
    template <class T>
    T* control(std::string_view name) const {
        return dynamic_cast<T*>(control(name));
    }
    /// The controls in template order.
    const std::vector<Control*>& controls() const { return controls_; }

    /// The caption, Windows-1252.
    std::string Caption() const;
    void Caption(std::string_view caption);
    /// The large icon.
    const zorv::Icon& Icon() const { return icon_; }
    void Icon(const zorv::Icon& icon);
    /// The small icon.
    const zorv::Icon& IconSm() const { return iconSm_; }
    void IconSm(const zorv::Icon& icon);
    /// The lower-left corner in the owner's canvas (the screen's when there is no owner window).
    QPoint Origin() const;
    void Origin(QPoint origin);
    /// The window's canvas size (its client area).
    QSize CanvasArea() const { return size(); }
    /// Calls `Timer` every `seconds` (once when `oneTime`); 0 stops the timer.
    void RegisterTimer(int seconds, bool oneTime = false);
    /// Sets the frame: 2 = a frame that cannot be sized, any other = a sizing frame.
    void EnableBorder(int borderStyle);
    /// Shows or hides the maximise box.
    void EnableMaxBox(bool on);

    /// A selection change made by the user in a list or combo box.
    virtual void ListBoxSelect(const ControlEvent& event);
    /// A click on a button that has no method of its own name.
    virtual void ButtonClick(const ControlEvent& event);
    /// Whether the window may close now; asked before every close by the user or `EndWindow`.
    virtual bool QueryClose();
    /// The window closes (after `QueryClose` allowed it).
    virtual void Close();
    /// The registered timer ran out.
    virtual void Timer();

    /// Closes the window as its kind closes (data window: `EndWindow`, dialog: `EndDialog`);
    /// returns the window.
    virtual GuiWindow& SluitWindow() = 0;
    /// Maximises the window and brings it to the foreground; returns the window.
    GuiWindow& WindowToTop();
    /// Writes the window's image as a JPEG file, whatever the name's extension
    /// (default: Window.jpg in the temporary folder); TRUE when the file is there.
    bool ScreenDumpToFile(std::optional<std::string_view> fileName = std::nullopt);

    /// Calls the public slot or invokable method named like the control (case
    /// ignored, no arguments), else `ButtonClick`.
    void dispatchClick(Control& control);
    /// Calls `ListBoxSelect` for the control.
    void dispatchSelect(Control& control);

protected:
    /// A window on `owner`, built from the template `templateName`; the
    /// controls whose ids `classes` names are created as those classes.
    GuiWindow(WindowPtr owner, std::string_view templateName, Qt::WindowFlags flags,
              const ControlClasses& classes = {});
    void closeEvent(QCloseEvent* event) override;

private:
    void build(const DialogTemplate& t, const ControlClasses& classes);

    WindowPtr owner_;
    std::shared_ptr<Window> handle_;
    const DialogTemplate* template_ = nullptr;
    std::vector<Control*> controls_;
    zorv::Icon icon_;
    zorv::Icon iconSm_;
    QTimer timer_;
};

}  // namespace zorv
