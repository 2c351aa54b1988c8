#pragma once
// The UI service on Qt widgets.

#include <QPointer>

#include "platform/ui/ui_service.h"

class QWidget;

namespace zorv {

class QtUi : public UiService {
public:
    int messageBox(const MessageBoxRequest& request) override;
    void progressWindow(const ProgressRequest& request) override;
    int choose(const ChoiceRequest& request) override;
    std::optional<std::string> lineInput(const LineInputRequest& request) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    void status(const std::string& caption, const std::string& text) override;
    bool openTextViewer(const std::string& path) override;
    void pumpEvents() override;
    /// The request's own dialog when it has one, else Qt's input dialog.
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    std::vector<std::string> fileDialogEx(const FileDialogExRequest& request) override;
    /// Qt's override cursor.
    CursorShape setCursor(CursorShape shape) override;

    void pumpEventsWithoutInput() override;

    /// Warning and error boxes shown so far (developer traces left out).
    int problemBoxes() const { return problemBoxes_; }

protected:
    /// Counts a box of this style that is shown.
    void noteBox(uint32_t style) {
        const uint32_t icon = style & MB_ICONMASK;
        if (icon == MB_ICONWARNING || icon == MB_ICONERROR) ++problemBoxes_;
    }

private:
    /// A name chosen in a file dialog as library text; nothing, after a
    /// warning, when it may stand for a name on disk that is not UTF-8.
    std::optional<std::string> chosenName(const QString& shown, Window* owner);

    QPointer<QWidget> status_;
    int problemBoxes_ = 0;
};

/// The widget of a window, or null.
QWidget* ownerWidget(const Window* owner);

}  // namespace zorv
