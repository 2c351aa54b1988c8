/*
 * Shows one table as a grid or as a form, with both views working on the same server object. Each
 * constructor builds the widgets in setUp, tries to get an open server and then calls finish,
 * which ends the window when nothing was opened and otherwise fits the commands and views to the
 * table. Moves by the user run through the grid even while the form shows: the form's edit is
 * committed, the grid moves and the form loads the new record. On closing, the grid leaves its
 * record before the server is closed.
 */
#include "lib/dbf/frm_browse_data.h"

#include <QMenuBar>
#include <QResizeEvent>
#include <QToolBar>

#include "lib/dbf/browse_menu.h"
#include "lib/dbf/dbf_browser.h"
#include "lib/dbf/dbf_files.h"
#include "lib/dbf/dbf_form_view.h"
#include "lib/dialogs/iconzorv.h"
#include "lib/dialogs/question.h"
#include "lib/general/directory_stack.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "platform/dbf/deleted_setting.h"
#include "platform/gui/font.h"
#include "platform/gui/window_commands.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Takes both kinds of slash, so "data\A.DBF" and "data/A.DBF" both give "A.DBF"; a path ending in
// a slash gives an empty text.
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first n characters of a name; a character outside Windows-1252 counts as one.
std::string leadingChars(const std::string& name, size_t n) {
    // The cut is made in UTF-8, where the later bytes of a character have the form 10xxxxxx and
    // are stepped over to keep it whole. With n = 2 the bytes C3 A9 61 62 are cut after the third:
    // two characters, three bytes.
    const std::string utf8 = pathToUtf8(name).bytes();
    size_t end = 0;
    for (size_t count = 0; count < n && end < utf8.size(); ++count) {
        ++end;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    }
    return pathFromUtf8(utf8.substr(0, end));
}

// The length is tested first because size() - 4 would wrap round for a shorter name.
bool endsWithDbf(const std::string& name) {
    return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".DBF";
}

}  // namespace

frmBrowseData::frmBrowseData(WindowPtr oOwner, std::shared_ptr<DbServer> server,
                             std::string_view cOptions)
    : DataWindow(std::move(oOwner), "frmBrowseData") {
    setUp();
    if (!server) {
        ToonMelding("SU", "Parameter moet dbServer of string zijn.");
    } else {
        // The option may stand anywhere in the text, but its case must match.
        closeServer_ = cOptions.find("NotAllowServerClose") == std::string_view::npos;
        openServer(std::move(server), {});
        Caption(server_->Alias());
    }
    finish();
}

// Unlike the constructor for a server object, this one shows the window itself once a table is
// open.
frmBrowseData::frmBrowseData(WindowPtr oOwner, const Value& uServerMode, std::string_view cOptions)
    : DataWindow(std::move(oOwner), "frmBrowseData") {
    (void)cOptions;
    setUp();
    if (!uServerMode.isString()) {
        ToonMelding("SU", "Parameter moet dbServer of string zijn.");
    } else {
        const std::string& mode = uServerMode.asString();
        // "ALG" is tested before the file name, so a file of exactly that name cannot be reached
        // here.
        if (mode == "ALG") {
            openChosen();
        } else if (!mode.empty() && os::is_regular_file(pathToUtf8(mode))) {
            if (openFile(mode, DbfTable::OpenMode::Shared, false)) Caption(mode);
        } else {
            ToonMelding("SU", "Onbekende uServerMode " + mode + ".");
        }
    }
    finish();
    if (opened_) show();
}

// The views hold a bare pointer to the server and, as child widgets, outlive the member server_.
// They are detached here so that they cannot reach a server that is already gone.
frmBrowseData::~frmBrowseData() {
    if (browser_) browser_->Use(nullptr);
    if (form_) form_->Use(nullptr);
}

Value frmBrowseData::self() {
    return Value(handle());
}

void frmBrowseData::setUp() {
    resize(640, 400);
    menu_ = std::make_shared<zorv::BrowseMenu>();
    WindowCommands& commands = WindowCommands::of(this);
    commands.setMenu(menu_);
    commands.setToolbar(menu_->ToolBar());
    if (menu_->Accelerator()) commands.setAccelerator(menu_->Accelerator()->Handle());
    Icon(ICONZORV());
    IconSm(ICONZORV());
    views_ = new QStackedWidget(this);
    browser_ = new DbfBrowser(views_);
    form_ = new DbfFormView(views_);
    views_->addWidget(browser_);
    views_->addWidget(form_);
    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);
    // The hooks read server_ when they run, not now: setUp comes before the server is set. An edit
    // needs the lock on the current record, and without a server the answer is false.
    auto lock = [this] { return server_ && server_->WachtRLock(server_->recNo()); };
    auto tell = [this](const std::string& why) {
        ToonMelding("W", "Waarde niet opgeslagen:<.>" + why, self());
    };
    browser_->setEditHook(lock);
    browser_->setMessageHook(tell);
    form_->setEditHook(lock);
    form_->setMessageHook(tell);
    // An edit made in the form is passed to the grid, which marks that record and redraws.
    connect(form_, &DbfFormView::changed, this, [this] {
        browser_->markEdited(form_->editedRecord());
        browser_->Refresh();
    });
    // The form follows the grid only while it is the chosen page. isVisible alone is false as long
    // as the window itself is hidden, hence the second test.
    connect(browser_, &DbfBrowser::currentChanged, this, [this] {
        if (form_->isVisible() || views_->currentWidget() == form_) form_->load();
    });
    arrangeViews();
}

void frmBrowseData::openServer(std::shared_ptr<DbServer> server, std::string_view caption) {
    server_ = std::move(server);
    if (!caption.empty()) Caption(caption);
    // A server object may be handed over closed; finish then ends the window.
    opened_ = server_->isOpen();
}

bool frmBrowseData::openFile(const std::string& name, DbfTable::OpenMode mode, bool defaultMode) {
    auto server = std::make_shared<DbServer>();
    const OsPath file = pathToUtf8(name);
    // With defaultMode the mode argument is ignored and the server opens in its own default.
    // server_ is replaced only after a successful open.
    const DbfStatus s = defaultMode ? server->open(file) : server->open(file, mode);
    if (!s) {
        ToonMelding("W", s.description(), self());
        return false;
    }
    openServer(std::move(server), {});
    return true;
}

void frmBrowseData::openChosen() {
    // Kept for QueryClose, which changes back to this folder if another one is current by then.
    cStartDir = CurDriveDir();
    DirChangeStatic(".");
    FileDialogRequest pick;
    pick.caption = "Selecteer een DBF bestand";
    pick.filters = {{"DBF", "*.dbf"}};
    pick.owner = AlgShellWindow().get();
    pick.readOnly = std::make_shared<bool>(false);
    const auto name = ui().fileDialog(pick);
    // A cancelled dialog, a typed pattern such as "*.dbf" or another extension opens nothing, so
    // finish ends the window.
    if (name && name->find('*') == std::string::npos && endsWithDbf(Upper(*name))) {
        const std::string complaint = DbfFileStatus(*name);
        if (!complaint.empty()) {
            ToonMelding("W", complaint, self());
        } else if (TestVersie() && !*pick.readOnly
                       ? openFile(*name, DbfTable::OpenMode::Shared, true)
                       : openFile(*name, DbfTable::OpenMode::ReadOnly, false)) {
            Caption(*name);
            const std::string table = baseName(*name);
            FileDialogRequest index;
            index.caption = "Selecteer een NTX bestand voor " + table;
            // Index files are offered by the first two characters of the table name: "KLANT.DBF"
            // gives the filter "KL*.ntx".
            index.filters = {{"NTX", leadingChars(table, 2) + "*.ntx"}};
            index.owner = AlgShellWindow().get();
            if (const auto ntx = ui().fileDialog(index)) {
                // If the index cannot be set, the table stays open without it and only the message
                // appears.
                if (server_->SetIndex(*ntx)) {
                    Caption(Caption() + " (Index " + baseName(*ntx) + ")");
                } else {
                    ToonMelding("W", server_->lastStatus().description(), self());
                }
            }
        }
    }
    // Reached after a cancelled or failed choice too, so the "." call at the start always gets its
    // counterpart.
    DirChangeStatic("<");
    ToonMelding("SU-", "Terug gegaan naar " + CurDriveDir() + " na openen dbServer.");
}

void frmBrowseData::finish() {
    if (!opened_) {
        EndWindow();
        return;
    }
    // Seeking needs one index and choosing between indexes needs two, so with exactly one index
    // only the choice is disabled.
    if (server_->IndexList().empty()) menu_->DisableCommand(IDM_BrowseMenu_Zoek);
    if (server_->IndexList().size() <= 1) menu_->DisableCommand(IDM_BrowseMenu_Index);
    bool memo = false;
    for (const DbfField& f : server_->fields()) memo = memo || f.type == 'M';
    if (!memo) menu_->DisableCommand(IDM_BrowseMenu_Memo);
    if (server_->isReadOnly()) {
        menu_->DisableCommand(IDM_BrowseMenu_Verwijderen);
        menu_->DisableCommand(IDM_BrowseMenu_Nieuw);
        menu_->DisableCommand(IDM_BrowseMenu_Kopie);
        browser_->setReadOnly(true);
        form_->setReadOnly(true);
    }
    browser_->setFont(Font("Courier New", 9).toQFont());
    // A server handed over at its end is moved to the first record, so that the views start on a
    // record; an empty table stays as it is.
    if (server_->eof() && server_->recCount()) server_->goTop();
    browser_->Use(server_.get());
    form_->Use(server_.get());
    ViewAs(true);
}

bool frmBrowseData::isBrowseView() const {
    return views_->currentWidget() == browser_;
}

// On the way to the grid the form is committed before the refresh, so the grid draws the values
// just typed. On the way to the form the current record is loaded.
void frmBrowseData::ViewAs(bool browse) {
    views_->setCurrentWidget(browse ? static_cast<QWidget*>(browser_) : form_);
    if (browse) {
        form_->commit();
        browser_->Refresh();
        browser_->setFocus();
    } else {
        form_->load();
    }
}

void frmBrowseData::arrangeViews() {
    int top = 0;
    if (WindowCommands* c = WindowCommands::find(this)) {
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar at 0 with
        // height 22 has bottom 21 and the views start at 22.
        if (QMenuBar* bar = c->menuBar()) top = std::max(top, bar->geometry().bottom() + 1);
        if (c->toolbar()) top = std::max(top, c->toolbar()->qtoolbar()->geometry().bottom() + 1);
    }
    const int sh = status_->sizeHint().height();
    status_->setGeometry(0, height() - sh, width(), sh);
    // With height 400, status bar 20 and top 60 the views get 320; the lower bound of 0 covers a
    // window smaller than its bars.
    views_->setGeometry(0, top, width(), std::max(0, height() - sh - top));
}

void frmBrowseData::resizeEvent(QResizeEvent* event) {
    DataWindow::resizeEvent(event);
    arrangeViews();
}

void frmBrowseData::ZetCaption() {
    std::string caption = AllTrim(Caption());
    // Cuts off what an earlier call added, so it is replaced and not repeated: "KLANT index 1:
    // NAAM filter: X" first loses the filter part, then the index part, and leaves "KLANT".
    for (const char* word : {"FILTER", "INDEX"}) {
        const auto at = Upper(caption).find(word);
        if (at != std::string::npos) caption = AllTrim(caption.substr(0, at));
    }
    caption += " index " + std::to_string(server_ ? server_->IndexOrd() % 10 : 0);
    if (!cIndexNm.empty()) caption += ": " + cIndexNm;
    if (server_ && !server_->Filter().empty()) caption += " filter: " + server_->Filter();
    Caption(caption);
}

bool frmBrowseData::QueryClose() {
    if (!cStartDir.empty() && IsDir(cStartDir)) {
        if (cStartDir != CurDriveDir()) {
            os::chdir(pathToUtf8(cStartDir));
            ToonMelding("SU-", "Directory terug gezet.");
        } else {
            ToonMelding("SU-", "Directory hoeft niet meer verzet te worden.");
        }
    }
    // Undoes BrowseToonDeleted, whose setting is not tied to this window and would otherwise stay
    // in force after it.
    SetDeleted(true);
    return true;
}

void frmBrowseData::Close() {
    // The record is left while the server is still open; after the close nothing could be written
    // any more.
    if (browser_) browser_->leaveRecord();
    if (server_ && closeServer_ && opened_) server_->close();
    DataWindow::Close();
}

void frmBrowseData::EndWindow() {
    DataWindow::EndWindow();
}

// For moves already made on the server itself: the grid catches up. Skip, GoTop and GoBottom
// instead let the grid make the move.
void frmBrowseData::moved(int direction) {
    browser_->follow(direction);
    if (!isBrowseView()) form_->load();
}

void frmBrowseData::refreshViews() {
    browser_->Refresh();
    if (!isBrowseView()) form_->load();
}

void frmBrowseData::Skip(int n) {
    if (!server_) return;
    // The form's edit belongs to the record being left, so it must be committed before the move;
    // the load afterwards replaces its contents. GoTop and GoBottom keep the same order.
    if (!isBrowseView()) form_->commit();
    browser_->moveBy(n);
    if (!isBrowseView()) form_->load();
}

void frmBrowseData::GoTop() {
    if (!server_) return;
    if (!isBrowseView()) form_->commit();
    browser_->goTop();
    if (!isBrowseView()) form_->load();
}

void frmBrowseData::GoBottom() {
    if (!server_) return;
    if (!isBrowseView()) form_->commit();
    browser_->goBottom();
    if (!isBrowseView()) form_->load();
}

void frmBrowseData::SkipPrevious() {
    Skip(-1);
}

void frmBrowseData::SkipNext() {
    Skip(1);
}

void frmBrowseData::SkipPreviousMeerdere() {
    // The cast comes before the minus: the count is unsigned, and negating 25 as such would give
    // 4294967271 and not -25.
    Skip(-int(dwAantalMeerdere));
}

void frmBrowseData::SkipNextMeerdere() {
    Skip(int(dwAantalMeerdere));
}

void frmBrowseData::BrowseViewMode() {
    const Value answer =
        LeesKeuze("View kiezen", "Kies de view van het venster:<.>JA voor browse<.>NEE voor edit",
                  Value("JANEE"), Value(""), self());
    // Only "JA" gives the grid; every other answer gives the form.
    ViewAs(answer.isString() && answer.asString() == "JA");
}

void frmBrowseData::BrowseToonDeleted() {
    SetDeleted(false);
    refreshViews();
}

}  // namespace zorv
