/*
 * Stands in for a user: it logs UI calls as UiCall records and shows nothing. Calls that need an
 * answer go through take(), which logs them and then uses the front of the answers_ queue, so
 * answers must be queued beforehand in the order the questions come. Calls that only inform, such
 * as status texts, progress windows and traces, are logged without using up an answer. An
 * unexpected question goes to onFailure_, or ends the program when no such handler is set.
 */
#include "platform/ui/recording_ui.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zorv {

// These words appear in the failure text that take() builds.
const char* kindName(UiCall::Kind kind) {
    switch (kind) {
        case UiCall::Kind::Box:
            return "message box";
        case UiCall::Kind::Progress:
            return "progress window";
        case UiCall::Kind::Choice:
            return "choice list";
        case UiCall::Kind::LineInput:
            return "line input";
        case UiCall::Kind::FileDialog:
            return "file dialog";
        case UiCall::Kind::Status:
            return "status window";
        case UiCall::Kind::TextViewer:
            return "text viewer";
        case UiCall::Kind::Cursor:
            return "cursor";
        case UiCall::Kind::WindowFailure:
            return "failure shown in a window";
    }
    return "?";
}

std::vector<UiCall> RecordingUi::callsOf(UiCall::Kind kind) const {
    std::vector<UiCall> out;
    for (const auto& c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

// Leaves out traces, which are logged under the same kind and differ only in their flag.
std::vector<UiCall> RecordingUi::boxes() const {
    std::vector<UiCall> out;
    for (const auto& c : calls_)
        if (c.kind == UiCall::Kind::Box && !c.trace) out.push_back(c);
    return out;
}

std::vector<UiCall> RecordingUi::traces() const {
    std::vector<UiCall> out;
    for (const auto& c : calls_)
        if (c.kind == UiCall::Kind::Box && c.trace) out.push_back(c);
    return out;
}

// Resets the log, the queued answers and the pump count; the cursor, the viewer result, the
// failure handler and a pending read-only answer stay as they are.
void RecordingUi::clear() {
    calls_.clear();
    answers_.clear();
    pumps_ = 0;
}

// Logs the call first, so it is on record even when no answer fits. Only the front answer is
// looked at: with a file dialog answer in front and a box answer behind it, a message box is
// unexpected, and both answers stay queued.
std::optional<RecordingUi::Answer> RecordingUi::take(UiCall::Kind kind, const UiCall& call) {
    calls_.push_back(call);
    if (!answers_.empty() && answers_.front().first == kind) {
        // The answer is moved out before pop_front() destroys its element.
        Answer a = std::move(answers_.front().second);
        answers_.pop_front();
        return a;
    }
    const std::string what =
        std::string("unexpected ") + kindName(kind) + " \"" + call.caption + "\": " + call.text;
    if (onFailure_) {
        onFailure_(what);
    } else {
        std::fprintf(stderr, "%s\n", what.c_str());
        std::abort();
    }
    // Reached when the failure handler returns; the callers then act as if the user had cancelled.
    return std::nullopt;
}

// A trace returns IDOK at once and needs no queued answer. For other boxes the answer must hold an
// int, as std::get throws on any other alternative.
int RecordingUi::messageBox(const MessageBoxRequest& r) {
    UiCall call{UiCall::Kind::Box, r.caption, r.text, r.style, r.owner, r.trace, 0, {}};
    if (r.trace) {
        calls_.push_back(call);
        return IDOK;
    }
    const auto a = take(UiCall::Kind::Box, call);
    return a ? std::get<int>(*a) : IDCANCEL;
}

void RecordingUi::progressWindow(const ProgressRequest& r) {
    calls_.push_back(
        {UiCall::Kind::Progress, r.caption, r.text, 0, r.owner, false, r.countdown, {}});
}

// Returns the queued number unchanged, without checking it against the choices; 0 stands for no
// answer.
int RecordingUi::choose(const ChoiceRequest& r) {
    const auto a = take(UiCall::Kind::Choice,
                        {UiCall::Kind::Choice, r.caption, r.text, 0, r.owner, false, 0, r.choices});
    return a ? std::get<int>(*a) : 0;
}

// Logs the start value as the call's text. An answer of another type than optional text counts as
// cancelled.
std::optional<std::string> RecordingUi::lineInput(const LineInputRequest& r) {
    const auto a = take(UiCall::Kind::LineInput,
                        {UiCall::Kind::LineInput, r.caption, r.start, 0, r.owner, false, 0, {}});
    if (a && std::holds_alternative<std::optional<std::string>>(*a))
        return std::get<std::optional<std::string>>(*a);
    return std::nullopt;
}

// The logged text always has the slash, so an empty folder with "a.txt" is logged as "/a.txt".
// Labels receive only the filter patterns, not their descriptions.
std::optional<std::string> RecordingUi::fileDialog(const FileDialogRequest& r) {
    // style: 2 for a folder choice
    UiCall call{UiCall::Kind::FileDialog,
                r.caption,
                r.folder + "/" + r.fileName,
                r.chooseFolder ? 2u : 0u,
                r.owner,
                false,
                0,
                {}};
    for (const auto& f : r.filters) call.labels.push_back(f.second);
    call.readOnlyBox = r.readOnly != nullptr;
    // The preset check box state serves one dialog and is then dropped. It is written before the
    // answer is taken, so it applies to a cancelled dialog too.
    if (r.readOnly && readOnlyAnswer_) {
        *r.readOnly = *readOnlyAnswer_;
        readOnlyAnswer_.reset();
    }
    const auto a = take(UiCall::Kind::FileDialog, call);
    if (!a) return std::nullopt;
    // A list answer is accepted here as well: its first path is the choice, and an empty list
    // means cancelled.
    if (const auto* paths = std::get_if<std::vector<std::string>>(&*a))
        return paths->empty() ? std::nullopt : std::optional<std::string>(paths->front());
    return std::get<std::optional<std::string>>(*a);
}

void RecordingUi::status(const std::string& caption, const std::string& text) {
    calls_.push_back({UiCall::Kind::Status, caption, text, 0, nullptr, false, 0, {}});
}

void RecordingUi::failureInWindow(const std::string& caption, const std::string& text) {
    calls_.push_back({UiCall::Kind::WindowFailure, caption, text, 0, nullptr, false, 0, {}});
}

// The result is the preset viewerOk_; no program is started.
bool RecordingUi::openTextViewer(const std::string& path) {
    calls_.push_back({UiCall::Kind::TextViewer, {}, path, 0, nullptr, false, 0, {}});
    return viewerOk_;
}

// Logged as a line input, so it draws on the same queued answers as lineInput. The prompt has its
// own field because text holds the start value, and r.dialog is not run.
std::optional<std::string> RecordingUi::inputBox(const InputBoxRequest& r) {
    UiCall call{UiCall::Kind::LineInput, r.caption, r.start, 0, r.owner, false, 0, {}};
    call.prompt = r.prompt;
    call.labels = {r.okText, r.cancelText};
    call.centre = r.centre;
    call.masked = r.masked;
    const auto a = take(UiCall::Kind::LineInput, call);
    if (a && std::holds_alternative<std::optional<std::string>>(*a))
        return std::get<std::optional<std::string>>(*a);
    return std::nullopt;
}

// Choices hold each filter as "Text|*.txt", and style is 1 for saving and 0 for opening.
std::vector<std::string> RecordingUi::fileDialogEx(const FileDialogExRequest& r) {
    const FileDialogRequest& b = r.base;
    UiCall call{
        UiCall::Kind::FileDialog, b.caption, b.folder + "/" + b.fileName, 0, b.owner, false, 0, {}};
    for (const auto& [description, pattern] : b.filters)
        call.choices.push_back(description + "|" + pattern);
    call.labels = {r.okText, r.cancelText, r.folderLabel, r.fileNameLabel, r.fileTypesLabel};
    call.multiple = r.multiple;
    call.style = b.save ? 1 : 0;
    const auto a = take(UiCall::Kind::FileDialog, call);
    if (!a) return {};
    // Either answer form works: a list is returned whole, a single path becomes a list of one, and
    // a cancelled choice gives an empty list.
    if (const auto* paths = std::get_if<std::vector<std::string>>(&*a)) return *paths;
    if (const auto* one = std::get_if<std::optional<std::string>>(&*a); one && *one) return {**one};
    return {};
}

// Logs each request, even for the shape already set, and returns the shape it replaces.
CursorShape RecordingUi::setCursor(CursorShape shape) {
    calls_.push_back({UiCall::Kind::Cursor,
                      {},
                      shape == CursorShape::Wait ? "wait" : "arrow",
                      0,
                      nullptr,
                      false,
                      0,
                      {}});
    return std::exchange(cursor_, shape);
}

}  // namespace zorv
