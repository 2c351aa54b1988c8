#pragma once
// The window that shows a running FTP transfer: an explanation line, a
// progress bar, the time left and the kilobytes done.  A close request while
// a transfer runs asks the transfer to stop instead.

#include <string>
#include <string_view>

#include "lib/transfer/ftp_owner.h"
#include "platform/gui/data_window.h"

namespace zorv {

class FixedText;

class frmFtpProgress : public DataWindow,
                       public FtpProgressOwner,
                       public FtpProgressBytesOwner,
                       public FtpProgressTimeLeftOwner,
                       public FtpStopOwner {
    Q_OBJECT
public:
    /// A hidden progress window on `owner`.
    explicit frmFtpProgress(WindowPtr owner = {});

    ProgressBar* FtpProgress() override;
    Control* FtpProgressTimeLeft() override;
    Control* FtpProgressBytes() override;
    bool FtpStop() const override { return stop_; }

    /// Puts the text into the explanation line; returns it.
    std::string Toelichting(std::string_view text);
    /// The explanation line.
    std::string Toelichting() const;
    /// Busy, stop request cleared, texts emptied, shown.
    frmFtpProgress& Start();
    /// Idle, texts emptied, hidden.
    frmFtpProgress& Stop();
    /// Refused while busy (a stop request instead); allowed when idle.
    bool QueryClose() override;
    /// Whether a transfer runs.
    bool busy() const { return busy_; }

private:
    void PostInit();

    FixedText* explanation_ = nullptr;
    FixedText* timeLeft_ = nullptr;
    FixedText* bytes_ = nullptr;
    bool busy_ = false;
    bool stop_ = false;
};

}  // namespace zorv
