/*
 * Serves UI requests with the library's own windows and installs itself through setUi during
 * static initialisation. choose and lineInput build a dialog on the stack and read its result
 * after Show returns, while progressWindow creates a heap window that deletes itself on closing.
 * status keeps open_ as a stack of captions, one for each level opened through VoortgangSl, so
 * each "Capt" needs its push and each "End" its pop.
 */
#include "lib/dialogs/dialogs_ui.h"

#include <algorithm>

#include "lib/dialogs/choice_list.h"
#include "lib/dialogs/line_input.h"
#include "lib/dialogs/progress_window.h"
#include "lib/dialogs/status_lines.h"

namespace zorv {
namespace {

// The owner as a window object of its own.
WindowPtr ownerOf(const Window* w) {
    // A null window, or one without a widget, gives an empty pointer, so the dialog gets no owner.
    return w && w->widget() ? std::make_shared<WidgetWindow>(w->widget()) : WindowPtr();
}

// The library's windows answer for the process from the moment it is loaded.
const bool installed = [] {
    setUi(std::make_unique<DialogsUi>());
    return true;
}();

}  // namespace

void DialogsUi::progressWindow(const ProgressRequest& r) {
    auto* w = new frmVoortgang(ownerOf(r.owner));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->ZetInhoud("Capt", r.caption);
    w->show();
    w->ZetInhoud("ML", r.text);
    w->WachtOpEinde(r.countdown);
}

int DialogsUi::choose(const ChoiceRequest& r) {
    frmKeuzeLijst dlg(ownerOf(r.owner));
    dlg.Origin(QPoint(40, 40));
    Array options;
    for (const std::string& c : r.choices) options.emplace_back(c);
    dlg.ZetInhoud(r.caption, r.text, Value(std::move(options)), r.start);
    dlg.Show();
    return static_cast<int>(dlg.dwKeuzeGemaakt);
}

std::optional<std::string> DialogsUi::lineInput(const LineInputRequest& r) {
    frmLeesRegel dlg(ownerOf(r.owner));
    dlg.Caption(r.caption);
    dlg.cRegelInhoud = r.start;
    dlg.ZetMode(r.mode);
    dlg.ZetInhoud();
    dlg.Show();
    if (!dlg.accepted()) return std::nullopt;
    return dlg.cRegelInhoud;
}

void DialogsUi::status(const std::string& caption, const std::string& text) {
    const auto at = std::find(open_.begin(), open_.end(), caption);
    // With levels A, B and C open, an empty text for B ends C, then B, and leaves A.
    if (text.empty()) {
        if (at == open_.end()) return;
        // Levels opened inside this one close with it.
        while (open_.size() > static_cast<size_t>(at - open_.begin())) {
            VoortgangSl("End", "");
            open_.pop_back();
        }
        return;
    }
    if (at == open_.end()) {
        VoortgangSl("Capt", caption);
        open_.push_back(caption);
    } else {
        // The caption is known to be in open_, so the loop stops before the stack runs empty.
        while (open_.back() != caption) {
            VoortgangSl("End", "");
            open_.pop_back();
        }
    }
    VoortgangSl("Regel", text);
}

}  // namespace zorv
