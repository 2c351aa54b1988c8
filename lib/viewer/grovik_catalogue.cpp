// Opening a data file, its table list and the columns of a table.

#include "lib/general/developer_machine.h"
#include "lib/general/directory_stack.h"
#include "lib/general/file_ops.h"
#include "lib/general/paths.h"
#include "lib/viewer/connection_text.h"
#include "lib/viewer/frm_grovik.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_box.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_list_columns.h"
#include "platform/sql/sql_list_tables.h"
#include "platform/sql/statement_text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// connectionString() appends its attributes to these texts and also compares cConnectString with
// the dBASE one, so they are stored unchanged.
constexpr const char* kAccessDriver = "Driver=Microsoft Access Driver (*.mdb)";
constexpr const char* kExcelDriver = "Driver=Microsoft Excel Driver (*.xls)";
constexpr const char* kDBaseDriver = "Driver=Microsoft dBASE Driver (*.dbf)";
constexpr const char* kSheetSelect = "SELECT * FROM [sheet1$]";

// "DATA.MDB" gives ".MDB"; a name of four characters or fewer comes back whole, so the substr
// position cannot go below zero.
std::string lastFour(std::string_view name) {
    return std::string(name.size() > 4 ? name.substr(name.size() - 4) : name);
}

// A value that is neither text nor number, such as a missing catalogue entry, gives an empty
// string.
std::string valueText(const Value& v) {
    if (v.isString()) return v.asString();
    if (v.isNumber()) return NTrim(v.asNumber());
    return {};
}

// Fractions are cut, not rounded: 12.7 becomes 12. A value of another kind counts as 0.
int valueNumber(const Value& v) {
    if (v.isNumber()) return static_cast<int>(v.asNumber());
    if (v.isString()) return static_cast<int>(Val(v.asString()));
    return 0;
}

}  // namespace

// An empty result does not prove that the file exists: it also covers an empty name, a pattern and
// a failed stat. Callers therefore test fileExists as well. Since stat follows links, a link to a
// folder is reported as a folder.
std::string frmGrovik::notADataFile(const std::string& name) {
    if (name.empty() || name.find('*') != std::string::npos) return {};
    struct stat st {};
    if (os::stat(pathToUtf8(name), &st) != 0) return {};
    const char* what = nullptr;
    if (S_ISDIR(st.st_mode))
        what = "a folder";
    else if (S_ISFIFO(st.st_mode))
        what = "a FIFO (named pipe)";
    else if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))
        what = "a device";
    else if (S_ISSOCK(st.st_mode))
        what = "a socket";
    else
        return {};
    return "File " + name + " is " + what + ", not a data file.";
}

std::string frmGrovik::connectionString() const {
    // A dBASE file named with "DBF" in capitals gets the driver part alone;
    // the folder is handed to the connection instead.
    if (cConnectString == kDBaseDriver && LeesAlleenFileExt(cFileNm) == "DBF")
        return cConnectString;
    // The login fields are read at each call, so a changed password gives another string and gets
    // past the failed connection that FileConnect remembers. The values are passed through
    // odbcAttributeValue because a bare semicolon in a path or password would end the attribute.
    return cConnectString + ";Dbq=" + odbcAttributeValue(cFileNm) +
           ";Uid=" + odbcAttributeValue(oDCSLEUSERNM->TextValue()) +
           ";Pwd=" + odbcAttributeValue(oDCSLEPASSWORD->TextValue());
}

// Sorts the name into not a data file, nothing to open, a known extension or an unknown one. Each
// outcome starts with FileClear, so the earlier file is gone even when the new one is refused or
// the dialog is cancelled.
void frmGrovik::pbFileOpen(const Value& cFile) {
    ZORV_ROUTINE("FRMGROVIK:PBFILEOPEN");
    // Paired with the "<" call at the end; a return added between the two would skip the second
    // one.
    DirChangeStatic(".");
    std::string name;
    if (cFile.isString()) {
        name = cFile.asString();
    } else {
        FileDialogRequest r;
        r.caption = "Select a file";
        r.fileName = "*.MDB; *.XLS; *.DBF";
        r.filters = {{"Data files", "*.MDB *.XLS *.DBF *.mdb *.xls *.dbf"}};
        r.owner = handle().get();
        name = ui().fileDialog(r).value_or(std::string());
    }
    // Tested before the extension, so a folder called OLD.MDB gets a warning instead of being
    // opened as a database.
    const std::string notAFile = notADataFile(name);
    if (!notAFile.empty()) {
        FileClear();
        warningBox("Not a data file", notAFile);
    } else if (name.empty() || name.find('*') != std::string::npos || !fileExists(name)) {
        FileClear();
    } else {
        // In capitals, so that "data.mdb" and "DATA.MDB" take the same branch.
        const std::string ext = Upper(lastFour(name));
        if (ext == ".MDB") {
            // Has to come before the two assignments below, which it would otherwise empty again.
            FileClear();
            cFileNm = name;
            cConnectString = kAccessDriver;
            oDCPBFILEOPEN->TextValue(name);
            if (IsOntwikkelComputer())
                oDCSLEPASSWORD->TextValue(
                    Settings::instance().secret("Grovik", "DefaultAccessPassword"));
            GetTableList();
        } else if (ext == ".XLS") {
            // For a workbook no table list is read. The SELECT field gets a sample statement
            // instead, and the columns become known when pbSqlSelect runs it. The explanation is
            // left out in a commands run.
            FileClear();
            cFileNm = name;
            cConnectString = kExcelDriver;
            oDCPBFILEOPEN->TextValue(name);
            oDCSLESQLSELECT->TextValue(kSheetSelect);
            if (!lDoingCommands)
                infoBox("Opening XLS",
                        std::string("The selection string is now filled with:\r\n") + kSheetSelect +
                            "\r\nReplace sheet1 with the sheetname you want to view. Leave the $ !!"
                            "\r\nThen click the Select button.");
        } else if (ext == ".DBF") {
            FileClear();
            cFileNm = name;
            cConnectString = kDBaseDriver;
            oDCPBFILEOPEN->TextValue(name);
            GetTableList();
        } else {
            FileClear();
            warningBox(
                "Unknown file-type",
                "File-type unknown: " + name + "\r\nSelect a file by clicking on the Open button.");
        }
    }
    DirChangeStatic("<");
}

// Makes a new connection for one operation; after TRUE the caller ends it with FileDisconnect. The
// file is checked again here because it can have been moved or removed since it was opened.
bool frmGrovik::FileConnect() {
    if (cFileNm.empty()) {
        failed_ = true;
        infoBox("Select file first", "Select a file first by clicking on the Open button.");
        return false;
    }
    if (const std::string notAFile = notADataFile(cFileNm); !notAFile.empty()) {
        failed_ = true;
        infoBox("Not a data file", notAFile);
        return false;
    }
    if (!fileExists(cFileNm)) {
        failed_ = true;
        infoBox("File does not exist", "File " + cFileNm + " does not exist.");
        return false;
    }
    const std::string connect = connectionString();
    // Both parts have to match, so other login data or another file leads to a real attempt.
    if (failedConnection_ && failedConnection_->file == cFileNm &&
        failedConnection_->connectString == connect) {
        // Not tried again until the file is opened again: a commands run has
        // been told once, a user who asks again is told again.
        failed_ = true;
        if (!lDoingCommands) infoBox("Cannot connect", failedConnection_->message);
        return false;
    }
    oConn = std::make_unique<SQLConnection>();
    // Without a DBQ part the dBASE driver reads the data file's folder; the
    // file itself is named, so that a file that is no table says so.
    oConn->setDefaultFolder(os::absolute(pathToUtf8(cFileNm)));
    const bool ok = oConn->DriverConnect(nullptr, 3, connect);
    if (!ok) {
        failed_ = true;
        std::string text = "Cannot connect to " + cFileNm;
        const std::string reason = oConn->status().description();
        if (!reason.empty()) text += "\r\n" + reason;
        // Keeps the full message, so that a repeated request can show the same reason without
        // connecting again.
        failedConnection_ = FailedConnection{cFileNm, connect, text};
        infoBox("Cannot connect", text);
    }
    return ok;
}

// Does nothing when there is no connection.
void frmGrovik::FileDisconnect() {
    if (oConn) oConn->Disconnect();
    oConn.reset();
}

void frmGrovik::pbGetTableList() {
    GetTableList();
}

// The names are collected first and the connection is dropped before the list box is filled,
// because GetTableStruct makes a connection of its own. When connecting fails, the list keeps its
// old content.
void frmGrovik::GetTableList() {
    std::vector<std::string> tables;
    if (!FileConnect()) return;
    status("Getting tables ...");
    SQLListTables list({}, {}, {}, "Table", *oConn);
    list.goTop();
    while (!list.eof()) {
        // Column 3 of the ODBC table catalogue is the table name.
        tables.push_back(valueText(list.getData(3)));
        list.skip(1);
    }
    list.close();
    FileDisconnect();
    oDCLBTABLE->ClearAll();
    for (const std::string& t : tables) oDCLBTABLE->AddItem(t, 0, Value(t));
    if (oDCLBTABLE->ItemCount() > 0) oDCLBTABLE->item(0)->setSelected(true);
    GetTableStruct();
    status("");
}

// With no table selected the column rows stay as they are and are merely shown again. Otherwise
// the rows, the heading and the SELECT text are all replaced, including a statement the user had
// typed.
void frmGrovik::GetTableStruct() {
    if (!FileConnect()) return;
    status("Getting table structure ...");
    const std::vector<int> selected = oDCLBTABLE->SelectedItems();
    if (!selected.empty()) {
        const Value v = oDCLBTABLE->GetItemValue(selected.front());
        cTableName = v.isString() ? v.asString() : oDCLBTABLE->GetItem(selected.front());
        oDCFTTABLESTRUCT->TextValue("Structure for table " + cTableName);
        oDCSLESQLSELECT->TextValue("SELECT * FROM " + sql::tableReference(cTableName));
        aStruct.clear();
        SQLListColumns cols({}, {}, cTableName, {}, *oConn);
        cols.goTop();
        while (!cols.eof()) {
            GrovikColumn c;
            // The positions are those of the ODBC column catalogue: 4 is the name, 6 the type
            // name, 7 the size and 9 the decimals.
            c.name = valueText(cols.getData(4));
            c.typeName = valueText(cols.getData(6));
            c.size = valueNumber(cols.getData(7));
            c.decimals = valueNumber(cols.getData(9));
            // The longest name has to be known before ShowTableStruct pads the lines, which is why
            // that call comes after the loop.
            if (c.name.size() > nMaxNameLen) nMaxNameLen = static_cast<uint32_t>(c.name.size());
            aStruct.push_back(std::move(c));
            cols.skip(1);
        }
        cols.close();
    }
    FileDisconnect();
    ShowTableStruct();
    status("");
}

// Lets a selection fill in what the catalogue did not give. A table or column list that is already
// there is not overwritten.
void frmGrovik::noteSelectedTable(const std::string& selectTable, bool columnsShown,
                                  std::vector<GrovikColumn> sheet) {
    for (const GrovikColumn& c : sheet)
        if (c.name.size() > nMaxNameLen) nMaxNameLen = static_cast<uint32_t>(c.name.size());
    if (!columnsShown) return;
    if (cTableName.empty()) {
        cTableName = selectTable;
        // "[sheet1$]" has nine characters; the six after the bracket are kept, which gives
        // "Sheet-sheet1".
        if (cTableName.size() >= 3 && cTableName.front() == '[' &&
            cTableName.compare(cTableName.size() - 2, 2, "$]") == 0)
            cTableName = "Sheet-" + cTableName.substr(1, cTableName.size() - 3);
    }
    if (!sheet.empty() && aStruct.empty()) {
        aStruct = std::move(sheet);
        ShowTableStruct();
    }
}

// With nMaxNameLen 10, the name "ID" gets nine blanks in front, then come a blank, the type cut or
// filled to nine characters and the size right-aligned in four. A size of five digits or more
// makes the line longer instead of being cut.
std::string frmGrovik::columnLine(const GrovikColumn& c) const {
    std::string name = c.name;
    const size_t width = nMaxNameLen + 1;
    if (name.size() < width) name.insert(0, width - name.size(), ' ');
    std::string type = c.typeName.substr(0, 9);
    type.resize(9, ' ');
    std::string size = std::to_string(c.size);
    if (size.size() < 4) size.insert(0, 4 - size.size(), ' ');
    return name + " " + type + size;
}

// Rebuilds both lists from aStruct. The item value holds the bare name, because the padded line
// could not be matched with a column in ListBoxSelect.
void frmGrovik::ShowTableStruct() {
    oDCLBSTRUCTSELECT->ClearAll();
    oDCLBSTRUCTDESELECT->ClearAll();
    for (const GrovikColumn& c : aStruct)
        (c.selected ? oDCLBSTRUCTSELECT : oDCLBSTRUCTDESELECT)
            ->AddItem(columnLine(c), 0, Value(c.name));
}

void frmGrovik::ListBoxSelect(const ControlEvent& event) {
    DialogWindow::ListBoxSelect(event);
    const std::string name = event.NameSym();
    if (name == "LBTABLE") {
        GetTableStruct();
    } else if (name == "LBSTRUCTSELECT" || name == "LBSTRUCTDESELECT") {
        auto* list = dynamic_cast<ListBox*>(&event.control());
        // 0 stands for no current item; the empty column name that follows normally matches
        // nothing and ends in the status message.
        const int current = list ? list->CurrentItemNo() : 0;
        const Value v = current > 0 ? list->GetItemValue(current) : Value();
        const std::string column = v.isString() ? v.asString() : std::string();
        for (GrovikColumn& c : aStruct) {
            if (c.name == column) {
                // Moves the column to the other list by flipping its flag and rebuilding both. The
                // loop stops at the first match, so of two columns with the same name the first
                // one is switched.
                c.selected = !c.selected;
                ShowTableStruct();
                return;
            }
        }
        status("Field not found " + column + " ??");
    } else {
        status("ListBoxSlect: Control " + event.control().name() + " ??");
    }
}

}  // namespace zorv
