/*
 * Builds requests for the UI service and translates its replies. The message functions share box,
 * which turns caption and text into strings, and differ in style number and default caption.
 * KivInputBox also passes a callback that builds and runs a KivInputDlg, so the service can show
 * the real dialog or answer by itself.
 */
#include "lib/zip/kiv_message_boxes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "lib/zip/kiv_format.h"
#include "lib/zip/kiv_input_dlg.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

int box(const Value& text, const Value& caption, std::string_view defaultCaption, uint32_t type) {
    MessageBoxRequest r;
    // Only a NIL caption takes the default; an empty string stays an empty caption.
    r.caption = caption.isNil() ? std::string(defaultCaption) : KivValueText(caption);
    r.text = KivValueText(text);
    r.style = type;
    return ui().messageBox(r);
}

uint32_t defaultBits(int button) {
    // Buttons count from 1 and each step adds 256: button 1 adds 0, button 2 makes a style of 19
    // into 275.
    return static_cast<uint32_t>(button - 1) * 256u;
}

}  // namespace

int KivMessageStop(const Value& text, const Value& caption) {
    return box(text, caption, "Stop !", 16);
}

int KivMessageAlert(const Value& text, const Value& caption) {
    return box(text, caption, "Attention", 48);
}

int KivMessageInfo(const Value& text, const Value& caption) {
    return box(text, caption, "Information", 64);
}

int KivMessageYesNoCancel(const Value& text, const Value& caption, int defaultButton) {
    const int reply = box(text, caption, "Choose", 19 + defaultBits(defaultButton));
    // Any reply other than the three buttons becomes 0.
    return reply == IDYES || reply == IDNO || reply == IDCANCEL ? reply : 0;
}

bool KivMessageRetryCancel(const Value& text, const Value& caption, int defaultButton) {
    return box(text, caption, "Confirm", 21 + defaultBits(defaultButton)) == IDRETRY;
}

bool KivCenterWindow(QWidget* window) {
    if (!window) return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QRect desk = screen->geometry();
    const QSize size = window->frameGeometry().size();
    // Half the screen less half the window frame: a 400 by 200 window on a 1920 by 1080 screen
    // goes to 760, 440.
    window->move((desk.width() >> 1) - (size.width() >> 1),
                 (desk.height() >> 1) - (size.height() >> 1));
    window->update();
    return true;
}

bool KivCenterWindow(const Window* window) {
    return window && KivCenterWindow(window->widget());
}

std::string KivInputBox(std::string_view caption, std::string_view prompt,
                        std::string_view defaultText, bool centre, std::string_view okText,
                        std::string_view cancelText, WindowPtr owner, bool masked) {
    InputBoxRequest r;
    r.caption = std::string(caption);
    r.prompt = std::string(prompt);
    r.start = std::string(defaultText);
    r.okText = std::string(okText);
    r.cancelText = std::string(cancelText);
    r.centre = centre;
    r.masked = masked;
    r.owner = owner.get();
    // The callback refers to r itself, so it may run only while this call lasts. It holds its own
    // copy of owner.
    r.dialog = [&r, owner]() -> std::optional<std::string> {
        KivInputDlg dlg(owner);
        dlg.Caption(r.caption);
        dlg.Prompt(r.prompt);
        dlg.Input = r.start;
        dlg.Ok(r.okText);
        dlg.Cancel(r.cancelText);
        dlg.Masked(r.masked);
        if (r.centre) KivCenterWindow(&dlg);
        // Cancel gives no value at all, which keeps it apart from OK on an empty field, where the
        // result is "".
        if (dlg.Show() != 1) return std::nullopt;
        return dlg.Input;
    };
    const std::optional<std::string> answer = ui().inputBox(r);
    // The default goes back untrimmed; only an entered answer loses its outer blanks.
    if (!answer) return std::string(defaultText);
    return AllTrim(*answer);
}

}  // namespace zorv
