// Behaviour the library adds to every window of the system.

#include <QPainter>

#include "platform/gui/data_window.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/printer_owner.h"
#include "platform/runtime/activation.h"
#include "platform/ui/message_hook.h"
#include "platform/ui/shell_window.h"

namespace zorv {

GuiWindow& GuiWindow::WindowToTop() {
    showMaximized();
    raise();
    activateWindow();
    return *this;
}

GuiWindow& DataWindow::SluitWindow() {
    EndWindow();
    return *this;
}

DataWindow& DataWindow::GeenResize() {
    EnableBorder(2);
    EnableMaxBox(false);
    return *this;
}

DataWindow& DataWindow::UitvoerPrintWindow() {
    ZORV_ROUTINE("DATAWINDOW:UITVOERPRINTWINDOW");
    // The printer is borrowed from the shell window when its widget is a PrinterOwner; no shell,
    // another kind of widget and a null printer all end in the same message.
    const WindowPtr shell = shellWindow();
    auto* owner = shell ? dynamic_cast<PrinterOwner*>(shell->widget()) : nullptr;
    QPaintDevice* printer = owner ? owner->oPrinter() : nullptr;
    if (!printer) {
        showMessage("SU", "Geen printer in het shell window (oPrinter).", handle());
        return *this;
    }
    QPainter painter(printer);
    render(&painter);
    return *this;
}

GuiWindow& DialogWindow::SluitWindow() {
    EndDialog();
    return *this;
}

DialogWindow& DialogWindow::OriginToShell(const Value& x, const Value& y) {
    int dx = 0;
    int dy = 0;
    const WindowPtr shell = shellWindow();
    const QWidget* shellWidget = shell ? shell->widget() : nullptr;
    WindowPtr o = Owner();
    // Walks up the owners to the shell, taking off each origin plus 3. With one owner at (100, 50)
    // below the shell, dx is -103 and dy is -53, so x = 10 and y = 20 give (-93, -33).
    while (o && o->widget() && o->widget() != shellWidget) {
        auto* w = dynamic_cast<GuiWindow*>(o->widget());
        // An owner that is no GuiWindow ends the walk, and the offset gathered so far still
        // counts.
        if (!w) break;
        const QPoint origin = w->Origin();
        dx -= origin.x() + 3;
        dy -= origin.y() + 3;
        o = w->Owner();
    }
    // A coordinate that is no number gives 0, without the owners' offset.
    Origin(QPoint(x.isNumber() ? dx + static_cast<int>(x.asNumber()) : 0,
                  y.isNumber() ? dy + static_cast<int>(y.asNumber()) : 0));
    return *this;
}

}  // namespace zorv
