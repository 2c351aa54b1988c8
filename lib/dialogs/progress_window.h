#pragma once
// The progress window: a caption, a read-only findings field and a status
// line.  It refuses to close while the work goes on; once the work is done it
// closes at once, waits for the user or counts down and closes itself.

#include <QRect>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/data_window.h"

namespace zorv {

class FixedText;
class MultiLineEdit;

class frmVoortgang : public DataWindow {
    Q_OBJECT
public:
    /// A progress window on `owner` (none = a window of its own).
    explicit frmVoortgang(WindowPtr owner = {});

    /// Sets a part of the window: "Capt", "SL", "ML", "ML+" or "Beide".
    void ZetInhoud(std::string_view cMode, std::string_view cText);
    /// Marks the work done and closes the window.
    void Einde();
    /// Marks the work done and keeps the window open; with a number of
    /// seconds the window counts down (0: it waits for the user).
    void WachtOpEinde(std::optional<int> nSeconds = std::nullopt);
    /// One tick of the one-second countdown.
    void Timer() override;
    /// Refused (with a warning) while the work goes on.
    bool QueryClose() override;
    /// Keeps the layout after a size change by the user; stops the countdown.
    void Resize();

    /// TRUE once anybody tried to close the window.
    bool lOpEindeGeklikt = false;

    /// The findings field.
    MultiLineEdit* findings() const { return mle_; }
    /// The status line.
    FixedText* statusLine() const { return ft_; }
    /// The countdown length in seconds (0: none).
    int countdown() const { return countdown_; }
    /// Whether the work has been marked done.
    bool workDone() const { return done_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PostInit();

    MultiLineEdit* mle_ = nullptr;
    FixedText* ft_ = nullptr;
    bool done_ = false;
    int lines_ = 0;
    int countdown_ = 0;
    int ticks_ = 0;
    bool inResize_ = false;
    QSize startSize_;
    QRect startField_;
    QPoint startStatus_;
};

}  // namespace zorv
