#pragma once
// A small FTP file manager: connects with one of the caller's logins, lists
// the remote folder, sorts it, walks folders by double-click, uploads,
// downloads and deletes files.  While a call to the server runs the window
// is busy: its buttons, list and sort box are disabled and it does not close
// (a close request during a transfer asks the transfer to stop).

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/transfer/kx_ftp.h"
#include "platform/gui/data_window.h"
#include "platform/gui/list_view.h"

namespace zorv {

class ComboBox;
class FixedText;
class PushButton;
class frmFtpProgress;

/// One login of the caller.
struct FtpLogin {
    std::string description;
    std::string host;
    std::string user;
    std::string password;
    std::string startDir;
};
using FtpLogins = std::vector<FtpLogin>;

/// One row of the window's list.
struct FtpListRow {
    std::string name;
    int64_t size = 0;
    Date date;
    std::string time;
    std::string attributes;
    std::string sortKey;
};

class frmFtpManual : public DataWindow, public ListViewDoubleClickOwner {
    Q_OBJECT
public:
    /// The window on `owner`; with logins the following `FtpConnect` lists them,
    /// without it shows the not-connected state at once.
    explicit frmFtpManual(WindowPtr owner = {}, std::optional<FtpLogins> logins = std::nullopt);
    ~frmFtpManual() override;

    /// Connects with login `number` (a choice list when it is not a row number
    /// and there are several logins); returns the window.
    frmFtpManual& FtpConnect(std::optional<int> number = std::nullopt);
    /// Column 1-5 of the active login; "" when not connected.
    std::string FtpLoginParameter(int column) const;
    /// Rebuilds the list, caption and status line.
    void ZetInhoud(std::string_view unused = {});
    /// The sort choices {"Datum", 1}, {"Naam", 2}, {"Grootte", 3}.
    static std::vector<std::pair<std::string, int>> OptiesSort();
    /// Position (from 1) of the selected list row, 0 when none is selected.
    int GetCurrentListViewItem() const;

    void ListViewMouseButtonDoubleClick(const ControlEvent& event) override;
    void ListBoxSelect(const ControlEvent& event) override;
    bool QueryClose() override;
    void Close() override;

    /// The rows in the order shown.
    const std::vector<FtpListRow>& rows() const { return rows_; }
    /// The number of the active login (0: not connected).
    int activeLogin() const { return active_; }
    /// Whether a call to the server runs.
    bool busy() const { return busy_; }
    /// The FTP object and the progress window.
    KX_Ftp& ftp() { return *ftp_; }
    frmFtpProgress* progressWindow() const { return progress_.data(); }
    /// The status line's text.
    std::string statusLine() const;

public slots:
    void pbConnect();
    void pbVerwijder();
    void pbUpload();
    void pbDownload();
    void pbTestVersie();
    void pbEinde();

private:
    class Busy;
    void PostInit(bool hasLogins);
    void status(std::string_view text);
    const FtpListRow* selectedRow() const;
    void warn(std::string_view text);
    void inform(std::string_view text);

    FtpLogins logins_;
    int active_ = 0;
    QPointer<frmFtpProgress> progress_;
    std::unique_ptr<KX_Ftp> ftp_;
    std::vector<FtpListRow> rows_;
    ListView* list_ = nullptr;
    ComboBox* sort_ = nullptr;
    FixedText* status_ = nullptr;
    bool busy_ = false;
    bool transfer_ = false;
};

/// Opens the FTP window on `owner` with the logins, connects with login 1 and
/// returns the window (it deletes itself when it closes).
frmFtpManual* FtpManual(const FtpLogins& logins, WindowPtr owner = {});

}  // namespace zorv
