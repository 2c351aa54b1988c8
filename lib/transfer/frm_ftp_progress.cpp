/*
 * Shows how a transfer is going and passes on the user's wish to break it off. Start opens the
 * window and clears an earlier stop request. A close attempt during the transfer only sets stop_,
 * which the transfer can read through FtpStop. Stop hides the window, after which Start can use it
 * again.
 */
#include "lib/transfer/frm_ftp_progress.h"

#include "lib/dialogs/iconzorv.h"
#include "lib/general/locale_texts.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/progress_bar.h"

namespace zorv {

frmFtpProgress::frmFtpProgress(WindowPtr owner) : DataWindow(std::move(owner), "FRMFTPPROGRESS") {
    explanation_ = control<FixedText>(101);
    timeLeft_ = control<FixedText>(102);
    bytes_ = control<FixedText>(103);
    Caption("FTP voortgang");
    Icon(ICONZORV());
    IconSm(ICONZORV());
    PostInit();
}

void frmFtpProgress::PostInit() {
    // The Dutch caption from the constructor stays only for country code NLD.
    if (Locale_AbbreviatedEnglishCountryRegion() != "NLD") Caption("FTP progress");
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    GeenResize();
}

ProgressBar* frmFtpProgress::FtpProgress() {
    return control<ProgressBar>(100);
}

Control* frmFtpProgress::FtpProgressTimeLeft() {
    return timeLeft_;
}

Control* frmFtpProgress::FtpProgressBytes() {
    return bytes_;
}

std::string frmFtpProgress::Toelichting(std::string_view text) {
    if (explanation_) explanation_->TextValue(text);
    return std::string(text);
}

std::string frmFtpProgress::Toelichting() const {
    return explanation_ ? explanation_->TextValue() : std::string();
}

frmFtpProgress& frmFtpProgress::Start() {
    busy_ = true;
    stop_ = false;
    if (bytes_) bytes_->TextValue("");
    if (timeLeft_) timeLeft_->TextValue("");
    show();
    return *this;
}

frmFtpProgress& frmFtpProgress::Stop() {
    // stop_ keeps its value here, so FtpStop still tells after the transfer whether a stop was
    // asked for; Start clears it.
    busy_ = false;
    if (bytes_) bytes_->TextValue("");
    if (timeLeft_) timeLeft_->TextValue("");
    hide();
    return *this;
}

bool frmFtpProgress::QueryClose() {
    if (!busy_) return true;
    stop_ = true;
    Toelichting("FTP wordt afgebroken ...");
    if (timeLeft_) timeLeft_->TextValue("");
    if (bytes_) bytes_->TextValue("");
    return false;
}

}  // namespace zorv
