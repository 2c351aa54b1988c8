// The main window: its controls as the template gives them, the icon and the reset.

#include "lib/viewer/frm_grovik.h"

#include <QFontInfo>
#include <cstdlib>

#include "lib/viewer/icon_grovik.h"
#include "platform/gui/template_window.h"
#include "support/zorv_test.h"
#include "viewer_fixtures.h"
#include "viewer_window.h"

using namespace zorv;

namespace {

// Builds the main window directly and checks it in three states: freshly constructed, after a
// reset and with a table loaded. The first test compares the bound control pointers with their
// names, ids, fonts and initial settings. The second fills fields and controls by hand, calls
// FileClear and separates what is emptied from what survives. The last opens a real table, runs
// the select and grabs the window as an image to check the layout.
TEST(FrmGrovik, ControlsAreBoundByIdWithTheirClassesAndFonts) {
    frmGrovik w;
    EXPECT_EQ(w.Caption(), "Grovik");
    EXPECT_FALSE(w.Icon().isNull());
    EXPECT_FALSE(w.IconSm().isNull());
    EXPECT_FALSE(IconGrovik().isNull());
    // value(0) gives an invalid QSize when the icon holds no sizes, so an empty icon fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(IconGrovik().qicon().availableSizes().value(0), QSize(32, 32));
    EXPECT_FALSE(w.oDCPBWEBSITE->icon().isNull());
    EXPECT_TRUE(w.oDCPBWEBSITE->text().isEmpty());
    // The order of this table matters, because the loop below expects consecutive ids. PBFILEOPEN
    // must be 100 and the twenty-first entry, FTTABLESTRUCT, 120; a control inserted in the middle
    // shifts the expected id of those after it.
    const std::vector<std::pair<Control*, std::string>> named = {
        {w.oDCPBFILEOPEN, "PBFILEOPEN"},         {w.oDCPBWEBSITE, "PBWEBSITE"},
        {w.oDCSLEUSERNM, "SLEUSERNM"},           {w.oDCSLEPASSWORD, "SLEPASSWORD"},
        {w.oDCPBGETTABLELIST, "PBGETTABLELIST"}, {w.oDCLBTABLE, "LBTABLE"},
        {w.oDCLBSTRUCTSELECT, "LBSTRUCTSELECT"}, {w.oDCLBSTRUCTDESELECT, "LBSTRUCTDESELECT"},
        {w.oDCSLESQLSELECT, "SLESQLSELECT"},     {w.oDCPBSQLSELECT, "PBSQLSELECT"},
        {w.oDCCBEXPORTTXT, "CBEXPORTTXT"},       {w.oDCCBEXPORTCSV, "CBEXPORTCSV"},
        {w.oDCCBEXPORTXML, "CBEXPORTXML"},       {w.oDCCBEXPORTOPEN, "CBEXPORTOPEN"},
        {w.oDCCBEXPORTUTF8, "CBEXPORTUTF8"},     {w.oDCCBEXPORTXMLCDATA, "CBEXPORTXMLCDATA"},
        {w.oDCMLETABLEINFO, "MLETABLEINFO"},     {w.oDCFTUSERNAME, "FTUSERNAME"},
        {w.oDCFTPASSWORD, "FTPASSWORD"},         {w.oDCFTPROGRESSINFO, "FTPROGRESSINFO"},
        {w.oDCFTTABLESTRUCT, "FTTABLESTRUCT"}};
    int id = 100;
    for (const auto& [c, name] : named) {
        // A pointer that was not bound ends the test here, before the next lines dereference it.
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->name(), name);
        EXPECT_EQ(c->controlId(), id++);
    }
    // These three show text laid out in columns with spaces, which lines up only in a fixed-pitch
    // font. QFontInfo reports the font really in use, not merely the one requested.
    for (Control* c :
         {static_cast<Control*>(w.oDCLBSTRUCTSELECT), static_cast<Control*>(w.oDCLBSTRUCTDESELECT),
          static_cast<Control*>(w.oDCMLETABLEINFO)})
        EXPECT_TRUE(QFontInfo(c->widget()->font()).fixedPitch()) << c->name();
    EXPECT_TRUE(w.oDCFTTABLESTRUCT->font().bold());
    EXPECT_EQ(w.oDCSLEPASSWORD->echoMode(), QLineEdit::Password);
    for (CheckBox* b : {w.oDCCBEXPORTTXT, w.oDCCBEXPORTCSV, w.oDCCBEXPORTXML, w.oDCCBEXPORTOPEN,
                        w.oDCCBEXPORTUTF8, w.oDCCBEXPORTXMLCDATA})
        EXPECT_FALSE(b->Checked()) << b->name();
}

// Everything gets a non-default value first, so that a cleared field can be told from one that was
// empty anyway.
TEST(FrmGrovik, FileClearKeepsLoginSelectTextAndCheckBoxes) {
    frmGrovik w;
    w.oDCSLEUSERNM->TextValue("anna");
    w.oDCSLEPASSWORD->TextValue("geheim");
    w.oDCSLESQLSELECT->TextValue("SELECT ID FROM T");
    w.oDCCBEXPORTCSV->Checked(true);
    w.oDCCBEXPORTUTF8->Checked(true);
    w.oDCFTPROGRESSINFO->TextValue("3 rows and 2 columns selected");
    w.cExportColumns = "|ID|";
    w.cFileNmParameter = "/tmp/x.DBF";
    w.cFileNm = "/tmp/x.DBF";
    w.cConnectString = "Driver=Microsoft dBASE Driver (*.dbf)";
    w.cTableName = "X";
    w.aStruct = {{"ID", "NUMERIC", 5, 0, true}};
    w.nMaxNameLen = 12;
    w.cSqlSelect = "SELECT * FROM X";
    w.oDCPBFILEOPEN->TextValue("/tmp/x.DBF");
    w.oDCLBTABLE->AddItem("X");
    w.oDCLBSTRUCTSELECT->AddItem("  ID");
    w.oDCLBSTRUCTDESELECT->AddItem("  NAME");
    w.oDCMLETABLEINFO->TextValue("rows");
    w.oDCFTTABLESTRUCT->TextValue("Structure for table X");

    w.FileClear();
    // The button shows the path while a file is open, so its reset value is the caption Open and
    // not an empty text.
    EXPECT_EQ(w.oDCPBFILEOPEN->TextValue(), "Open");
    EXPECT_TRUE(w.cFileNm.empty());
    EXPECT_TRUE(w.cConnectString.empty());
    EXPECT_TRUE(w.cTableName.empty());
    EXPECT_TRUE(w.aStruct.empty());
    EXPECT_EQ(w.nMaxNameLen, 0u);
    EXPECT_TRUE(w.cSqlSelect.empty());
    EXPECT_EQ(w.oDCLBTABLE->ItemCount(), 0);
    EXPECT_EQ(w.oDCLBSTRUCTSELECT->ItemCount(), 0);
    EXPECT_EQ(w.oDCLBSTRUCTDESELECT->ItemCount(), 0);
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), "");
    EXPECT_EQ(w.oDCFTTABLESTRUCT->TextValue(), "");

    EXPECT_EQ(w.oDCSLEUSERNM->TextValue(), "anna");
    EXPECT_EQ(w.oDCSLEPASSWORD->TextValue(), "geheim");
    EXPECT_EQ(w.oDCSLESQLSELECT->TextValue(), "SELECT ID FROM T");
    EXPECT_TRUE(w.oDCCBEXPORTCSV->Checked());
    EXPECT_TRUE(w.oDCCBEXPORTUTF8->Checked());
    // The last status, the export columns and the file name parameter also outlive the reset.
    EXPECT_EQ(w.oDCFTPROGRESSINFO->TextValue(), "3 rows and 2 columns selected");
    EXPECT_EQ(w.cExportColumns, "|ID|");
    EXPECT_EQ(w.cFileNmParameter, "/tmp/x.DBF");
}

// The window renders with every control inside; ZORV_SCREENSHOT_DIR keeps a picture.
TEST(FrmGrovik, RendersWithItsControlsInside) {
    frmGrovik w;
    w.show();
    w.pbFileOpen(Value(test::writePeopleDbf(test::tempDir())));
    w.pbSqlSelect();
    const QImage shot = w.grab().toImage();
    // The image is measured in device pixels and the window in logical ones, so the sizes agree at
    // a device pixel ratio of 1.
    EXPECT_EQ(shot.size(), w.size());
    EXPECT_TRUE(controlsOutside(w).empty());
    if (const char* dir = std::getenv("ZORV_SCREENSHOT_DIR"))
        shot.save(QString(dir) + "/frmGrovik_window.png");
}

}  // namespace
