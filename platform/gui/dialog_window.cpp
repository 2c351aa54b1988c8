/*
 * Derives a dialog's frame from its template and runs it modal or modeless. A modal `Show` blocks
 * in `exec` until `EndDialog` calls `done`, whose result it returns; a modeless one returns 0 at
 * once.
 */
#include "platform/gui/dialog_window.h"

#include "platform/gui/template_library.h"
#include "platform/gui/window_styles.h"

namespace zorv {
namespace {

// The frame the template's styles ask for.
Qt::WindowFlags dialogFlags(std::string_view templateName) {
    // `CustomizeWindowHint` turns off Qt's default decorations, so only the buttons added below
    // are asked for.
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const DialogTemplate* t = TemplateLibrary::find(templateName);
    // An unknown template still gets the system menu and close button.
    const bool sysMenu = !t || (t->style & WS_SYSMENU);
    if (sysMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t && sysMenu && (t->style & WS_MINIMIZEBOX)) f |= Qt::WindowMinimizeButtonHint;
    if (t && sysMenu && (t->style & WS_MAXIMIZEBOX)) f |= Qt::WindowMaximizeButtonHint;
    return f;
}

}  // namespace

DialogWindow::DialogWindow(WindowPtr owner, std::string_view templateName, bool modal,
                           const ControlClasses& classes)
    : GuiWindow(std::move(owner), templateName, dialogFlags(templateName), classes), modal_(modal) {
    // Without a sizing border, the size the base constructor left is frozen.
    if (const DialogTemplate* t = dialogTemplate(); t && !(t->style & WS_THICKFRAME))
        setFixedSize(size());
}

int DialogWindow::Show() {
    if (!modal_) {
        show();
        return 0;
    }
    // Queued before `exec` because that call does not return until the dialog ends; the event loop
    // inside it runs this once the dialog is shown. The visibility test skips a dialog that has
    // already ended.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible()) PostShowDialog();
        },
        Qt::QueuedConnection);
    return exec();
}

void DialogWindow::EndDialog(int result) {
    done(result);
}

void DialogWindow::PostShowDialog() {}

void DialogWindow::Close() {
    EndDialog(0);
}

void DialogWindow::reject() {
    // Escape arrives here through Qt and becomes a close request, rather than ending the dialog
    // directly.
    close();
}

}  // namespace zorv
