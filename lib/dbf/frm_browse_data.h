#pragma once
// The DBF browse window: one table in a grid or as a form, with the menu,
// tool bar and keys of BrowseMenu.  Opened for a table object, a table file
// by name, or "ALG" (the user picks a table and an index file).

#include <QStackedWidget>
#include <QStatusBar>
#include <memory>
#include <string>
#include <string_view>

#include "lib/dbf/db_server.h"
#include "platform/gui/data_window.h"

namespace zorv {

class BrowseMenu;
class DbfBrowser;
class DbfFormView;

class frmBrowseData : public DataWindow {
    Q_OBJECT
public:
    /// A window on the table object `server`, shared with the caller; it is
    /// closed with the window unless cOptions holds "NotAllowServerClose".
    frmBrowseData(WindowPtr oOwner, std::shared_ptr<DbServer> server,
                  std::string_view cOptions = {});
    /// A window on a table file by name, or "ALG" for the user's choice; any
    /// other value ends the window after a developer trace.
    frmBrowseData(WindowPtr oOwner, const Value& uServerMode, std::string_view cOptions = {});
    ~frmBrowseData() override;

    /// The entry last chosen in the index choice.
    std::string cIndexNm;
    /// The working folder when opened with "ALG"; restored at the close.
    std::string cStartDir;
    /// Records moved by the page commands.
    uint32_t dwAantalMeerdere = 25;

    /// Whether the table was opened (else the window has ended).
    bool isOpened() const { return opened_; }
    std::shared_ptr<DbServer> Server() const { return server_; }
    DbfBrowser* Browser() const { return browser_; }
    DbfFormView* Form() const { return form_; }
    QStatusBar* StatusBar() const { return status_; }
    std::shared_ptr<zorv::BrowseMenu> Menu() const { return menu_; }
    /// Whether the grid (not the form) shows.
    bool isBrowseView() const;
    /// Shows the grid (TRUE) or the form.
    void ViewAs(bool browse);

    /// Rebuilds the caption from the current order and filter.
    void ZetCaption();
    bool QueryClose() override;
    void Close() override;

    Q_INVOKABLE void BrowseViewMode();
    Q_INVOKABLE void BrowseToonDeleted();
    Q_INVOKABLE void SkipPreviousMeerdere();
    Q_INVOKABLE void SkipNextMeerdere();
    Q_INVOKABLE void GoTop();
    Q_INVOKABLE void GoBottom();
    Q_INVOKABLE void SkipPrevious();
    Q_INVOKABLE void SkipNext();
    /// Moves n records on (back when negative); the grid follows.
    void Skip(int n);
    Q_INVOKABLE void EndWindow();

    Q_INVOKABLE void BrowseFilter();
    Q_INVOKABLE void BrowseGoto();
    Q_INVOKABLE void BrowseIndex();
    Q_INVOKABLE void BrowseSeek();
    Q_INVOKABLE void BrowseRecordInfo();
    Q_INVOKABLE void BrowseToonStru();
    Q_INVOKABLE void BrowseToonMemo();
    Q_INVOKABLE void BrowseAppend() { BrowseAppend(Value()); }
    void BrowseAppend(const Value& cMode);
    Q_INVOKABLE void BrowseAppendCopy();
    Q_INVOKABLE void BrowseDelete();
    Q_INVOKABLE void BrowseOpslaan();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp();
    void openServer(std::shared_ptr<DbServer> server, std::string_view caption);
    bool openFile(const std::string& name, DbfTable::OpenMode mode, bool defaultMode);
    void openChosen();
    void finish();
    void arrangeViews();
    /// The server moved: the grid and the form follow.
    void moved(int direction);
    void refreshViews();
    Value self();

    std::shared_ptr<DbServer> server_;
    std::shared_ptr<zorv::BrowseMenu> menu_;
    QStackedWidget* views_ = nullptr;
    DbfBrowser* browser_ = nullptr;
    DbfFormView* form_ = nullptr;
    QStatusBar* status_ = nullptr;
    bool opened_ = false;
    bool closeServer_ = true;
};

}  // namespace zorv
