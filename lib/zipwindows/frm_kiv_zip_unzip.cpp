/*
 * Runs one archive job behind a modal dialog and tells the caller whether it succeeded.
 * KivZipUnzip builds the dialog, gives it the job through ZetInhoud and arms a timer before Show,
 * so the work starts once the dialog is handling events. Timer picks zipping or unzipping by
 * whether the target folder is empty, and ends the dialog when the job returns. During the job the
 * archive object reports back through OnKivZipProgress and OnKivZipMessage, which move the bar and
 * keep the first failure.
 */
#include "lib/zipwindows/frm_kiv_zip_unzip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "lib/general/drives.h"
#include "lib/general/file_ops.h"
#include "lib/general/locale_texts.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/text_parts.h"
#include "lib/zip/kiv_array.h"
#include "lib/zip/kiv_system.h"
#include "lib/zip/kiv_zip_file.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/progress_bar.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

// The setter and KivZipUnzip share this one value; while it is empty, the window timer starts the
// job.
std::optional<std::chrono::milliseconds>& startDelay() {
    static std::optional<std::chrono::milliseconds> delay;
    return delay;
}

bool exists(const std::string& path) {
    return !path.empty() && os::exists(pathToUtf8(path));
}

}  // namespace

void setKivZipUnzipStartDelay(std::optional<std::chrono::milliseconds> delay) {
    startDelay() = delay;
}

// PostInit runs in the body because it needs status_ and dutch_, which the initialisers set.
frmKivZipUnzip::frmKivZipUnzip(WindowPtr owner)
    : DialogWindow(std::move(owner), "FRMKIVZIPUNZIP", true),
      status_(control<FixedText>(100)),
      bar_(control<ProgressBar>(101)),
      dutch_(Locale_AbbreviatedEnglishCountryRegion() == "NLD") {
    PostInit();
}

std::string frmKivZipUnzip::say(std::string_view dutch, std::string_view english) const {
    return std::string(dutch_ ? dutch : english);
}

void frmKivZipUnzip::PostInit() {
    if (status_) status_->TextValue(say("Klaarmaken voor ZIP aktie ...", "Preparing to ZIP ..."));
}

// The job is stored even when a check fails, so the caller must heed the result and not start the
// timer. A zip job checks only the drive; an unzip job needs both the archive and the target
// folder.
bool frmKivZipUnzip::ZetInhoud(std::string_view fileName, const std::vector<std::string>& files,
                               std::string_view extractDir, std::string_view mode) {
    cFileName = fileName;
    aFiles = files;
    cExtractDir = extractDir;
    cMode = mode;
    auto fail = [this](const std::string& reason) {
        if (status_) status_->TextValue(reason);
        return false;
    };
    if (cExtractDir.empty()) {
        Caption(say("Zippen naar bestand ", "Zipping to file ") + cFileName);
        // Only a name with a drive letter is checked: "A:/x.zip" asks about "A:", while
        // "/tmp/x.zip" passes straight on.
        if (cFileName.size() > 1 && cFileName[1] == ':') {
            const std::string drive = cFileName.substr(0, 1);
            if (!IsDriveReady(drive + ":"))
                return fail("Drive " + drive + say(" is niet gereed", " is not ready"));
        }
        return true;
    }
    Caption(say("Unzippen van bestand ", "Unzipping of file ") + cFileName);
    // Resolved before the checks, so that the folder test and the extraction use the same name.
    if (cExtractDir == ".") cExtractDir = CurDriveDir();
    if (!exists(cFileName))
        return fail(say("Bestand ", "File ") + cFileName + say(" bestaat niet", " does not exist"));
    // The engine extracts into the working folder when the target is no
    // folder; refuse instead of writing the files elsewhere.
    if (!IsDir(cExtractDir))
        return fail(say("Map ", "Folder ") + cExtractDir + say(" bestaat niet", " does not exist"));
    return true;
}

void frmKivZipUnzip::Timer() {
    ZORV_ROUTINE("FRMKIVZIPUNZIP:TIMER");
    // Set before the job begins, so a further tick that arrives while the job runs cannot start it
    // twice.
    if (ran_) return;
    ran_ = true;
    RegisterTimer(0);
    if (cExtractDir.empty())
        runZip();
    else
        runUnzip();
    EndDialog(0);
}

void frmKivZipUnzip::runZip() {
    auto zip =
        KivZipFile::create(Value(cFileName), Value(std::static_pointer_cast<Object>(handle())));
    auto list = std::make_shared<KivArray>();
    for (const auto& f : aFiles) list->Add(Value(f));
    zip->FilesArg(Value(list));
    zip->Add();
    // The number of files handled decides success; the result of Add is not looked at.
    if (zip->FilesOperated() > 0) {
        ToonMelding("SU-", "Zippen is gelukt en klaar.");
        lSuccess = true;
        return;
    }
    lSuccess = false;
    if (aFiles.empty()) {
        ToonMelding("SU", "Er zijn geen bestanden opgegeven om te zippen ??");
        return;
    }
    Array dump;
    for (const auto& f : aFiles) dump.push_back(Value(f));
    ToonMelding("SU",
                "MISLUKT<.>Zippen naar " + cFileName + "<.>obv<.><.>" + Array2String(Value(dump)));
}

void frmKivZipUnzip::runUnzip() {
    auto zip =
        KivZipFile::create(Value(cFileName), Value(std::static_pointer_cast<Object>(handle())));
    // An archive that cannot be read has been reported and let go by the
    // archive object: extracting would only add that no archive is named.
    bool done = false;
    if (!zip->FileName().empty()) {
        auto list = std::make_shared<KivArray>();
        for (const auto& f : aFiles) list->Add(Value(f));
        zip->FilesArg(Value(list));
        zip->ExtractDir(Value(cExtractDir));
        zip->ExtractOptions.OverWrite(true);
        done = zip->Extract();
    }
    // Only a run that reported nothing and extracted something counts; the
    // message of a failed run is its reason.
    if (zipError_.empty() && zip->ErrCode() != 0) zipError_ = zip->Message();
    lSuccess = done && zipError_.empty() && zip->FilesOperated() > 0;
    if (!lSuccess) {
        std::string reason = zipError_;
        if (reason.empty()) reason = done ? "0 bestanden uitgepakt" : "Unzippen niet gestart";
        ToonMelding("SU", "MISLUKT<.>Unzippen van " + cFileName + "<.>" + reason);
    }
}

void frmKivZipUnzip::resetBar() {
    if (!bar_) return;
    bar_->Range(1, 100);
    bar_->Position(1);
}

// TOTALFILES sets the job's file count and restarts the numbering, NEW brings a file's size, and
// UPDATE brings the bytes done since the last report, not a running total. With NEW 1000 and two
// UPDATEs of 250, the bar is set from 500 of 1000.
Value frmKivZipUnzip::OnKivZipProgress(const Symbol& event, const std::string& name,
                                       uint32_t value) {
    const std::string& e = event.name();
    if (e == "NEW") {
        ++nFilesStarted_;
        if (status_)
            status_->TextValue(std::to_string(nFilesStarted_) + "/" + std::to_string(nFilesInJob_) +
                               "   " + name);
        resetBar();
        nCurrentSize_ = value;
        nCurrentDone_ = 0;
    } else if (e == "UPDATE") {
        nCurrentDone_ += value;
        if (bar_) bar_->Position(static_cast<int>(KivGetPercent(nCurrentDone_, nCurrentSize_)));
    } else if (e == "END") {
        if (status_) status_->TextValue("");
        resetBar();
    } else if (e == "TOTALFILES") {
        nFilesInJob_ = value;
        nFilesStarted_ = 0;
    }
    return Value(false);
}

Value frmKivZipUnzip::OnKivZipMessage(int32_t code, const std::string& text) {
    // Later failures do not replace the first one, and code 0 is no failure.
    if (code != 0 && zipError_.empty()) zipError_ = text;
    return Value(false);
}

bool KivZipUnzip(std::string_view cFileName, const std::vector<std::string>& aFiles,
                 std::string_view cExtractDir, std::string_view cMode, const WindowPtr& oOwner) {
    frmKivZipUnzip dialog(oOwner);
    const QWidget* ownerWidget = oOwner ? oOwner->widget() : nullptr;
    int ownerHeight = 0;
    if (ownerWidget)
        ownerHeight = ownerWidget->height();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        ownerHeight = screen->geometry().height();
    // Places the dialog 20 from the left and 20 above the owner's bottom edge: an owner 600 high
    // and a dialog 150 high give y = 430. Without an owner widget the primary screen's height is
    // used.
    dialog.Origin(QPoint(20, ownerHeight - dialog.height() - 20));
    if (dialog.ZetInhoud(cFileName, aFiles, cExtractDir, cMode)) {
        // The timer must be armed before Show, which returns only when the dialog has ended. The
        // dialog is also the context object of the single shot, so the call lapses if the dialog
        // is destroyed first.
        if (const auto delay = startDelay())
            QTimer::singleShot(*delay, &dialog, [&dialog] { dialog.Timer(); });
        else
            dialog.RegisterTimer(1, true);
    } else {
        // lSuccess starts as true, so a refused job has to clear it. The dialog is still shown,
        // without a timer, to let the user read the reason.
        dialog.lSuccess = false;
    }
    dialog.Show();
    return dialog.lSuccess;
}

}  // namespace zorv
