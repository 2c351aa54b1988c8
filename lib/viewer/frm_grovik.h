#pragma once
// The table viewer's main window: opens an Access, Excel or dBASE file, lists
// its tables and columns, runs a SELECT, shows the rows and writes them to
// TXT, CSV and XML export files; a commands file can drive it at start.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/viewer/export_column.h"
#include "lib/viewer/export_options.h"
#include "platform/gui/dialog_window.h"
#include "zorv_alg_export.h"

namespace zorv {

class CheckBox;
class FixedText;
class ListBox;
class MultiLineEdit;
class PushButton;
class SingleLineEdit;
class SQLConnection;
class SQLSelect;
namespace sql {
struct ResultColumn;
}

/// One column of the current table, as the column catalogue gives it.
struct GrovikColumn {
    std::string name;
    std::string typeName;
    int size = 0;
    int decimals = 0;
    bool selected = true;
};

class ZORV_ALG_EXPORT frmGrovik : public DialogWindow {
    Q_OBJECT
public:
    /// Builds the window on `oParent`; `uExtra` is ignored.
    explicit frmGrovik(WindowPtr oParent = {}, const Value& uExtra = {});
    ~frmGrovik() override;

    /// Forgets the open file: lists, heading and result emptied, button reads "Open".
    void FileClear();
    /// Opens `cFile`, or the file chosen in the file dialog when it is nil.
    Q_INVOKABLE void pbFileOpen() { pbFileOpen(Value()); }
    void pbFileOpen(const Value& cFile);
    /// Opens the product's web page.
    Q_INVOKABLE void pbWebSite();
    /// Reads the table list again.
    Q_INVOKABLE void pbGetTableList();
    /// Runs the SELECT text and writes the checked exports.
    Q_INVOKABLE void pbSqlSelect();

    /// Connects to the open file; TRUE when connected.
    bool FileConnect();
    /// Drops the connection made by FileConnect.
    void FileDisconnect();
    /// Reads the table catalogue into the table list, then the first table's columns.
    void GetTableList();
    /// Reads the columns of the first selected table.
    void GetTableStruct();
    /// Fills the two column lists from the column rows.
    void ShowTableStruct();
    /// Offers the error report, then runs the commands file or opens the command-line file.
    void PostShowDialog() override;
    /// Offers to mail the error report of the last run; dates the caption.
    void CheckErrorFile();

    void ListBoxSelect(const ControlEvent& event) override;
    /// The window does not close while a selection runs.
    bool QueryClose() override { return !busy_; }

    /// The full connection string for the open file and the login fields.
    std::string connectionString() const;
    /// Whether an operation failed since the window was built: a file that
    /// could not be opened or read, a failed selection, a warning, or a
    /// checked export that was not written completely.
    bool hadFailure() const { return failed_; }

    std::string cFileNmParameter;
    bool lDoingCommands = false;
    std::string cExportColumns;
    std::string cFileNm;
    std::string cConnectString;
    std::string cTableName;
    std::vector<GrovikColumn> aStruct;
    uint32_t nMaxNameLen = 0;
    std::string cSqlSelect;

    PushButton* oDCPBFILEOPEN = nullptr;
    PushButton* oDCPBWEBSITE = nullptr;
    SingleLineEdit* oDCSLEUSERNM = nullptr;
    SingleLineEdit* oDCSLEPASSWORD = nullptr;
    PushButton* oDCPBGETTABLELIST = nullptr;
    ListBox* oDCLBTABLE = nullptr;
    ListBox* oDCLBSTRUCTSELECT = nullptr;
    ListBox* oDCLBSTRUCTDESELECT = nullptr;
    SingleLineEdit* oDCSLESQLSELECT = nullptr;
    PushButton* oDCPBSQLSELECT = nullptr;
    CheckBox* oDCCBEXPORTTXT = nullptr;
    CheckBox* oDCCBEXPORTCSV = nullptr;
    CheckBox* oDCCBEXPORTXML = nullptr;
    CheckBox* oDCCBEXPORTOPEN = nullptr;
    CheckBox* oDCCBEXPORTUTF8 = nullptr;
    CheckBox* oDCCBEXPORTXMLCDATA = nullptr;
    MultiLineEdit* oDCMLETABLEINFO = nullptr;
    FixedText* oDCFTUSERNAME = nullptr;
    FixedText* oDCFTPASSWORD = nullptr;
    FixedText* oDCFTPROGRESSINFO = nullptr;
    FixedText* oDCFTTABLESTRUCT = nullptr;

    /// The six export boxes as they stand.
    ExportOptions exportOptions() const;
    /// Checks or unchecks the six export boxes.
    void setExportOptions(const ExportOptions& options);

protected:
    /// The connection of the running operation (null between operations).
    SQLConnection* connection() const { return oConn.get(); }

private:
    /// The result columns to show, by the column list of the commands file or
    /// the column lists; with `sheet`, every result column is added to it.
    std::vector<ExportColumn> shownColumns(const std::vector<sql::ResultColumn>& structure,
                                           std::vector<GrovikColumn>* sheet) const;
    /// What a selection tells the catalogue: the longest sheet column name,
    /// and once columns are shown, the table name when none is chosen and a
    /// workbook sheet's columns when none are listed.
    void noteSelectedTable(const std::string& selectTable, bool columnsShown,
                           std::vector<GrovikColumn> sheet);
    size_t runExports(SQLSelect& sel, const std::vector<ExportColumn>& shown,
                      const ExportOptions& options, const std::string& tableName);
    void status(std::string_view text);
    void infoBox(std::string_view caption, std::string_view text);
    /// "File <name> is a folder, not a data file." (a FIFO, device, socket
    /// alike); "" for a file or a name that is not there.
    static std::string notADataFile(const std::string& name);
    void warningBox(std::string_view caption, std::string_view text);
    std::string columnLine(const GrovikColumn& c) const;

    std::unique_ptr<SQLConnection> oConn;
    /// A connection that failed for the open file: the file, its connection
    /// string and the message shown.  It is not tried again until the next
    /// reset: a damaged file would take the reader's limits once more.
    struct FailedConnection {
        std::string file, connectString, message;
    };
    std::optional<FailedConnection> failedConnection_;
    bool busy_ = false;
    bool failed_ = false;
    bool exportsMissing_ = false;
};

}  // namespace zorv
