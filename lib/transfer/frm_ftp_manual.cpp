/*
 * Shows a server directory in a list window and moves files to and from it over one FTP
 * connection. The 1-based number of the login in use is kept in active_, 0 when not connected, and
 * decides what the connect button does and what ZetInhoud shows. ZetInhoud fetches the listing,
 * sorts it into rows_ and fills the list in the same order, so a list position leads back to its
 * row. Connecting, listing, deleting and transfers run inside a Busy block, and their handlers
 * return at once while busy_ is set.
 */
#include "lib/transfer/frm_ftp_manual.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdio>

#include "lib/dialogs/iconzorv.h"
#include "lib/dialogs/question.h"
#include "lib/general/diagnostic_log.h"
#include "lib/general/directory_stack.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/transfer/frm_ftp_progress.h"
#include "lib/transfer/internet_connection.h"
#include "lib/transfer/window_busy.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/push_button.h"
#include "platform/runtime/date.h"
#include "platform/ui/ui_service.h"

namespace zorv {

// Disables the buttons, list and sort box for the length of a call to the
// server; the window refuses to close meanwhile.  Nested calls share one.
class frmFtpManual::Busy {
public:
    // Only the outermost Busy sets and clears transfer_, so a nested one cannot wipe the flag
    // QueryClose reads during a transfer. The destructor body runs before busy_ is destroyed, so
    // the flag is down before the window is released.
    explicit Busy(frmFtpManual& w, bool transfer = false) : w_(w), busy_(w, w.busy_, 100, 107) {
        if (busy_.outer()) w_.transfer_ = transfer;
    }
    ~Busy() {
        if (busy_.outer()) w_.transfer_ = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    frmFtpManual& w_;
    WindowBusy busy_;
};

namespace {

constexpr const char* kNoRights =
    " is voor U niet te openen.<.><.>Wellicht komt dit omdat U geen leesrechten op deze "
    "directory van de server heeft.";

// Equal lengths make text order the same as number order; unpadded, "1000" would sort before
// "900". A negative size counts as 0.
std::string zeroPadded(int64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%020lld", static_cast<long long>(std::max<int64_t>(0, n)));
    return buf;
}

bool isDir(const FtpListRow& r) {
    return r.attributes.find('D') != std::string::npos;
}

// Empty text, a single character and "//" count as the root, for which ZetInhoud adds no row to go
// up and names no directory.
bool rootText(const std::string& dir) {
    return dir.size() <= 1 || dir == "//";
}

}  // namespace

frmFtpManual::frmFtpManual(WindowPtr owner, std::optional<FtpLogins> logins)
    : DataWindow(owner, "FRMFTPMANUAL") {
    list_ = control<ListView>(100);
    sort_ = control<ComboBox>(105);
    status_ = control<FixedText>(108);
    Icon(ICONZORV());
    IconSm(ICONZORV());
    // The progress window belongs to this window's owner and lives as long as this window.
    auto* progress = new frmFtpProgress(owner);
    // Passing the window flags along keeps it a window of its own; setParent with only a parent
    // would make it a child widget inside this one.
    progress->setParent(this, progress->windowFlags());
    progress_ = progress;
    progress_->Origin(QPoint(40, 40));
    progress_->Caption("Upload");
    // Comes after the progress window, whose pointer it is given.
    ftp_ = std::make_unique<KX_Ftp>(progress_.data(), "FTP manual");
    if (logins) logins_ = *logins;
    PostInit(logins.has_value());
}

frmFtpManual::~frmFtpManual() = default;

// Without logins the window shows its unconnected state at once; with them that is left to
// FtpConnect. ZetInhoud may run before the sort box is filled, because with active_ at 0 it
// returns before reading that box.
void frmFtpManual::PostInit(bool hasLogins) {
    if (!hasLogins) ZetInhoud();
    if (sort_) {
        for (const auto& [text, value] : OptiesSort()) sort_->AddItem(text, 0, Value(value));
        // Selects Datum, the first entry. ZetInhoud reads the value 1, 2 or 3 stored with the
        // entry, so the texts can change without touching the sorting.
        sort_->setCurrentIndex(0);
    }
    if (list_) {
        // A width in characters counts wide ones, so dates and times are not cut off.
        const int ch = QFontMetrics(list_->font()).horizontalAdvance(QLatin1Char('X'));
        const int pad = 2 * ch;  // the cell's margins
        // If an X is 8 pixels wide, this column gets 25 * 8 + 16 = 216 pixels.
        list_->AddColumn("Naam", 25 * ch + pad);
        list_->AddColumn("Datum", 9 * ch + pad);
        list_->AddColumn("Tijd", 7 * ch + pad);
        list_->AddColumn("Grootte", 6 * ch + pad, true);
    }
    if (!TestVersie())
        if (Control* test = control(106)) test->widget()->hide();
    GeenResize();
}

std::vector<std::pair<std::string, int>> frmFtpManual::OptiesSort() {
    return {{"Datum", 1}, {"Naam", 2}, {"Grootte", 3}};
}

void frmFtpManual::status(std::string_view text) {
    if (status_) status_->TextValue(text);
}

std::string frmFtpManual::statusLine() const {
    return status_ ? status_->TextValue() : std::string();
}

void frmFtpManual::warn(std::string_view text) {
    ToonMelding("W", text, Value(handle()));
}

void frmFtpManual::inform(std::string_view text) {
    ToonMelding("I", text, Value(handle()));
}

// Gives a field of the login in use by column number, 1 to 5. Not being connected or an unknown
// column gives empty text.
std::string frmFtpManual::FtpLoginParameter(int column) const {
    if (active_ < 1 || static_cast<size_t>(active_) > logins_.size()) return {};
    const FtpLogin& l = logins_[static_cast<size_t>(active_ - 1)];
    switch (column) {
        case 1:
            return l.description;
        case 2:
            return l.host;
        case 3:
            return l.user;
        case 4:
            return l.password;
        case 5:
            return l.startDir;
        default:
            return {};
    }
}

// Connects with the given login, or chooses one, and ends by refreshing the window whether or not
// the attempt worked. A call while busy or already connected changes nothing.
frmFtpManual& frmFtpManual::FtpConnect(std::optional<int> number) {
    if (busy_) return *this;
    if (active_ != 0) {
        inform(
            "Er is reeds een verbinding aktief.<.>Verbreek deze om een nieuwe connectie te "
            "maken.");
        return *this;
    }
    if (logins_.empty()) {
        inform("Er zijn geen login gegevens aanwezig om een nieuwe connectie te maken.");
        return *this;
    }
    int chosen = 0;
    // A missing or out-of-range number is no error: a single login is then taken without asking,
    // and with more the user picks one. An answer outside the list leaves the window unconnected.
    if (number && *number >= 1 && static_cast<size_t>(*number) <= logins_.size()) {
        chosen = *number;
    } else if (logins_.size() == 1) {
        chosen = 1;
    } else {
        Array names;
        for (const auto& l : logins_) names.emplace_back(l.description);
        chosen = LeesKeuze("Kies verbinding", "Maak een keuze uit de aangegeven verbindingen",
                           Value(names), Value(""), Value(handle()))
                     .asInteger();
        if (chosen < 1 || static_cast<size_t>(chosen) > logins_.size()) return *this;
    }
    // Set before the attempt and put back to 0 on both failure paths, so that the ZetInhoud call
    // below shows the true state.
    active_ = chosen;
    {
        Busy busy(*this);
        status("Verbinding zoeken met server");
        const FtpLogin& l = logins_[static_cast<size_t>(chosen - 1)];
        ftp_->ConnectRemote(l.host, l.user, l.password);
        // The Internet check comes before the look at the FTP result, so a missing line gets its
        // own message instead of being reported as a server failure.
        if (!IsInternetConnected()) {
            active_ = 0;
            ftp_->CloseRemote();
            warn(
                "Er is geen Internet verbinding beschikbaar hierdoor is verbinding met server niet "
                "gemaakt.");
        } else if (!ftp_->Connected()) {
            active_ = 0;
            const std::string reason = "FTP verbinding met " + l.host +
                                       " mislukt: " + KX_Ftp::InetErrorMsg(ftp_->Error()) + " (" +
                                       ftp_->errorDetail() + ")";
            LogInfo("ADDINFO", reason);
            ToonMelding("SU", reason, Value(handle()));
            warn("Het maken van de verbinding met de server is mislukt.");
        } else if (!l.startDir.empty()) {
            // A start directory that cannot be opened gives only a warning; the connection stays
            // and the server's current directory is listed.
            if (!ftp_->SetCurDir(l.startDir)) warn("De directory " + l.startDir + kNoRights);
        }
        status("");
    }
    ZetInhoud();
    return *this;
}

// Rebuilds the whole window from the server. It clears rows_, so pointers from selectedRow are
// invalid afterwards.
void frmFtpManual::ZetInhoud(std::string_view) {
    Busy busy(*this);
    if (list_) list_->clear();
    if (active_ == 0) {
        Caption("Upload van bestanden met FTP");
        status("Niet verbonden");
        if (Control* b = control(101)) b->TextValue("Verbinden");
        setFocus();
        return;
    }
    status("Directory gegvens van server halen");
    rows_.clear();
    // Without a sort box the order is by date.
    const int sortBy = sort_ ? sort_->GetItemValue(sort_->CurrentItemNo()).asInteger() : 1;
    const auto listing = ftp_->Directory("*.*", FA_DIRECTORY);
    const bool updateAccount = ftp_->UserName() == "zorvupd";
    for (const auto& e : listing) {
        FtpListRow r{e.name, e.size, e.date, e.time, e.attributes, {}};
        const bool dir = isDir(r);
        // For this one account directories are left out of the listing; the row to go up is added
        // separately below.
        if (updateAccount && dir) continue;
        // The first character groups the rows: a blank sorts before "D", so files come above
        // directories in each of the three orders. For dates the time follows, so rows of one day
        // are ordered by time.
        r.sortKey = dir ? "D" : " ";
        if (sortBy == 2)
            r.sortKey += r.name;
        else if (sortBy == 3)
            r.sortKey += zeroPadded(r.size);
        else
            r.sortKey += DToS(r.date) + r.time;
        rows_.push_back(std::move(r));
    }
    const std::string curDir = ftp_->GetCurDir();
    // The bare key "D" is the beginning of every other directory key, so this row cannot sort
    // below a directory with a longer key.
    if (!rootText(curDir)) rows_.push_back({"..", 0, Date(), "", "D", "D"});
    // A stable sort keeps rows with equal keys, such as files of the same size, in the order in
    // which they were added.
    std::stable_sort(rows_.begin(), rows_.end(), [](const FtpListRow& a, const FtpListRow& b) {
        return a.sortKey < b.sortKey;
    });
    uint64_t sum = 0;
    for (const auto& r : rows_) {
        ListViewItem item;
        if (isDir(r)) {
            if (r.name == "..")
                item.texts.push_back("    Bovengelegen directory");
            else if (r.name == ".")
                item.texts.push_back("    Huidige directory");
            else
                item.texts.push_back("    Sub-directory: " + r.name);
        } else {
            item.texts.push_back(r.name);
        }
        item.texts.push_back(r.date.isNull() ? std::string() : DToC(r.date));
        // A directory row ends after the date, so its time and size cells get no text.
        if (!isDir(r)) {
            item.texts.push_back(r.time);
            item.texts.push_back(FileSizeTxt(static_cast<uint64_t>(std::max<int64_t>(0, r.size))));
        }
        item.value = Value(r.name);
        if (list_) list_->AddItem(item);
        // Negative sizes count as 0 here too; cast to unsigned as they are, they would turn into
        // huge numbers.
        sum += static_cast<uint64_t>(std::max<int64_t>(0, r.size));
    }
    const FtpLogin& l = logins_[static_cast<size_t>(active_ - 1)];
    Caption("FTP: " + l.description);
    std::string line = FileSizeTxt(sum) + "  Verbonden met " + l.host;
    if (!rootText(curDir)) line += " Directory " + curDir;
    status(line);
    if (Control* b = control(101)) b->TextValue("Sluiten");
    setFocus();
}

int frmFtpManual::GetCurrentListViewItem() const {
    return list_ ? list_->GetSelectedItem() : 0;
}

// List positions start at 1 and rows_ at 0, so position 3 gives rows_[2]. Position 0, as when
// there is no list, gives null.
const FtpListRow* frmFtpManual::selectedRow() const {
    const int i = GetCurrentListViewItem();
    if (i < 1 || static_cast<size_t>(i) > rows_.size()) return nullptr;
    return &rows_[static_cast<size_t>(i - 1)];
}

void frmFtpManual::ListViewMouseButtonDoubleClick(const ControlEvent&) {
    if (busy_) return;
    const FtpListRow* row = selectedRow();
    if (!row || !isDir(*row)) return;
    // Copied because row points into rows_, which a refresh rebuilds, while the name is still
    // needed for the new path and the warning.
    const std::string name = row->name;
    std::string dir = ftp_->GetCurDir();
    // Going up strips the last part and then its separator: "/a/b" becomes "/a/" and then "/a".
    // From "/a" the loop stops at "/", which is kept because it is the last character left.
    if (name == "..") {
        while (dir.size() >= 2 && dir.back() != '/' && dir.back() != '\\') dir.pop_back();
        if (dir.size() > 1) dir.pop_back();
    } else {
        // Adds a separator only when there is none: "/" and x give "/x", "/a" and x give "/a/x".
        if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += "/";
        dir += name;
    }
    bool ok = false;
    {
        Busy busy(*this);
        ok = ftp_->SetCurDir(dir);
    }
    if (ok)
        ZetInhoud();
    else
        warn("De directory " + name + kNoRights);
}

// A new sort order fetches the listing again instead of reordering rows_. The busy test keeps a
// selection from starting a second server call during a running one.
void frmFtpManual::ListBoxSelect(const ControlEvent& event) {
    DataWindow::ListBoxSelect(event);
    if (event.ControlID() == 105 && !busy_) ZetInhoud();
}

// One button for both directions: it closes an open connection, otherwise it opens one. Clearing
// active_ before ZetInhoud makes that show the unconnected state.
void frmFtpManual::pbConnect() {
    if (busy_) return;
    if (active_ != 0) {
        {
            Busy busy(*this);
            ftp_->CloseRemote();
        }
        active_ = 0;
        ZetInhoud();
    } else {
        FtpConnect();
    }
}

void frmFtpManual::pbVerwijder() {
    if (busy_) return;
    const FtpListRow* row = selectedRow();
    if (!row) {
        inform("U moet eerst een bestand selekteren voordat U iets kunt verwijderen.");
        return;
    }
    if (isDir(*row)) {
        warn("Een directory kunt U niet verwijderen.");
        return;
    }
    // Taken before the question is shown, so the rest does not depend on the row still being there
    // when the user answers.
    const std::string name = row->name;
    const Value answer = LeesKeuze("Verwijderen " + name,
                                   "Wilt U het bestand " + name + " van de server verwijderen ?",
                                   Value("NEEJA"), Value(""), Value(handle()));
    // Only an explicit JA deletes; any other answer leaves the file alone.
    if (answer.asString() != "JA") return;
    bool ok = false;
    {
        Busy busy(*this);
        ok = ftp_->DeleteFile(name);
    }
    if (ok)
        ZetInhoud();
    else
        warn("Het bestand " + name +
             " kon niet verwijderd worden.<.><.>Wellicht komt dit omdat U geen schrijfrechten op "
             "de server heeft.");
}

void frmFtpManual::pbUpload() {
    if (busy_) return;
    DirChangeStatic(".");
    FileDialogRequest request;
    request.caption = "Selecteer bestand dat U wilt uploaden";
    request.folder = CurDriveDir();
    request.filters = {{"*.*", "*.*"}};
    request.owner = handle().get();
    const auto path = ui().fileDialog(request);
    // Stands before the test for a cancelled dialog, so it matches the "." call on that path too.
    DirChangeStatic("<");
    if (!path || path->empty()) return;
    const std::string name = LeesAlleenFileNm(*path);
    status("Upload " + *path);
    progress_->Caption("Upload");
    progress_->Toelichting("Upload van bestand " + *path);
    progress_->Start();
    bool ok = false;
    {
        // The true marks this as a transfer, so a request to close the window is passed to the
        // progress window. The block ends before the warning, which therefore appears with the
        // controls released.
        Busy busy(*this, true);
        ok = ftp_->PutLowLevel(*path, name, false);
    }
    if (!ok)
        warn("De upload van " + name +
             " is mislukt.<.><.>Wellicht komt dit omdat U geen schrijfrechten op de server heeft.");
    progress_->Stop();
    // Runs after a failure as well: it replaces the upload text in the status line and shows what
    // is really on the server.
    ZetInhoud();
}

void frmFtpManual::pbDownload() {
    if (busy_) return;
    const FtpListRow* row = selectedRow();
    if (!row) {
        inform("U moet eerst een bestand selekteren voordat U iets kunt downloaden.");
        return;
    }
    if (isDir(*row)) {
        warn("Een directory kunt U niet downloaden.");
        return;
    }
    // The copy keeps the name usable after the file dialog, whatever happens to rows_ meanwhile;
    // it is also the suggested name for saving.
    const std::string name = row->name;
    DirChangeStatic(".");
    FileDialogRequest request;
    request.save = true;
    request.caption = "Bestand opslaan als";
    request.folder = CurDriveDir();
    request.fileName = name;
    request.owner = handle().get();
    const auto target = ui().fileDialog(request);
    DirChangeStatic("<");
    if (!target || target->empty()) return;
    status("Download " + name);
    progress_->Caption("Bestand downloaden");
    progress_->Toelichting("Download van bestand naar " + *target);
    progress_->Start();
    bool ok = false;
    {
        // Ends before the result is reported, so transfer_ is already cleared when the box
        // appears.
        Busy busy(*this, true);
        ftp_->GetDirectory(name);
        ok = ftp_->GetLowLevel(name, *target, false);
    }
    if (ok)
        inform("Bestand opgeslagen onder de naam " + *target);
    else
        warn("De download van " + name + " is mislukt.");
    progress_->Stop();
}

// Puts both ends side by side: CurDir is the local directory, RemoteDir the one on the server.
void frmFtpManual::pbTestVersie() {
    ToonMelding("SU",
                "Host:<9><9>" + ftp_->RemoteHost() + "<.>" + "UserName:<9>" + ftp_->UserName() +
                    "<.>" + "<.>" + "CurDir:<9><9>" + CurDriveDir() + "<.>" + "RemoteDir:<9>" +
                    ftp_->GetCurDir() + "<.>",
                Value(handle()));
}

// Clears active_ after closing the connection, so that Close finds nothing left to disconnect.
void frmFtpManual::pbEinde() {
    if (busy_) return;
    if (active_ != 0) {
        ftp_->CloseRemote();
        active_ = 0;
    }
    EndWindow();
}

// While a server call runs, the window stays open. During a transfer the request goes on to the
// progress window, and the answer for this window is still no.
bool frmFtpManual::QueryClose() {
    if (!busy_) return true;
    if (transfer_ && progress_) progress_->QueryClose();
    return false;
}

// Covers closing without pbEinde: a connection still open is ended here. The progress window is
// stopped before it is closed.
void frmFtpManual::Close() {
    DataWindow::Close();
    if (active_ != 0) {
        ftp_->CloseRemote();
        active_ = 0;
    }
    if (progress_) {
        progress_->Stop();
        progress_->EndWindow();
    }
}

// The window deletes itself when closed, so the returned pointer does not own it and must not be
// used after that.
frmFtpManual* FtpManual(const FtpLogins& logins, WindowPtr owner) {
    auto* w = new frmFtpManual(std::move(owner), logins);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    // Called after show, so the status texts of the connection attempt can be seen. The 1 takes
    // the first login without asking, even when there are more.
    w->FtpConnect(1);
    return w;
}

}  // namespace zorv
