/*
 * Writes requests to standard error and returns at once, so that a run never waits for a user.
 * Message boxes take their answer from the button set in the style, while choices, line inputs and
 * file dialogs report cancellation. Whatever is not overridden here behaves as in QtUi.
 */
#include "platform/ui/unattended_ui.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/cp1252.h"

namespace zorv {

int UnattendedUi::unattendedAnswer(uint32_t style) {
    // Only the low four bits name the button set: style 0x2024 masks to 4, MB_YESNO, and gives
    // IDNO, since that box has no Cancel. Unlisted sets fall through to IDOK.
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_RETRYCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        case MB_ABORTRETRYIGNORE:
            return IDIGNORE;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
    }
}

bool UnattendedUi::someoneCanAnswer() {
    const QString platform = QGuiApplication::platformName();
    // Tested before the display variables, because these platforms can be selected while DISPLAY
    // is set.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wayland && *wayland);
}

void UnattendedUi::print(const std::string& kind, const std::string& caption,
                         const std::string& text) {
    std::string body = pathToUtf8(text).bytes();
    // Drops the CR of each CR LF pair and resumes at the LF that moved into its place; a lone CR
    // stays.
    for (size_t p = body.find("\r\n"); p != std::string::npos; p = body.find("\r\n", p))
        body.erase(p, 1);
    const std::string line = kind + ": " + pathToUtf8(caption).bytes() + "\n" + body + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

int UnattendedUi::messageBox(const MessageBoxRequest& r) {
    if (r.trace) return IDOK;  // developer traces show only where someone reads them
    noteBox(r.style);
    const uint32_t icon = r.style & MB_ICONMASK;
    // The icon decides first, then the buttons: 0x1 has no icon but two buttons and prints as a
    // question, 0x40 prints as a message.
    print(icon == MB_ICONERROR                                          ? "Error"
          : icon == MB_ICONWARNING                                      ? "Warning"
          : icon == MB_ICONQUESTION || (r.style & MB_TYPEMASK) != MB_OK ? "Question"
                                                                        : "Message",
          r.caption, r.text);
    return unattendedAnswer(r.style);
}

void UnattendedUi::progressWindow(const ProgressRequest& r) {
    print("Message", r.caption, r.text);
}

int UnattendedUi::choose(const ChoiceRequest& r) {
    print("Question", r.caption, r.text);
    return 0;
}

std::optional<std::string> UnattendedUi::lineInput(const LineInputRequest& r) {
    print("Question", r.caption, r.start);
    return std::nullopt;
}

std::optional<std::string> UnattendedUi::fileDialog(const FileDialogRequest& r) {
    print("Question", r.caption, r.fileName);
    return std::nullopt;
}

void UnattendedUi::failureInWindow(const std::string& caption, const std::string& text) {
    print("Error", caption, text);
}

}  // namespace zorv
