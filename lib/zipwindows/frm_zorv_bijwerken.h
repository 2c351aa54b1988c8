#pragma once
// The family's update dialog: finds the update archive that was downloaded
// beforehand, says what it will do, and on "Uitvoeren" checks the
// publisher's signatures, unpacks the update and base archives into the
// program folder, and after a five-second countdown starts the family
// program again when the data folder asks for it.

#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "platform/gui/dialog_window.h"

namespace zorv {

class FixedText;
class PushButton;

class frmZorvBijwerken : public DialogWindow {
    Q_OBJECT
public:
    /// The dialog on `owner` for the updater's command line `commandLine`
    /// (its arguments joined by one blank).
    explicit frmZorvBijwerken(WindowPtr owner = {}, std::string commandLine = {});

    /// Reads the command line and prepares the dialog.
    void PostInit();
    /// Checks and unpacks the archives, then starts the countdown.
    Q_INVOKABLE void pbUitvoeren();
    /// Ends the dialog.
    Q_INVOKABLE void pbAnnuleer();
    /// One second of the countdown; at its end the program is started again
    /// when the data folder holds "START.ZORV", and the dialog ends.
    void Timer() override;

    /// The program folder, with trailing "/".
    const std::string& cExtractDir() const { return cExtractDir_; }
    /// The data folder ("___" when the command line names none).
    const std::string& cDataDir() const { return cDataDir_; }
    /// The update archive.
    const std::string& cFileNm_ZORV() const { return cFileNm_ZORV_; }
    /// The base archive beside it ("___" until the update archive is found).
    const std::string& cFileNm_Basis() const { return cFileNm_Basis_; }
    /// Seconds left before the dialog closes.
    int countdown() const { return nAftellen_; }
    /// Whether the countdown runs.
    bool counting() const { return counting_; }
    /// Whether the update was refused or failed (then nothing is started).
    bool updateFailed() const { return updateFailed_; }

    /// The length of one countdown step (one second unless set; test runs
    /// only); a running countdown goes on at the new length.
    void setTick(std::chrono::milliseconds tick);

private:
    void startCountdown();
    void showText(const std::string& text);
    bool unpack(const std::string& archive, const std::string& label);
    void restartProgram();
    /// "START.ZORV" in the data folder, found with its case ignored.
    std::string startMarker() const;

    std::string commandLine_;
    FixedText* ftToelichting_ = nullptr;
    PushButton* pbUitvoeren_ = nullptr;
    PushButton* pbAnnuleer_ = nullptr;
    FixedText* ftAktie_ = nullptr;
    std::string cExtractDir_;
    std::string cDataDir_ = "___";
    std::string cFileNm_ZORV_ = "___";
    std::string cFileNm_Basis_ = "___";
    int nAftellen_ = 5;
    bool counting_ = false;
    bool updateFailed_ = false;
    std::optional<std::chrono::milliseconds> tick_;
    QTimer tickTimer_;
};

/// The process-wide new-version flag (FALSE at start).
bool NweVersie();
/// Sets the flag; returns it.
bool NweVersie(bool lValue);

}  // namespace zorv
