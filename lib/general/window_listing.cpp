/*
 * Gathers a window tree by using the result list as its own work queue: the windows just below
 * each entry are appended to the end until the loop has passed the last one, and a null start
 * gives an empty list.
 */
#include "lib/general/window_listing.h"

#include "lib/general/message.h"
#include "platform/runtime/cp1252.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Windows below `w`, looking through the controls that hold them.
void childWindows(QWidget* w, std::vector<WindowPtr>* out)
{
    for (QObject* o : w->children()) {
        // The descent stops at a window, because the caller's loop scans that one in its turn;
        // going deeper here would list its inner windows twice.
        auto* child = qobject_cast<QWidget*>(o);
        if (!child) continue;
        if (child->isWindow())
            out->push_back(std::make_shared<WidgetWindow>(child));
        else
            childWindows(child, out);
    }
}

}  // namespace

std::vector<WindowPtr> GetAllChildrenSub(const WindowPtr& oWindow)
{
    std::vector<WindowPtr> list;
    if (!oWindow) return list;
    list.push_back(oWindow);
    // Size and entries are read anew through the index, since childWindows appends to this same
    // vector and may move its storage.
    for (size_t i = 0; i < list.size(); ++i)
        if (QWidget* w = list[i]->widget()) childWindows(w, &list);
    if (TestVersie()) {
        std::string text;
        for (size_t i = 0; i < list.size(); ++i) {
            QWidget* w = list[i]->widget();
            text += std::to_string(i + 1) + "<9>" + (w ? fromQString(w->windowTitle()) : std::string()) + "<.>";
        }
        const WindowPtr shell = AlgShellWindow();
        ui().messageBox({"Open windows", LeesHrtString(text), MB_OK | MB_ICONINFORMATION, shell.get()});
    }
    return list;
}

}  // namespace zorv
