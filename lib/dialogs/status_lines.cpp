/*
 * Keeps two kinds of small status windows in one static state: a stack of levels driven by
 * VoortgangSl and a single window driven by ToonStatus. Every "Capt" needs a matching "End",
 * because the level count picks the window that "Regel" and "End" work on. The windows delete
 * themselves on closing, so the state holds them through QPointer, which turns null when that
 * happens.
 */
#include "lib/dialogs/status_lines.h"

#include <QPointer>
#include <array>

#include "lib/dialogs/status_window.h"
#include "lib/general/message.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

constexpr unsigned kMaxLevels = 3;
constexpr int kStatusWindowLevel = 6;

struct StatusState {
    unsigned levels = 0;
    std::array<QPointer<frmVoortgangSl>, kMaxLevels> windows;
    WindowPtr ownerControl;
    QPointer<frmVoortgangSl> statusWindow;
    // Kept apart from the pointer: after the user closes the window this is still true, so a later
    // empty text is accepted without a message.
    bool statusOpen = false;
};

StatusState& state() {
    static StatusState s;
    return s;
}

// A new modeless status window, which deletes itself once closed.
frmVoortgangSl* openStatusWindow(WindowPtr owner, int level) {
    auto* w = new frmVoortgangSl(std::move(owner), level);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

}  // namespace

void VoortgangSl(std::string_view cMode, std::string_view cText) {
    StatusState& s = state();
    if (cMode == "Capt") {
        // Counted even when no window can be opened, so that nested calls stay balanced: after a
        // fourth "Capt", the first "End" brings 4 back to 3 and closes nothing.
        ++s.levels;
        if (s.levels > kMaxLevels) {
            ToonMelding("SU", "VoortgangSl wordt wegens maximaal aantal Windows niet meer geopend.");
            return;
        }
        frmVoortgangSl* w =
            openStatusWindow(s.ownerControl ? s.ownerControl : AlgShellWindow(), static_cast<int>(s.levels));
        // Levels count from 1 and the array from 0.
        s.windows[s.levels - 1] = w;
        w->ZetInhoud("Capt", std::string(cText));
        w->show();
    } else if (cMode == "Regel") {
        // Beyond level 3 the text is dropped, so it does not overwrite the line of the third
        // window.
        if (s.levels == 0 || s.levels > kMaxLevels) return;
        frmVoortgangSl* w = s.windows[s.levels - 1];
        if (!w) return;
        w->ZetInhoud("Regel", std::string(cText));
        ui().pumpEvents();
        if (w) w->setFocus();
    } else if (cMode == "End") {
        // An "End" without an open level is ignored; the unsigned count would otherwise wrap
        // around.
        if (s.levels == 0) return;
        if (s.levels <= kMaxLevels)
            if (frmVoortgangSl* w = s.windows[s.levels - 1]) w->EndWindow();
        --s.levels;
    } else {
        ToonMelding("SU", "Vreemde waarde voor cMode: >>" + std::string(cMode) + "<<");
    }
}

WindowPtr AlgOwnerControl() {
    return state().ownerControl;
}

WindowPtr AlgOwnerControl(WindowPtr oWindow) {
    state().ownerControl = std::move(oWindow);
    return state().ownerControl;
}

void ToonStatus(std::string_view cText) {
    StatusState& s = state();
    if (Empty(Value(cText))) {
        if (s.statusOpen) {
            if (s.statusWindow) s.statusWindow->EndWindow();
            s.statusOpen = false;
        } else {
            ToonMelding("SU", "Status leeg gemaakt terwijl window weg is ???");
        }
        return;
    }
    // A text starting with "SU" is shown only when TestVersie() holds, and one starting with "SU-"
    // is not shown at all.
    if (StartsWith(cText, "SU") && !TestVersie()) return;
    if (StartsWith(cText, "SU-")) return;
    // The pointer is tested too, so a window that the user closed is opened again for the next
    // text.
    if (!s.statusOpen || !s.statusWindow) {
        frmVoortgangSl* w = openStatusWindow(AlgShellWindow(), kStatusWindowLevel);
        w->ZetInhoud("Capt", "Zorv is bezig ...");
        w->ZetInhoud("Regel", "");
        w->show();
        s.statusWindow = w;
        s.statusOpen = true;
    }
    // The mark itself is not displayed: "SUabc" gives "abc".
    const std::string line = StartsWith(cText, "SU") ? std::string(cText.substr(2)) : std::string(cText);
    s.statusWindow->ZetInhoud("Regel", line);
}

unsigned statusLevelCount() {
    return state().levels;
}

frmVoortgangSl* statusLevelWindow(unsigned level) {
    // The range is checked before indexing, so level 0 or 4 gives null; so does a level whose
    // window has been deleted.
    return level >= 1 && level <= kMaxLevels ? state().windows[level - 1].data() : nullptr;
}

frmVoortgangSl* statusWindow() {
    return state().statusOpen ? state().statusWindow.data() : nullptr;
}

}  // namespace zorv
