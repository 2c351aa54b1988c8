#include "lib/viewer/frm_grovik.h"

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
    oDCPBFILEOPEN = control<PushButton>(100);
    oDCPBWEBSITE = control<PushButton>(101);
    oDCSLEUSERNM = control<SingleLineEdit>(102);
    oDCSLEPASSWORD = control<SingleLineEdit>(103);
    oDCPBGETTABLELIST = control<PushButton>(104);
    oDCLBTABLE = control<ListBox>(105);
    oDCLBSTRUCTSELECT = control<ListBox>(106);
    oDCLBSTRUCTDESELECT = control<ListBox>(107);
    oDCSLESQLSELECT = control<SingleLineEdit>(108);
    oDCPBSQLSELECT = control<PushButton>(109);
    oDCCBEXPORTTXT = control<CheckBox>(110);
    oDCCBEXPORTCSV = control<CheckBox>(111);
    oDCCBEXPORTXML = control<CheckBox>(112);
    oDCCBEXPORTOPEN = control<CheckBox>(113);
    oDCCBEXPORTUTF8 = control<CheckBox>(114);
    oDCCBEXPORTXMLCDATA = control<CheckBox>(115);
    oDCMLETABLEINFO = control<MultiLineEdit>(116);
    oDCFTUSERNAME = control<FixedText>(117);
    oDCFTPASSWORD = control<FixedText>(118);
    oDCFTPROGRESSINFO = control<FixedText>(119);
    oDCFTTABLESTRUCT = control<FixedText>(120);
    oDCPBWEBSITE->Image(IconGrovik());
    Caption("Grovik");
    Icon(IconGrovik());
    IconSm(IconGrovik());
}

frmGrovik::~frmGrovik() = default;

void frmGrovik::FileClear() {
    oDCPBFILEOPEN->TextValue("Open");
    cFileNm.clear();
    cConnectString.clear();
    aStruct.clear();
    cTableName.clear();
    nMaxNameLen = 0;
    cSqlSelect.clear();
    oDCLBTABLE->ClearAll();
    oDCFTTABLESTRUCT->TextValue("");
    oDCLBSTRUCTSELECT->ClearAll();
    oDCLBSTRUCTDESELECT->ClearAll();
    oDCMLETABLEINFO->TextValue("");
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
    failed_ = true;
    ui().messageBox(r);
}

}  // namespace zorv
