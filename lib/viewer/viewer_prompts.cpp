/*
 * Puts a yes/no message box and a mail stub behind two calls that answer in plain text.
 */
#include "lib/viewer/viewer_prompts.h"

#include "lib/general/message.h"
#include "platform/ui/ui_service.h"

namespace zorv {

std::string askYesNo(std::string_view caption, std::string_view text, Window* owner) {
    MessageBoxRequest r;
    r.caption = caption;
    r.text = LeesHrtString(text);
    r.style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1 | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND;
    r.owner = owner;
    // Any result but IDNO counts as "JA".
    return ui().messageBox(r) == IDNO ? "NEE" : "JA";
}

// Ignores its arguments; its text is never empty, which callers read as not sent.
std::string sendMailQuietly(std::string_view, std::string_view, std::string_view) {
    // No mail route is available in this build yet.
    return "EMail verzenden op deze computer is op deze wijze niet mogelijk.<.><.>EMail is niet gestuurd.";
}

}  // namespace zorv
