/*
 * Holds the one process-wide service, built on first use, and the fallbacks for requests a service
 * need not implement.
 */
#include "platform/ui/ui_service.h"

#include "platform/runtime/clock.h"
#include "platform/ui/qt_ui.h"

namespace zorv {
namespace {

std::unique_ptr<UiService>& current() {
    static std::unique_ptr<UiService> service;
    return service;
}

// Waits below the UI (a lock held by another opener) keep windows painting.
void pumpWhileWaiting() {
    // Looks the service up at each wait, so the pump stays valid after setUi() replaces it.
    setWaitPump([] { ui().pumpEventsWithoutInput(); });
}

}  // namespace

UiService::~UiService() = default;

std::optional<std::string> UiService::inputBox(const InputBoxRequest& r) {
    // The prompt, button texts and the caller's own dialog are dropped here; a service that shows
    // them must override this.
    return lineInput({r.caption, r.start, r.masked ? "PassWord" : "", r.owner});
}

std::vector<std::string> UiService::fileDialogEx(const FileDialogExRequest& r) {
    auto path = fileDialog(r.base);
    if (!path) return {};
    return {*path};
}

CursorShape UiService::setCursor(CursorShape) {
    return CursorShape::Arrow;
}

void UiService::failureInWindow(const std::string&, const std::string&) {}

UiService& ui() {
    auto& s = current();
    if (!s) {
        s = std::make_unique<QtUi>();
        pumpWhileWaiting();
    }
    return *s;
}

std::unique_ptr<UiService> setUi(std::unique_ptr<UiService> service) {
    auto old = std::move(current());
    // An empty pointer leaves the slot null, and the next ui() call builds the Qt service.
    current() = std::move(service);
    pumpWhileWaiting();
    return old;
}

}  // namespace zorv
