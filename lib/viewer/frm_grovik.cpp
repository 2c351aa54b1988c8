/*
 * Fills the pointers to the dialog's controls, resets what is kept for an open file and puts up
 * the message boxes. The constructor has to run first, because the other methods use those
 * pointers without checking them. FileClear empties names, column rows, lists and the remembered
 * failed connection together, so that nothing of an earlier file shows under a new one. Failures
 * collect in failed_, which warningBox sets and hadFailure reports, while infoBox leaves it to its
 * callers.
 */
#include "lib/viewer/frm_grovik.h"

#include <limits>

#include "lib/general/message.h"
#include "lib/general/shell.h"
#include "lib/viewer/icon_grovik.h"
#include "platform/gui/check_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_box.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"
#include "platform/settings/settings.h"
#include "platform/sql/sql_connection.h"
#include "platform/ui/ui_service.h"

namespace zorv {

frmGrovik::frmGrovik(WindowPtr oParent, const Value&)
    : DialogWindow(std::move(oParent), "frmGrovik", /*modal=*/true) {
    oDCPBFILEOPEN = control<PushButton>("PBFILEOPEN");
    oDCPBWEBSITE = control<PushButton>("PBWEBSITE");
    oDCSLEUSERNM = control<SingleLineEdit>("SLEUSERNM");
    oDCSLEPASSWORD = control<SingleLineEdit>("SLEPASSWORD");
    oDCPBGETTABLELIST = control<PushButton>("PBGETTABLELIST");
    oDCLBTABLE = control<ListBox>("LBTABLE");
    oDCLBSTRUCTSELECT = control<ListBox>("LBSTRUCTSELECT");
    oDCLBSTRUCTDESELECT = control<ListBox>("LBSTRUCTDESELECT");
    oDCSLESQLSELECT = control<SingleLineEdit>("SLESQLSELECT");
    oDCPBSQLSELECT = control<PushButton>("PBSQLSELECT");
    oDCCBEXPORTTXT = control<CheckBox>("CBEXPORTTXT");
    oDCCBEXPORTCSV = control<CheckBox>("CBEXPORTCSV");
    oDCCBEXPORTXML = control<CheckBox>("CBEXPORTXML");
    oDCCBEXPORTOPEN = control<CheckBox>("CBEXPORTOPEN");
    oDCCBEXPORTUTF8 = control<CheckBox>("CBEXPORTUTF8");
    oDCCBEXPORTXMLCDATA = control<CheckBox>("CBEXPORTXMLCDATA");
    oDCMLETABLEINFO = control<MultiLineEdit>("MLETABLEINFO");
    oDCFTUSERNAME = control<FixedText>("FTUSERNAME");
    oDCFTPASSWORD = control<FixedText>("FTPASSWORD");
    oDCFTPROGRESSINFO = control<FixedText>("FTPROGRESSINFO");
    oDCFTTABLESTRUCT = control<FixedText>("FTTABLESTRUCT");
    // The SELECT text runs whole, however long: no limit of the edit cuts it.
    oDCSLESQLSELECT->setMaxLength(std::numeric_limits<int>::max());
    oDCPBWEBSITE->Image(IconGrovik());
    Caption("Grovik");
    Icon(IconGrovik());
    IconSm(IconGrovik());
}

// Defined here because the header only declares SQLConnection: the unique_ptr member needs the
// complete type to delete it.
frmGrovik::~frmGrovik() = default;

// The login fields, the SELECT text and the export boxes stay as they are; a caller that wants
// another statement puts it in itself.
void frmGrovik::FileClear() {
    oDCPBFILEOPEN->TextValue("Open");
    cFileNm.clear();
    cConnectString.clear();
    aStruct.clear();
    cTableName.clear();
    // The width only grows while tables are read, so without this reset the next file's column
    // lines would keep the old padding.
    nMaxNameLen = 0;
    cSqlSelect.clear();
    oDCLBTABLE->ClearAll();
    oDCFTTABLESTRUCT->TextValue("");
    oDCLBSTRUCTSELECT->ClearAll();
    oDCLBSTRUCTDESELECT->ClearAll();
    oDCMLETABLEINFO->TextValue("");
    // FileConnect refuses a file and connection string that match this record, so dropping it
    // allows a new attempt.
    failedConnection_.reset();
}

void frmGrovik::pbWebSite() {
    SurfWeb(Settings::instance().value("Grovik", "ProductWebPage"));
}

void frmGrovik::status(std::string_view text) {
    oDCFTPROGRESSINFO->TextValue(text);
}

void frmGrovik::infoBox(std::string_view caption, std::string_view text) {
    MessageBoxRequest r;
    r.caption = caption;
    r.text = text;
    r.style = MB_OK | MB_ICONINFORMATION;
    r.owner = handle().get();
    ui().messageBox(r);
}

void frmGrovik::warningBox(std::string_view caption, std::string_view text) {
    MessageBoxRequest r;
    r.caption = caption;
    r.text = text;
    r.style = MB_OK | MB_ICONWARNING;
    r.owner = handle().get();
    // Set before the box opens, so the failure is already recorded while the user reads the
    // message.
    failed_ = true;
    ui().messageBox(r);
}

}  // namespace zorv
