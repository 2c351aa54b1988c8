#pragma once
// A window on one POP3 mailbox: logs on with one of the caller's accounts,
// fetches and lists every mail, sorts the list, shows a mail, and deletes,
// exports, forwards or sends back mails.  While a call to the server runs the
// window is busy: its buttons and sort box are disabled and it does not close
// (a close request, also one made while connecting, stops the fetch after
// the current mail).  Every way
// of closing ends the session with QUIT, so marked mails are deleted.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/data_window.h"
#include "platform/gui/list_view.h"
#include "platform/mail/mail_message.h"

namespace zorv {

class CPop;
class ComboBox;
class FixedText;

/// One mail account of the caller.
struct PopAccount {
    std::string description;
    std::string host;
    std::string user;
    std::string password;
};
using PopAccounts = std::vector<PopAccount>;

/// One mail of the mailbox as the window lists it.
struct PopMailRow {
    char state = '_';  ///< 'G' when the whole mail was fetched
    CEmail mail;
    int number = 0;  ///< the mail's number on the server
    std::string sortKey;
};

class frmPopManual : public DataWindow, public ListViewDoubleClickOwner {
    Q_OBJECT
public:
    /// The window on `owner`; with accounts the following `PopConnect` offers
    /// them, without it shows the not-connected state at once.
    explicit frmPopManual(WindowPtr owner = {}, std::optional<PopAccounts> accounts = std::nullopt);
    ~frmPopManual() override;

    /// Logs on with account `number` (a choice list when it is not an account
    /// number and there are several accounts) and fetches the mailbox.
    frmPopManual& PopConnect(std::optional<int> number = std::nullopt);
    /// Column 1-4 of the active account; "" when not connected.
    std::string PopLoginParameter(int column) const;
    /// Fetches the mailbox and rebuilds the list.
    void ZetInhoud(std::string_view unused = {});
    /// Sorts the mail rows by the sort box's choice and refills the list.
    void ZetInhoudListView();
    /// The sort choices {"Server", 0} ... {"Grootte", 4}.
    static std::vector<std::pair<std::string, int>> OptiesSort();
    /// Position (from 1) of the selected list row, 0 when none is selected.
    int GetCurrentListViewItem() const;
    /// The selected mail, fetched again when it was not fetched whole; an empty
    /// mail when nothing usable is selected.
    CEmail GetCurrentEMail();

    void ListViewMouseButtonDoubleClick(const ControlEvent& event) override;
    void ListBoxSelect(const ControlEvent& event) override;
    bool QueryClose() override;
    void Close() override;

    /// Set when a close was asked for during a call to the server; kept.
    bool lOpEindeGeklikt = false;
    /// The folder of the mail export.
    std::string cExportDir;

    /// The mail rows in the order shown.
    const std::vector<PopMailRow>& rows() const { return rows_; }
    /// The number of the active account (0: not connected).
    int activeAccount() const { return active_; }
    /// Whether a call to the server runs.
    bool busy() const { return busy_; }
    /// The seconds the last fetch took.
    double lastFetchDuration() const { return lastDuration_; }
    /// The status line's text.
    std::string statusLine() const;

public slots:
    void pbConnect();
    void pbVernieuwen();
    void pbEinde();
    void pbVerwijder();
    void pbVerwijderAlles();
    void pbExport();
    void pbDoorsturen();
    void pbTerugsturen();
    void pbMailHeaderInfo();
    void pbTestVersie();

private:
    class Busy;
    void PostInit(bool hasAccounts);
    void status(std::string_view text);
    void enableActions(bool on);
    PopMailRow* selectedRow();
    std::vector<int> numbersOnServer() const;
    void endSession();
    void sendMail(const CEmail& mail, const std::string& address);
    bool usableAddress(const std::string& address);

    PopAccounts accounts_;
    bool headersOnly_ = true;
    int active_ = 0;
    std::unique_ptr<CPop> pop_;
    std::vector<PopMailRow> rows_;
    double lastDuration_ = 0.0;
    std::string forwardAddress_;
    int sessionMails_ = 0;   // the mail numbers the session started with
    std::set<int> deleted_;  // numbers marked for deletion in this session
    bool busy_ = false;
    bool stopFetch_ = false;
    ListView* list_ = nullptr;
    ComboBox* sort_ = nullptr;
    FixedText* status_ = nullptr;
};

/// Opens the POP3 window on `owner` with the accounts and export folder, logs
/// on with account 1 and returns the window (it deletes itself when it closes).
frmPopManual* PopManual(const PopAccounts& accounts, const std::string& exportDir,
                        WindowPtr owner = {});

}  // namespace zorv
