/*
 * Builds a small status window and changes its caption or line on request. The constructor looks
 * up the line control and hands over to PostInit, which sets the window flags and the place.
 * ZetInhoud then does each update and shows arguments of a wrong type in the window itself.
 */
#include "lib/dialogs/status_window.h"

#include "lib/dialogs/iconzorv.h"
#include "lib/general/message.h"
#include "platform/gui/canvas_coordinates.h"
#include "platform/gui/fixed_text.h"
#include "platform/runtime/text.h"

namespace zorv {

frmVoortgangSl::frmVoortgangSl(WindowPtr owner, const Value& level)
    : DataWindow(std::move(owner), "FRMVOORTGANGSL") {
    line_ = control<FixedText>(100);
    Icon(ICONZORV());
    IconSm(ICONZORV());
    PostInit(level);
}

void frmVoortgangSl::PostInit(const Value& level) {
    // Only the calling code closes the window: no system menu, no boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const WindowPtr shell = AlgShellWindow();
    if (!level.isNumber() || !shell || !shell->widget()) return;
    const int n = static_cast<int>(level.asNumber());
    const QWidget* canvas = shell->widget();
    // Each level shifts the origin by 20 both ways: on a canvas 600 high, level 0 gives (10, 540)
    // and level 2 gives (50, 500).
    setCanvasOrigin(this, QPoint(10 + 20 * n, canvas->height() - 60 - 20 * n), canvas);
}

void frmVoortgangSl::ZetInhoud(const Value& cMode, const Value& cInhoud) {
    const auto complain = [this](const char* text) {
        Caption(text);
        if (line_) line_->TextValue(text);
    };
    if (!cMode.isString()) {
        complain("cMode moet string zijn");
    } else if (!cInhoud.isString()) {
        complain("cInhoud moet string zijn");
    } else if (cMode.asString() == "Capt") {
        Caption(cInhoud.asString());
        if (line_) line_->TextValue("");
    } else if (cMode.asString() == "Regel") {
        // Texts that differ only in outer blanks count as equal, and the line is then not written
        // again.
        if (line_ && AllTrim(line_->TextValue()) != AllTrim(cInhoud.asString()))
            line_->TextValue(cInhoud.asString());
    } else {
        ToonMelding("SU", "Vreemde waarde voor cMode: >>" + cMode.asString() + "<<", handle());
    }
    setFocus();
    // repaint() draws at once, so a busy caller need not return to the event loop first.
    if (isVisible()) repaint();
}

}  // namespace zorv
