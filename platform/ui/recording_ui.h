#pragma once
// A UI service for tests: it records every call and answers modal ones from a
// script.  A modal call without a scripted answer is reported as a failure
// instead of waiting for a user.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/ui_service.h"

namespace zorv {

struct UiCall {
    enum class Kind {
        Box,
        Progress,
        Choice,
        LineInput,
        FileDialog,
        Status,
        TextViewer,
        Cursor,
        WindowFailure
    };
    UiCall(Kind kind, std::string caption, std::string text, uint32_t style = 0,
           const Window* owner = nullptr, bool trace = false, int countdown = 0,
           std::vector<std::string> choices = {})
        : kind(kind),
          caption(std::move(caption)),
          text(std::move(text)),
          style(style),
          owner(owner),
          trace(trace),
          countdown(countdown),
          choices(std::move(choices)) {}
    Kind kind;
    std::string caption;
    std::string text;
    uint32_t style = 0;
    const Window* owner = nullptr;
    bool trace = false;
    int countdown = 0;
    std::vector<std::string> choices;
    // Input boxes and file dialogs with texts of their own:
    std::string prompt;
    std::vector<std::string> labels;  ///< button and label texts, in request order
    bool centre = false;
    bool masked = false;
    bool multiple = false;
    bool readOnlyBox = false;  ///< a file dialog showed the read-only box
};

const char* kindName(UiCall::Kind kind);

class RecordingUi : public UiService {
public:
    /// Scripts the answer of the next message box (IDOK, IDYES, ...).
    void answerBox(int answer) { answers_.emplace_back(UiCall::Kind::Box, answer); }
    /// Scripts the row (from 1; 0 = cancel) of the next choice list.
    void answerChoice(int row) { answers_.emplace_back(UiCall::Kind::Choice, row); }
    /// Scripts the next line input (nothing = cancel).
    void answerLine(std::optional<std::string> text) {
        answers_.emplace_back(UiCall::Kind::LineInput, std::move(text));
    }
    /// Scripts the next file dialog (nothing = cancel).
    void answerFile(std::optional<std::string> path) {
        answers_.emplace_back(UiCall::Kind::FileDialog, std::move(path));
    }
    /// Scripts the paths chosen in the next file dialog (none = cancel).
    void answerFiles(std::vector<std::string> paths) {
        answers_.emplace_back(UiCall::Kind::FileDialog, std::move(paths));
    }
    /// Scripts the read-only box of the next file dialog that shows one.
    void answerReadOnly(bool checked) { readOnlyAnswer_ = checked; }
    /// The cursor last set (Arrow at start).
    CursorShape cursor() const { return cursor_; }
    /// What the text viewer start reports (true at start).
    void setTextViewerResult(bool ok) { viewerOk_ = ok; }
    /// Called with a description of every modal call that had no scripted answer.
    void setFailureHandler(std::function<void(const std::string&)> handler) {
        onFailure_ = std::move(handler);
    }

    const std::vector<UiCall>& calls() const { return calls_; }
    std::vector<UiCall> callsOf(UiCall::Kind kind) const;
    /// Message boxes only, traces left out.
    std::vector<UiCall> boxes() const;
    /// Developer traces only.
    std::vector<UiCall> traces() const;
    int pumps() const { return pumps_; }
    /// Pumps that left user input waiting.
    int inputlessPumps() const { return inputlessPumps_; }
    /// Scripted answers that no call has taken.
    size_t unusedAnswers() const { return answers_.size(); }
    void clear();

    int messageBox(const MessageBoxRequest& request) override;
    void progressWindow(const ProgressRequest& request) override;
    int choose(const ChoiceRequest& request) override;
    std::optional<std::string> lineInput(const LineInputRequest& request) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    void status(const std::string& caption, const std::string& text) override;
    bool openTextViewer(const std::string& path) override;
    void pumpEvents() override { ++pumps_; }
    void pumpEventsWithoutInput() override { ++inputlessPumps_; }
    /// Recorded as a line input; the request's own dialog is not shown.
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    std::vector<std::string> fileDialogEx(const FileDialogExRequest& request) override;
    /// Recorded with the text "wait" or "arrow".
    CursorShape setCursor(CursorShape shape) override;
    void failureInWindow(const std::string& caption, const std::string& text) override;

private:
    using Answer = std::variant<int, std::optional<std::string>, std::vector<std::string>>;
    std::optional<Answer> take(UiCall::Kind kind, const UiCall& call);

    std::vector<UiCall> calls_;
    std::deque<std::pair<UiCall::Kind, Answer>> answers_;
    std::function<void(const std::string&)> onFailure_;
    bool viewerOk_ = true;
    std::optional<bool> readOnlyAnswer_;
    int pumps_ = 0;
    int inputlessPumps_ = 0;
    CursorShape cursor_ = CursorShape::Arrow;
};

}  // namespace zorv
