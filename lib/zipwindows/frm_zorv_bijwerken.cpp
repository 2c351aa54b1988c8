/*
 * Unpacks a downloaded update into the program folder and can start the program again. PostInit
 * derives the folders and archives from the command line, the program's own folder and the
 * settings; when no update archive is found it starts the countdown at once. Otherwise pbUitvoeren
 * has the signatures checked, unpacks the checked copies through KivZipUnzip and then starts the
 * countdown, whatever the outcome. Timer counts down, restarts the program if no failure was noted
 * in updateFailed_ and the start marker exists, and ends the dialog.
 */
#include "lib/zipwindows/frm_zorv_bijwerken.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "lib/general/developer_machine.h"
#include "lib/general/diagnostic_log.h"
#include "lib/general/directory_stack.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/program_folder.h"
#include "lib/general/text_parts.h"
#include "lib/zipwindows/frm_kiv_zip_unzip.h"
#include "lib/zipwindows/update_signature.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/push_button.h"
#include "platform/os/process.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/date.h"
#include "platform/runtime/os_files.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Holds the one flag that both NweVersie overloads work on.
bool& nweVersieFlag() {
    static bool flag = false;
    return flag;
}

std::string upper(std::string text) {
    // The byte is taken as unsigned because toupper is undefined for negative values, which
    // accented characters would give where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool exists(const std::string& path) {
    return !path.empty() && os::is_regular_file(pathToUtf8(path));
}

// The folder of a path with its trailing "/" ("" for a bare name).
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The text less its last character, then less characters from the right
// while the last is not "/" and a "/" remains: the parent folder with "/".
std::string parentFolder(std::string dir) {
    // "/opt/zorv/UPDATE/" becomes "/opt/zorv/". Once no "/" is left the loop stops, so "abc/"
    // gives "abc" and not an empty text.
    if (!dir.empty()) dir.pop_back();
    while (!dir.empty() && dir.back() != '/' && dir.find('/') != std::string::npos) dir.pop_back();
    return dir;
}

std::string setting(std::string_view key) {
    return Settings::instance().path("Update", key);
}

// The file `name` in `folder` (a path with trailing "/" or ""), found with
// its case ignored; the path as written when there is none.
std::string findIgnoringCase(const std::string& folder, const std::string& name) {
    const std::string written = folder + name;
    if (exists(written)) return written;
    std::vector<std::string> matches;
    const std::string wanted = upper(name);
    for (const OsPath& osEntry :
         os::directory_entries(pathToUtf8(folder.empty() ? std::string(".") : folder))) {
        const std::string entry = pathFromUtf8(osEntry);
        if (upper(entry) == wanted && exists(folder + entry)) matches.push_back(entry);
    }
    // The wanted name comes back even when nothing matches, so callers test with exists() and can
    // still show the path in a message.
    if (matches.empty()) return written;
    // Directory order is not fixed; sorting makes the choice repeatable. With "zorv_tot.zip" and
    // "Zorv_tot.zip" both present, "Zorv_tot.zip" is taken, as capitals sort first.
    std::sort(matches.begin(), matches.end());
    return folder + matches.front();
}

}  // namespace

bool NweVersie() {
    return nweVersieFlag();
}

bool NweVersie(bool lValue) {
    return nweVersieFlag() = lValue;
}

frmZorvBijwerken::frmZorvBijwerken(WindowPtr owner, std::string commandLine)
    : DialogWindow(std::move(owner), "FRMZORVBIJWERKEN", true),
      commandLine_(std::move(commandLine)),
      ftToelichting_(control<FixedText>(100)),
      pbUitvoeren_(control<PushButton>(101)),
      pbAnnuleer_(control<PushButton>(102)),
      ftAktie_(control<FixedText>(103)) {
    // Connected before PostInit, which may already start the countdown. That one runs on the
    // window timer, since tick_ cannot have been set yet.
    connect(&tickTimer_, &QTimer::timeout, this, [this] { Timer(); });
    PostInit();
}

void frmZorvBijwerken::showText(const std::string& text) {
    if (ftToelichting_) ftToelichting_->TextValue(LeesHrtString(text));
}

// Both buttons go off, so the user can neither run the update again nor cancel during the
// countdown. Just one of the two timers is started; with both, the count would drop too fast.
void frmZorvBijwerken::startCountdown() {
    if (pbUitvoeren_) pbUitvoeren_->Disable();
    if (pbAnnuleer_) pbAnnuleer_->Disable();
    counting_ = true;
    if (tick_)
        tickTimer_.start(*tick_);
    else
        RegisterTimer(1);
    if (ftAktie_) ftAktie_->TextValue(std::to_string(nAftellen_));
}

void frmZorvBijwerken::setTick(std::chrono::milliseconds tick) {
    tick_ = tick;
    if (!counting_) return;
    // The window timer stops first, so that only tickTimer_ drives Timer from here on. The seconds
    // left stay as they are.
    RegisterTimer(0);
    tickTimer_.start(tick);
}

void frmZorvBijwerken::PostInit() {
    ZORV_ROUTINE("FRMZORVBIJWERKEN:POSTINIT");
    // A working copy, because the DataDir step below cuts it down; commandLine_ stays whole.
    std::string cmd = commandLine_;
    std::string text;
    if (cmd.find("TestVersie(TRUE)") != std::string::npos || IsOntwikkelComputer())
        TestVersie(true);
    if (cmd.find("NweVersie(TRUE)") != std::string::npos) NweVersie(true);
    AlgShellWindow(handle());

    const std::string exeDir = LeesExeDir();
    cExtractDir_ = exeDir.empty() ? std::string() : exeDir + "/";
    // An updater started from the update subfolder must unpack one level higher, into the program
    // folder itself. The comparison ignores case.
    if (upper(cExtractDir_).find("/UPDATE/") != std::string::npos) {
        cExtractDir_ = parentFolder(cExtractDir_);
        if (TestVersie()) text += "\\UPDATE uit exe pad gehaald<.><.>";
    }
    // "DataDir(/data/zorv/)" gives "/data/zorv/". Without this argument cDataDir_ keeps its
    // initial "___".
    if (cmd.find("DataDir(") != std::string::npos) {
        cmd = LeesRechtsVan(cmd, Value("DataDir("));
        cDataDir_ = LeesLinksVan(cmd, Value(")"));
    }

    cFileNm_ZORV_.clear();
    if (const std::string configured = setting("ArchivePath"); !configured.empty())
        cFileNm_ZORV_ =
            findIgnoringCase(folderOf(configured), configured.substr(folderOf(configured).size()));
    // The fallback is a "download" folder beside the program folder: for "/opt/zorv/" it looks for
    // "/opt/download/ZORV_TOT.ZIP".
    if (!exists(cFileNm_ZORV_))
        cFileNm_ZORV_ = findIgnoringCase(parentFolder(cExtractDir_) + "download/", "ZORV_TOT.ZIP");

    if (TestVersie())
        text += "cDosParam<9><9>" + cmd + "<.>cExtractDir<9><9>" + cExtractDir_ +
                "<.>cDataDir<9><9>" + cDataDir_ + "<.>SELF:cFileNm_ZORV<9>" + cFileNm_ZORV_ +
                "<.><.>";

    if (!exists(cFileNm_ZORV_) && TestVersie()) {
        // Pairs with the "<" call after the dialog; keep both on each path through this block.
        DirChangeStatic(".");
        FileDialogRequest request;
        request.caption = LeesHrtString("ZORV_TOT.ZIP niet in " + folderOf(cFileNm_ZORV_));
        request.folder = folderOf(cFileNm_ZORV_);
        request.fileName = "ZORV_TOT.ZIP";
        request.filters = {{"ZIP bestand", "*.ZIP"}};
        request.owner = handle().get();
        if (const auto chosen = ui().fileDialog(request); chosen && !chosen->empty()) {
            // The length is tested first, because substr throws when its start lies beyond the end
            // of a shorter name.
            if (chosen->size() < 12 || upper(chosen->substr(chosen->size() - 12)) != "ZORV_TOT.ZIP")
                ToonMelding("W",
                            "U moet een het bestand ZORV_TOT.ZIP selekteren.<.><.>Update wordt "
                            "niet uitgevoerd.");
            else if (exists(*chosen))
                cFileNm_ZORV_ = *chosen;
            else
                ToonMelding("W", "Het bestand " + *chosen +
                                     " bestaat niet.<.><.>Update wordt niet uitgevoerd.");
        }
        DirChangeStatic("<");
    }

    if (exists(cFileNm_ZORV_)) {
        // Assigned, not appended: the test details gathered above stay visible only when the
        // archive is missing.
        text = "De Windows versie van ZORV kan worden gebracht op die van " +
               DToC(FileDate(cFileNm_ZORV_)) +
               ".<.><.>Klik op uitvoeren om deze update uit te voeren.";
        // Looked up beside the archive actually found, so it also follows a file picked in the
        // dialog. It may be absent; pbUitvoeren then goes on without it.
        cFileNm_Basis_ = findIgnoringCase(folderOf(cFileNm_ZORV_), "KERNSET.ZIP");
    } else {
        text += "Het update bestand " + cFileNm_ZORV_ +
                " is niet aanwezig.<.><.>Update wordt niet uitgevoerd.";
        startCountdown();
    }
    showText(text);
}

bool frmZorvBijwerken::unpack(const std::string& archive, const std::string& label) {
    if (ftAktie_) ftAktie_->TextValue(label);
    return KivZipUnzip(archive, {"*.*"}, cExtractDir_, {}, handle());
}

void frmZorvBijwerken::pbUitvoeren() {
    ZORV_ROUTINE("FRMZORVBIJWERKEN:PBUITVOEREN");
    // Covers calls that do not come through the disabled button.
    if (counting_) return;
    if (exists(cFileNm_ZORV_)) {
        // Read now because the closing text needs the date after the archive has been deleted.
        const Date date = FileDate(cFileNm_ZORV_);
        const bool withBase = exists(cFileNm_Basis_);
        // Both downloads are checked before either is unpacked.
        UpdateSignatureCheck check(setting("PublisherKeyring"));
        std::string refused;
        const auto zorvCopy = check.checkedCopy(cFileNm_ZORV_);
        // Stays empty when there is no base archive, which is also what skips the second unpack
        // below.
        std::optional<std::string> baseCopy;
        if (!zorvCopy)
            refused = cFileNm_ZORV_;
        else if (withBase && !(baseCopy = check.checkedCopy(cFileNm_Basis_)))
            refused = cFileNm_Basis_;
        std::string text;
        if (!refused.empty()) {
            updateFailed_ = true;
            ToonMelding("SU", check.error());
            text = "Het update bestand " + refused +
                   " is niet ondertekend of de handtekening klopt niet.<.><.>Update wordt niet "
                   "uitgevoerd.";
        } else {
            if (const std::string program = setting("RestartProgram"); !program.empty())
                FileTouch(cExtractDir_ + program, date, "00:00");
            // The base archive is unpacked only after the update archive succeeded. The name kept
            // here is that of the download, not of its checked copy, since it is shown to the
            // user.
            std::string failed;
            if (!unpack(*zorvCopy, "ZORV update"))
                failed = cFileNm_ZORV_;
            else if (baseCopy && !unpack(*baseCopy, "BASIS update"))
                failed = cFileNm_Basis_;
            if (!failed.empty()) {
                // Keep the downloads and start nothing: the program folder may be half updated.
                updateFailed_ = true;
                text =
                    "Windows versie van ZORV kon niet worden bijgewerkt.<.><.>Het update bestand " +
                    failed + " is bewaard.";
            } else {
                FileDel(cFileNm_ZORV_);
                if (withBase) FileDel(cFileNm_Basis_);
                text = "Windows versie van ZORV is gebracht op die van " + DToC(date) + ".";
                if (exists(startMarker())) text += "<.><.>ZORV wordt direkt weer opgestart ...";
            }
        }
        showText(text);
    }
    startCountdown();
}

std::string frmZorvBijwerken::startMarker() const {
    // The parts are joined without a separator, so the data folder must end in "/". The unset
    // "___" gives the bare name "___START.ZORV", sought in the working folder.
    const std::string marker = cDataDir_ + "START.ZORV";
    const std::string folder = folderOf(marker);
    return findIgnoringCase(folder, marker.substr(folder.size()));
}

void frmZorvBijwerken::pbAnnuleer() {
    EndDialog(0);
}

// An empty setting and a failed start give the same message.
void frmZorvBijwerken::restartProgram() {
    const std::string program = setting("RestartProgram");
    Process process;
    if (program.empty() || !process.start({cExtractDir_ + program})) {
        ToonMelding("W", "Opstarten van Windows versie ZORV is mislukt.");
        return;
    }
    process.detach();
}

void frmZorvBijwerken::Timer() {
    ZORV_ROUTINE("FRMZORVBIJWERKEN:TIMER");
    // From 5, four ticks show 4, 3, 2 and 1, and the fifth finishes the countdown.
    if (nAftellen_ > 1) {
        --nAftellen_;
        if (ftAktie_) ftAktie_->TextValue(std::to_string(nAftellen_));
        LogInfo("ADDINFO", "Aftellen gevorderd naar " + std::to_string(nAftellen_));
        return;
    }
    // Once the count is 0, a late tick, for instance while a message is open, does nothing.
    if (nAftellen_ != 1) return;
    nAftellen_ = 0;
    counting_ = false;
    // Either timer may be the one running, so both are stopped before any message or restart.
    RegisterTimer(0);
    tickTimer_.stop();
    if (ftAktie_) ftAktie_->TextValue("0");
    if (!updateFailed_ && exists(startMarker())) {
        // The program is to start with the data folder as its working folder; if that folder
        // cannot be entered, it is not started.
        if (os::chdir(pathToUtf8(cDataDir_)) != 0)
            ToonMelding("W", "Map " + cDataDir_ + " bestaat niet ??");
        else
            restartProgram();
    }
    LogInfo("ADDINFO", "Window af gaan sluiten");
    EndDialog(0);
}

}  // namespace zorv
