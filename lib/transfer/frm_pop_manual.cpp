/*
 * Runs one POP3 session at a time and shows its mails as sorted rows. PopConnect logs on and calls
 * ZetInhoud, which fetches the mails into rows_ and lets ZetInhoudListView sort and show them. The
 * list and rows_ share one order, so a list position leads straight to its row. Calls to the
 * server run inside a Busy scope; ZetInhoud returns at once while busy_ is set, so it must be
 * called after that scope ends. A close request during a fetch travels through stopFetch_, and
 * endSession resets the session's state.
 */
#include "lib/transfer/frm_pop_manual.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdio>

#include "lib/dialogs/iconzorv.h"
#include "lib/dialogs/question.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/times.h"
#include "lib/transfer/internet_connection.h"
#include "lib/transfer/pop_manual_busy.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/push_button.h"
#include "platform/mail/pop_client.h"
#include "platform/runtime/date.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {

namespace {

constexpr int kList = 100;
constexpr int kConnect = 101;
constexpr int kSort = 108;
// Vernieuwen, Doorsturen, Terugsturen, Verwijder, Verwijder alles, Export mail, sort box.
constexpr int kActions[] = {102, 103, 104, 105, 106, 107, 108};

// Zero-fills the number so that comparing texts gives the numeric order: width 3 turns 7 into
// "007" and 12 into "012". Negative numbers count as 0.
std::string padded(long long n, int width) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%0*lld", width, std::max(0LL, n));
    return buf;
}

// One decimal, so 1536 bytes gives "1.5".
std::string kbText(long long bytes) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / 1024.0);
    return buf;
}

}  // namespace

frmPopManual::frmPopManual(WindowPtr owner, std::optional<PopAccounts> accounts)
    : DataWindow(std::move(owner), "FRMPOPMANUAL") {
    list_ = control<ListView>(kList);
    sort_ = control<ComboBox>(kSort);
    status_ = control<FixedText>(112);
    Icon(ICONZORV());
    IconSm(ICONZORV());
    if (accounts) accounts_ = *accounts;
    PostInit(accounts.has_value());
}

frmPopManual::~frmPopManual() {
    endSession();
}

void frmPopManual::PostInit(bool hasAccounts) {
    if (sort_) {
        for (const auto& [text, value] : OptiesSort()) sort_->AddItem(text, 0, Value(value));
        // Indexes count from 0, so this selects "Datum".
        sort_->setCurrentIndex(1);
    }
    // With accounts the first PopConnect fills the window; without them this call takes the
    // not-connected branch, as active_ is still 0.
    if (!hasAccounts) ZetInhoud();
    if (list_) {
        // Widths follow the list's font: with an X of 8 pixels, a column for 24 letters gets 24 *
        // 8 + 16 = 208 pixels.
        const int ch = QFontMetrics(list_->font()).horizontalAdvance(QLatin1Char('X'));
        const int pad = 2 * ch;  // the cell's margins
        list_->AddColumn("", 3 * ch + pad);
        list_->AddColumn("Van", 24 * ch + pad);
        list_->AddColumn("Onderwerp", 24 * ch + pad);
        list_->AddColumn("Datum Tijd", 14 * ch + pad);
        list_->AddColumn("Grootte", 6 * ch + pad, true);
    }
    if (!TestVersie()) {
        for (int id : {109, 110})
            if (Control* c = control(id)) c->widget()->hide();
    }
    enableActions(false);
    if (Control* back = control(104)) back->Enable();
    GeenResize();
}

std::vector<std::pair<std::string, int>> frmPopManual::OptiesSort() {
    return {{"Server", 0}, {"Datum", 1}, {"Van", 2}, {"Onderwerp", 3}, {"Grootte", 4}};
}

void frmPopManual::status(std::string_view text) {
    if (status_) status_->TextValue(text);
}

std::string frmPopManual::statusLine() const {
    return status_ ? status_->TextValue() : std::string();
}

void frmPopManual::enableActions(bool on) {
    for (int id : kActions)
        if (Control* c = control(id)) on ? c->Enable() : c->Disable();
}

std::string frmPopManual::PopLoginParameter(int column) const {
    // active_ counts from 1 and is 0 without a session, so it has to be checked before it becomes
    // an index.
    if (active_ < 1 || static_cast<size_t>(active_) > accounts_.size()) return {};
    const PopAccount& a = accounts_[static_cast<size_t>(active_ - 1)];
    switch (column) {
        case 1:
            return a.description;
        case 2:
            return a.host;
        case 3:
            return a.user;
        case 4:
            return a.password;
        default:
            return {};
    }
}

// Can be called repeatedly: a second call finds no pop_ and only resets the values again.
// Disconnect has to come before the reset, which destroys the connection object.
void frmPopManual::endSession() {
    if (pop_) pop_->Disconnect();
    pop_.reset();
    active_ = 0;
    sessionMails_ = 0;
    deleted_.clear();
}

// POP3 keeps mail numbers fixed during a session, so deleted mails leave gaps instead of shifting
// the rest: 5 mails with 2 and 4 deleted gives 1, 3, 5.
std::vector<int> frmPopManual::numbersOnServer() const {
    std::vector<int> out;
    for (int n = 1; n <= sessionMails_; ++n)
        if (!deleted_.count(n)) out.push_back(n);
    return out;
}

frmPopManual& frmPopManual::PopConnect(std::optional<int> number) {
    if (busy_) return *this;
    if (active_ != 0) {
        ToonMelding("I",
                    "Er is reeds een verbinding aktief.<.>Verbreek deze om een nieuwe connectie te "
                    "maken.",
                    Value(handle()));
        return *this;
    }
    if (accounts_.empty()) {
        ToonMelding("I", "Er zijn geen login gegevens aanwezig om een nieuwe connectie te maken.",
                    Value(handle()));
        return *this;
    }
    int chosen = 0;
    // A valid number wins; otherwise a single account is taken without asking. With three
    // accounts, number 5 or no number leads to the choice list, while with one account both give
    // account 1.
    if (number && *number >= 1 && static_cast<size_t>(*number) <= accounts_.size()) {
        chosen = *number;
    } else if (accounts_.size() == 1) {
        chosen = 1;
    } else {
        Array names;
        for (const auto& a : accounts_) names.emplace_back(a.description);
        chosen = LeesKeuze("Kies EMail account", "Maak een keuze uit de aangegeven accounts.",
                           Value(names), Value(""), Value(handle()))
                     .asInteger();
        // An answer outside the list leaves the window unconnected, as nothing has been changed
        // yet.
        if (chosen < 1 || static_cast<size_t>(chosen) > accounts_.size()) return *this;
    }
    const PopAccount account = accounts_[static_cast<size_t>(chosen - 1)];
    active_ = chosen;
    // Filled inside the busy scope but shown after it, when the window can be used and closed
    // again.
    std::string warning;
    {
        Busy busy(*this);
        status("Verbinding zoeken met server");
        pop_ = std::make_unique<CPop>(account.host);
        if (IsInternetConnected()) {
            status("Inloggen op server");
            if (pop_->Logon(account.user, account.password) && pop_->GetStatus()) {
                // Kept for the whole session, as numbersOnServer counts up to it.
                sessionMails_ = pop_->MailCount();
                deleted_.clear();
            } else {
                // Read before endSession, which destroys the object that holds the error text.
                const std::string why = pop_->lastError();
                endSession();
                ToonMelding("SU", "POP3 verbinding met " + account.host + " mislukt: " + why,
                            Value(handle()));
                warning = "Het maken van de verbinding met de server als gebruiker " +
                          account.user + " is mislukt.";
            }
        } else {
            endSession();
            warning =
                "Er is geen Internet verbinding beschikbaar hierdoor is verbinding met server niet "
                "gemaakt.";
        }
    }
    if (!warning.empty()) ToonMelding("W", warning, Value(handle()));
    status("");
    // Runs after success and failure alike: endSession has set active_ back to 0 after a failure,
    // so the not-connected state is shown then.
    ZetInhoud();
    return *this;
}

// Builds rows_ anew from the server when there is a session and empties the list otherwise. The
// action buttons stay off until the fetch is done, and remain off without a session.
void frmPopManual::ZetInhoud(std::string_view) {
    if (busy_) return;
    TijdsDuur("START");
    enableActions(false);
    rows_.clear();
    bool interrupted = false;
    if (active_ != 0 && pop_) {
        {
            Busy busy(*this);
            pop_->GetStatus();
            const int count = pop_->MailCount();
            long long total = 0;
            int position = 0;
            for (int n : numbersOnServer()) {
                // Counts the mails handled, whereas n may skip numbers: with mail 2 deleted, mail
                // 3 is reported as the second.
                ++position;
                status("Mail " + std::to_string(position) + " van " + std::to_string(count) +
                       " bij server ophalen ...");
                PopMailRow row;
                row.number = n;
                // A mail that can't be fetched still gets a row, with state '_' and an empty mail,
                // so that GetCurrentEMail can try it again later. It adds nothing to the total.
                if (pop_->GetMailClean(n)) {
                    row.state = 'G';
                    row.mail = pop_->EMail;
                    total += row.mail.Size;
                }
                rows_.push_back(std::move(row));
                // Handles waiting events between two mails, so that a close request can reach
                // QueryClose and set stopFetch_ before the test below. A request made while
                // connecting is already set and ends the loop after the first mail.
                ui().pumpEvents();
                if (stopFetch_ || !pop_) break;
            }
            // Remembered because stopFetch_ is cleared before the closing status text is chosen.
            interrupted = stopFetch_;
            ZetInhoudListView();
            const PopAccount& a = accounts_[static_cast<size_t>(active_ - 1)];
            Caption("POP verbinding met " + a.description);
            std::string line = "Verbonden met " + a.host + " (" + std::to_string(count) + " x mail";
            // Whole kilobytes, rounded down: 2500 bytes shows as 2 Kb.
            if (total > 0) line += ", " + std::to_string(total / 1024) + " Kb";
            status(line + ")");
            if (Control* b = control(kConnect)) b->TextValue("Sluiten");
        }
        enableActions(true);
    } else {
        Caption("Ophalen aanwezige EMails met POP");
        status("Niet verbonden");
        if (Control* b = control(kConnect)) b->TextValue("Verbinden");
        ZetInhoudListView();
    }
    // A close asked before or during this fetch has now had its effect.
    stopFetch_ = false;
    setFocus();
    lastDuration_ = TijdsDuur();
    // Comes last to replace the "Verbonden met" text. The window does not close by itself, so the
    // user has to ask again.
    if (interrupted) status("Venster kan nu afgesloten worden.");
}

// Gives each row a text key for the chosen order, sorts rows_ itself and refills the list from it,
// without calling the server.
void frmPopManual::ZetInhoudListView() {
    if (list_) list_->clear();
    // Without a sort box the date order applies.
    const int sortBy = sort_ ? sort_->GetItemValue(sort_->CurrentItemNo()).asInteger() : 1;
    for (auto& r : rows_) {
        const CEmail& m = r.mail;
        std::string key;
        switch (sortBy) {
            case 0:
                break;
            case 2:
                // Upper case makes the order ignore case; the address stands in for a missing
                // name, as it does in the list.
                key = Upper(m.FromName.empty() ? m.FromAddress : m.FromName);
                break;
            case 3:
                key = Upper(m.Subject);
                break;
            case 4:
                key = padded(m.Size, 20);
                break;
            default: {
                const std::string d = m.GetMailHeaderInfo("Date", "DateTimeInfo");
                // The first ten characters are converted as a date and the last nine, the time
                // part, are added as they stand. Without a date the key holds just the mail
                // number.
                if (!d.empty()) key = DToS(CToD(Left(d, 10))) + Right(d, 9);
            }
        }
        // The number decides between equal keys, so of two mails with the same subject number 7
        // ("007") comes before 12 ("012"). For "Server" it is the whole key.
        r.sortKey = key + padded(r.number, 3);
    }
    std::stable_sort(rows_.begin(), rows_.end(), [](const PopMailRow& a, const PopMailRow& b) {
        return a.sortKey < b.sortKey;
    });
    if (!list_) return;
    for (const auto& r : rows_) {
        const CEmail& m = r.mail;
        ListViewItem item;
        if (m.IsEmpty()) {
            item.texts = {"", "MAIL " + std::to_string(r.number) + " NIET AANWEZIG", "", "", ""};
        } else {
            item.texts = {m.AttachmentFileList.empty()
                              ? std::string()
                              : std::to_string(m.AttachmentFileList.size()),
                          m.FromName.empty() ? m.FromAddress : m.FromName, m.Subject,
                          m.GetMailHeaderInfo("Date", "DateTimeInfo"),
                          m.Size == 0 ? std::string("??") : kbText(m.Size) + " Kb"};
        }
        item.value = Value(r.number);
        list_->AddItem(item);
    }
}

int frmPopManual::GetCurrentListViewItem() const {
    return list_ ? list_->GetSelectedItem() : 0;
}

// The pointer refers into rows_, so it must not be kept across a sort or a new fetch. Null means
// that no row is selected or the position lies outside rows_.
PopMailRow* frmPopManual::selectedRow() {
    const int i = GetCurrentListViewItem();
    if (i < 1 || static_cast<size_t>(i) > rows_.size()) return nullptr;
    return &rows_[static_cast<size_t>(i - 1)];
}

// Returns a copy of the selected mail, after one more attempt at the server if its state is not
// 'G'. The result is empty if that attempt fails, or if it can't be made because the window is
// busy or has no session.
CEmail frmPopManual::GetCurrentEMail() {
    PopMailRow* row = selectedRow();
    if (!row) return CEmail();
    // Copied so that the row found after the fetch can be checked against the mail that was asked
    // for.
    const int n = row->number;
    ToonMelding("SU-", "Geselekteerde mail " + std::to_string(n), Value(handle()));
    if (row->state != 'G' && pop_ && !busy_) {
        status("Mail " + std::to_string(n) + " van de server halen ...");
        bool fetched = false;
        {
            Busy busy(*this);
            fetched = pop_->GetMailClean(n);
        }
        stopFetch_ = false;  // no fetch follows that a close could stop
        // The rows may not have moved meanwhile (the window was busy), but look again.
        row = selectedRow();
        if (fetched && row && row->number == n) {
            row->mail = pop_->EMail;
            row->state = 'G';
            ToonMelding("SU", "Mail is nu pas geheel opgehaald.", Value(handle()));
        } else {
            ToonMelding("I", "Mail niet (geheel) op kunnen halen.", Value(handle()));
        }
        status("");
    }
    if (!row || row->state != 'G') return CEmail();
    ToonMelding("SU-", row->mail.ClassInfo(), Value(handle()));
    return row->mail;
}

void frmPopManual::ListViewMouseButtonDoubleClick(const ControlEvent&) {
    if (busy_) return;
    const CEmail mail = GetCurrentEMail();
    if (mail.IsEmpty()) {
        ToonMelding("I", "Selekteer een goed gevulde mail om deze op te kunnen halen.",
                    Value(handle()));
        return;
    }
    const std::string text = "MAILINHOUD:<.><.>" + mail.ClassInfo();
    // The length includes the heading: exactly 1250 characters still gives the ordinary message on
    // this window, 1251 the other form on the shell window.
    if (text.size() > 1250)
        ToonMelding("VRT-Mailinhoud " + std::to_string(GetCurrentListViewItem()), text,
                    Value(AlgShellWindow()));
    else
        ToonMelding("I", text, Value(handle()));
}

void frmPopManual::ListBoxSelect(const ControlEvent& event) {
    DataWindow::ListBoxSelect(event);
    // A new order needs only the rows already fetched. During a fetch nothing is done here, as
    // ZetInhoud reads the sort box itself when it finishes.
    if (event.ControlID() == kSort && !busy_) ZetInhoudListView();
}

void frmPopManual::pbConnect() {
    if (busy_) return;
    if (active_ != 0) {
        {
            // Ending the session calls the server, so it runs as busy; the scope closes before
            // ZetInhoud, which would otherwise return without showing the new state.
            Busy busy(*this);
            endSession();
        }
        ZetInhoud();
    } else {
        PopConnect();
    }
}

void frmPopManual::pbVernieuwen() {
    if (busy_) return;
    const Value answer = LeesKeuze(
        "Alleen headers lezen",
        "Wilt U de berichten lezen door alleen de headers op te halen ?<.><.>Het ophalen van "
        "alleen de headders gaat duidelijk sneller maar U heeft dan nog niet het hele bericht "
        "binnen gehaald zodat U dat wellicht later nogmaals moet doen.",
        Value(headersOnly_ ? "JANEE" : "NEEJA"), Value(""), Value(handle()));
    headersOnly_ = answer.asString() == "JA";
    ZetInhoud();
}

void frmPopManual::pbEinde() {
    if (busy_) return;
    endSession();
    EndWindow();
}

bool frmPopManual::QueryClose() {
    if (!busy_) return true;
    ToonMelding("I", "ZORV is nog bezig met de POP server. Het venster wordt nog niet afgesloten.",
                Value(handle()));
    // This flag stays set, while stopFetch_ is cleared once the fetch has ended.
    lOpEindeGeklikt = true;
    stopFetch_ = true;
    return false;
}

void frmPopManual::Close() {
    DataWindow::Close();
    // After pbEinde the session is already gone and this only resets the values.
    endSession();
}

frmPopManual* PopManual(const PopAccounts& accounts, const std::string& exportDir,
                        WindowPtr owner) {
    auto* w = new frmPopManual(std::move(owner), accounts);
    // The window deletes itself on closing, so the caller must not delete it or use the pointer
    // after that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->cExportDir = exportDir;
    // Shown before connecting, because PopConnect returns only after the log on and the first
    // fetch, and its progress appears in the status line.
    w->show();
    w->PopConnect(1);
    return w;
}

}  // namespace zorv
