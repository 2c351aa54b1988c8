#pragma once
// One zip job (files into an archive) or one unzip job (an archive into a
// folder) with a small modal progress dialog that owns the archive object
// and receives its progress reports.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/zip/kiv_zip_owner.h"
#include "platform/gui/dialog_window.h"

namespace zorv {

class FixedText;
class ProgressBar;

class frmKivZipUnzip : public DialogWindow, public KivZipProgressOwner, public KivZipMessageOwner {
    Q_OBJECT
public:
    /// The dialog on `owner`; its texts are Dutch when the locale's country is "NLD".
    explicit frmKivZipUnzip(WindowPtr owner = {});

    /// The result of the job; TRUE until the job or its preparation fails.
    bool lSuccess = true;
    /// The archive.
    std::string cFileName;
    /// Names or wildcards to zip or to extract.
    std::vector<std::string> aFiles;
    /// The target folder; empty for a zip job.
    std::string cExtractDir;
    /// Stored, not used.
    std::string cMode;

    /// Sets the status line to the preparing text.
    void PostInit();
    /// Stores the job and sets the caption; FALSE (with the reason in the
    /// status line) when the job cannot run.
    bool ZetInhoud(std::string_view cFileName, const std::vector<std::string>& aFiles,
                   std::string_view cExtractDir, std::string_view cMode);
    /// Runs the job once and ends the dialog.
    void Timer() override;
    /// Follows the job in the status line and the bar; never asks to stop.
    Value OnKivZipProgress(const Symbol& event, const std::string& name, uint32_t value) override;
    /// Notes a failure the backend reports during the job; never asks to stop.
    Value OnKivZipMessage(int32_t code, const std::string& text) override;

    FixedText* statusLine() const { return status_; }
    ProgressBar* bar() const { return bar_; }
    /// The first failure reported during the job ("" when none).
    const std::string& zipError() const { return zipError_; }
    /// Whether the dialog speaks Dutch.
    bool dutch() const { return dutch_; }

private:
    std::string say(std::string_view dutch, std::string_view english) const;
    void resetBar();
    void runZip();
    void runUnzip();

    FixedText* status_ = nullptr;
    ProgressBar* bar_ = nullptr;
    bool dutch_ = false;
    bool ran_ = false;
    std::string zipError_;
    uint32_t nCurrentSize_ = 0;
    uint32_t nCurrentDone_ = 0;
    uint32_t nFilesInJob_ = 0;
    uint32_t nFilesStarted_ = 0;
};

/// Zips `aFiles` into `cFileName` (empty `cExtractDir`) or extracts them from
/// it into `cExtractDir` ("." = the working folder), showing the modal
/// dialog placed on `oOwner`; TRUE when the job succeeded.
bool KivZipUnzip(std::string_view cFileName, const std::vector<std::string>& aFiles,
                 std::string_view cExtractDir = {}, std::string_view cMode = {},
                 const WindowPtr& oOwner = {});

/// The time between showing the dialog and starting the job (one second
/// unless set); nothing restores the second (tests and test runs only).
void setKivZipUnzipStartDelay(std::optional<std::chrono::milliseconds> delay);

}  // namespace zorv
