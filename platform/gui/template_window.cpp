/*
 * Picks the window class from a template's own child style, and lists the controls that stick out
 * of a window.
 */
#include "platform/gui/template_window.h"

#include "platform/gui/data_window.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/template_library.h"

namespace zorv {

std::unique_ptr<GuiWindow> createTemplateWindow(std::string_view name, WindowPtr owner) {
    const DialogTemplate* t = TemplateLibrary::find(name);
    if (!t) return nullptr;
    if (t->isChild()) return std::make_unique<DataWindow>(std::move(owner), name);
    return std::make_unique<DialogWindow>(std::move(owner), name, false);
}

std::vector<std::string> controlsOutside(const GuiWindow& w) {
    std::vector<std::string> out;
    const QRect client = w.rect();
    // The whole rectangle must fit: a control reaching even one pixel past the client area is
    // listed.
    for (const Control* c : w.controls())
        if (!client.contains(c->widget()->geometry())) out.push_back(c->name());
    return out;
}

}  // namespace zorv
