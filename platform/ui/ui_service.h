#pragma once
// The UI service: every message box, question, choice list, line input, file
// dialog, progress or status window, text viewer start and event pump of the
// system goes through the one process-wide service, so that tests can record
// and answer them instead of showing them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace zorv {

/// Message box styles (the values are those of the stored settings and callers).
enum BoxStyle : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
    MB_APPLMODAL = 0x0,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
    MB_SETFOREGROUND = 0x10000,
    MB_TOPMOST = 0x40000,
};

/// The flags of every question box: it comes to the front and stays on top.
inline constexpr uint32_t kQuestionBoxFlags = MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;

/// Message box answers.
enum BoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

struct MessageBoxRequest {
    std::string caption;  ///< Windows-1252
    std::string text;     ///< Windows-1252, CR LF line breaks
    uint32_t style = MB_OK;
    Window* owner = nullptr;
    /// A developer trace (shown only in test mode); tests accept these unasked.
    bool trace = false;
};

struct ProgressRequest {
    std::string caption;
    std::string text;
    int countdown = 0;  ///< seconds until the window closes itself; 0 = the user closes it
    Window* owner = nullptr;
};

struct ChoiceRequest {
    std::string caption;
    std::string text;
    std::vector<std::string> choices;
    int start = 0;  ///< row (from 1) selected at start; 0 = none
    Window* owner = nullptr;
};

struct LineInputRequest {
    std::string caption;
    std::string start;
    std::string mode;
    Window* owner = nullptr;
};

struct FileDialogRequest {
    bool save = false;
    std::string caption;
    std::string folder;
    std::string fileName;
    std::vector<std::pair<std::string, std::string>> filters;  ///< {description, pattern}
    Window* owner = nullptr;
    bool chooseFolder = false;  ///< a folder is chosen, starting in `folder`
    /// When set, the dialog shows a read-only check box that starts from this
    /// state and leaves the user's choice in it.
    std::shared_ptr<bool> readOnly{};
};

/// A line input with a prompt and button texts of the caller's.
struct InputBoxRequest {
    std::string caption;
    std::string prompt;
    std::string start;
    std::string okText = "OK";
    std::string cancelText = "Cancel";
    bool centre = false;  ///< centred on the desktop
    bool masked = false;  ///< the entry is not shown (passwords)
    Window* owner = nullptr;
    /// The caller's own dialog for this request (nothing when cancelled); when
    /// set, the service shows it instead of a line input of its own.
    std::function<std::optional<std::string>()> dialog;
};

/// A file dialog with replaced texts and, on request, several files chosen.
struct FileDialogExRequest {
    FileDialogRequest base;
    std::string okText;  ///< "" keeps the dialog's own text, as do the others
    std::string cancelText;
    std::string folderLabel;
    std::string fileNameLabel;
    std::string fileTypesLabel;
    bool multiple = false;
};

/// The mouse cursor over the program's windows.
enum class CursorShape { Arrow, Wait };

class UiService {
public:
    virtual ~UiService();

    /// A modal message box; returns the button pressed (IDOK, IDYES, ...).
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    /// A modeless window that shows a text and stays open.
    virtual void progressWindow(const ProgressRequest& request) = 0;
    /// A modal choice list; returns the row chosen (from 1), 0 when cancelled.
    virtual int choose(const ChoiceRequest& request) = 0;
    /// A modal one-line input; nothing when cancelled.
    virtual std::optional<std::string> lineInput(const LineInputRequest& request) = 0;
    /// A modal file dialog; the chosen path, nothing when cancelled.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    /// The status line of a small status window; an empty text closes it.
    virtual void status(const std::string& caption, const std::string& text) = 0;
    /// Opens a text file in the text viewer; false when it could not be started.
    virtual bool openTextViewer(const std::string& path) = 0;
    /// Lets pending window events run.
    virtual void pumpEvents() = 0;
    /// Lets pending window events run except user input (keys, mouse), which
    /// waits: windows keep painting while the user cannot act.
    virtual void pumpEventsWithoutInput() { pumpEvents(); }

    /// A modal line input with prompt and button texts; nothing when cancelled.
    /// The base class asks through `lineInput`.
    virtual std::optional<std::string> inputBox(const InputBoxRequest& request);
    /// A modal file dialog with replaced texts; the chosen paths, none when
    /// cancelled.  The base class asks through `fileDialog`.
    virtual std::vector<std::string> fileDialogEx(const FileDialogExRequest& request);
    /// Sets the cursor of the program's windows; returns the one it replaces.
    virtual CursorShape setCursor(CursorShape shape);
    /// A failure that a window shows in a field of its own rather than in a
    /// box.  Where the window is seen that is enough: the base class does
    /// nothing; a run that no one watches prints it.
    virtual void failureInWindow(const std::string& caption, const std::string& text);
};

/// The process-wide service (a Qt one unless another was installed).
UiService& ui();
/// Installs a service; returns the one it replaces.  An empty pointer restores the Qt service.
std::unique_ptr<UiService> setUi(std::unique_ptr<UiService> service);

}  // namespace zorv
