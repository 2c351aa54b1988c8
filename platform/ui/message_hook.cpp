/*
 * Routes messages to an installed handler, or to a plain OK box of the UI service while none is
 * installed.
 */
#include "platform/ui/message_hook.h"

#include <string>

#include "platform/ui/shell_window.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// A function-local static is built on first use, so a handler can be installed during static
// initialisation.
MessageHandler& installed() {
    static MessageHandler handler = nullptr;
    return handler;
}

}  // namespace

MessageHandler setMessageHandler(MessageHandler handler) {
    const MessageHandler previous = installed();
    installed() = handler;
    return previous;
}

void showMessage(std::string_view mode, std::string_view text, const WindowPtr& owner) {
    if (const MessageHandler handler = installed()) {
        handler(mode, text, owner);
        return;
    }
    const WindowPtr window = owner ? owner : shellWindow();
    ui().messageBox({"Zorv melding", std::string(text), MB_OK, window.get(),
                     mode.find("SU") != std::string_view::npos});
}

}  // namespace zorv
