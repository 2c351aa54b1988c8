// The zip window's templates, menu and pictures, and its add, extract,
// delete and self-extractor dialogs driven through their controls.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <filesystem>
#include <sstream>

#include "lib/zip/kiv_system.h"
#include "lib/zipwindows/add_wnd.h"
#include "lib/zipwindows/delete_wnd.h"
#include "lib/zipwindows/extract_wnd.h"
#include "lib/zipwindows/list_menu.h"
#include "lib/zipwindows/menu_data.h"
#include "lib/zipwindows/sfx_wnd.h"
#include "lib/zipwindows/zip_icons.h"
#include "platform/gui/check_box.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/radio_button_group.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/slider.h"
#include "platform/gui/template_library.h"
#include "platform/gui/tree_view.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"
#include "platform/volumes/fake_volumes.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/cwd_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {
namespace fs = std::filesystem;
using test::writeFile;

// One expected control of a dialog template. expectRows finds the control by id, so the order of
// the rows does not matter, but an id listed twice would upset the count check.
struct Row {
    int id;
    const char* kind;  // control class as the loader creates it
    const char* text;
    // Compared for equality like the text, so an empty string here states that the control has no
    // tip.
    const char* tip;
};

// Compares a loaded template with its caption, size, font and expected controls. The size is in
// the template's own units, the same ones the control positions are checked in. A failed ASSERT
// leaves this helper and not the calling test, which goes on with its next statement.
void expectRows(const char* name, const char* caption, int cx, int cy,
                const std::vector<Row>& rows) {
    // Adds the window name to every failure message below; without it a failed row would show an
    // id such as 100, which all five windows use.
    SCOPED_TRACE(name);
    const DialogTemplate* t = TemplateLibrary::find(name);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, caption);
    EXPECT_EQ(t->cx, cx);
    EXPECT_EQ(t->cy, cy);
    EXPECT_EQ(t->font, (FontSpec{"MS Sans Serif", 8, false}));
    // The loop below proves that the listed ids exist. With distinct ids, the equal count also
    // proves that the template holds no further control.
    EXPECT_EQ(t->controls.size(), rows.size());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const ControlTemplate* c = t->control(r.id);
        ASSERT_TRUE(c);
        // A control that names its own class is compared by that name; otherwise the name of its
        // built-in kind stands in, so one column of the table serves both sorts.
        const std::string cls = c->className.empty() ? controlKindName(c->kind) : c->className;
        EXPECT_EQ(cls, r.kind);
        EXPECT_EQ(c->text, r.text);
        EXPECT_EQ(c->tip, r.tip);
        EXPECT_GE(c->x, 0);
        EXPECT_GE(c->y, 0);
        // The control's far edge has to stay inside the window: in DELETEWND, which is 186 by 56,
        // x + cx may reach 186 and y + cy may reach 56, but no more.
        EXPECT_LE(c->x + c->cx, t->cx);
        EXPECT_LE(c->y + c->cy, t->cy);
    }
}

// Adding, removing, renaming or retyping a control in one of these five templates needs the same
// change here. Style bits are not part of a row, so those that matter are checked separately after
// each table.
TEST(ZipTemplates, EveryRowOfEveryWindow) {
    expectRows("FRMKIVZIP", "Kiv Zip Test #1", 404, 264,
               {{100, "SingleLineEdit", "", ""},
                {101, "PushButton", "Open Zip File", ""},
                {102, "PushButton", "Create Zip File", ""},
                {103, "CheckBox", "Use Password", ""},
                {104, "PushButton", "&Add", ""},
                {105, "PushButton", "&Extract", ""},
                {106, "PushButton", "&Delete", ""},
                {107, "PushButton", "&Convert", ""},
                {108, "PushButton", "&Comment", ""},
                {109, "PushButton", "&Close", ""},
                {110, "KivZipFileCtrl", "Zip Control", ""},
                {111, "ColumnListView", "", ""},
                {112, "CheckBox", "Show CallBack Messages", "Show Dll Messages"},
                {113, "CheckBox", "Show KivZip Class Messages", "Show Dll Messages"},
                {114, "GroupBox", "Zip File", ""},
                {115, "ProgressBar", "", "Current File"},
                {116, "FixedText", "Name of the file in process", ""},
                {117, "PushButton", "&Cancel", ""},
                {118, "GroupBox", "Processing", ""},
                {119, "ProgressBar", "", "Total Size"},
                {120, "ProgressBar", "", "Total # of Files"},
                {121, "FixedText", "ZipMessages", ""}});
    const DialogTemplate* frm = TemplateLibrary::find("FRMKIVZIP");
    // The zip control and the whole progress group are expected to start without the visible bit,
    // so the window opens without them.
    for (int hidden : {110, 115, 116, 117, 118, 119, 120}) {
        EXPECT_FALSE(frm->control(hidden)->style & WS_VISIBLE) << hidden;
    }
    EXPECT_TRUE(frm->control(100)->style & WS_DISABLED);
    // This style keeps the selected rows marked while another control has the focus, as happens
    // when a button beside the list is pressed.
    EXPECT_TRUE(frm->control(111)->style & LVS_SHOWSELALWAYS);
    // Without the single-selection bit the list lets the user mark several files at once.
    EXPECT_FALSE(frm->control(111)->style & LVS_SINGLESEL);

    expectRows("ADDWND", "Add", 286, 176,
               {{100, "SingleLineEdit", "", ""},
                {101, "PushButton", "->", "Select"},
                {102, "ComboBox", "", ""},
                {103, "Slider", "", ""},
                {104, "CheckBox", "FileNames in 8.3 format", ""},
                {105, "CheckBox", "Include System and Hidden Files", ""},
                {106, "CheckBox", "Recurse into Subdirectories", ""},
                {107, "CheckBox", "Store Dirnames with files", ""},
                {108, "GroupBox", "", ""},
                {109, "CheckBox", "Disk Spanning", ""},
                {110, "CheckBox", "Format each Disk", ""},
                {111, "ComboBox", "", ""},
                {112, "SingleLineEdit", "", ""},
                {113, "SingleLineEdit", "", ""},
                {114, "PushButton", "Do It", ""},
                {115, "PushButton", "&With Wildcards", ""},
                {116, "PushButton", "&Cancel", ""},
                {117, "FixedText", "Files :", ""},
                {118, "FixedText", "Action", ""},
                {119, "FixedText", "Compression Level", ""},
                {120, "FixedText", "Min", ""},
                {121, "FixedText", "Max", ""},
                {122, "GroupBox", "Folders", ""},
                {123, "FixedText", "Archive Size (kb)", ""},
                {124, "GroupBox", "Disk Size", ""},
                {125, "FixedText", "Min Free Size", ""},
                {126, "FixedText", "Min Free Size on Disk1", ""}});
    const DialogTemplate* add = TemplateLibrary::find("ADDWND");
    EXPECT_TRUE(add->control(114)->style & BS_DEFPUSHBUTTON);
    // The combo type is a number in the low bits and not a set of flags: drop-down is 2 and
    // drop-down list is 3, so a plain & with 2 would accept both. Masking and comparing tells them
    // apart, and the field has to be the editable kind because a free size can be typed into it.
    EXPECT_EQ(add->control(111)->style & CBS_TYPEMASK, static_cast<uint32_t>(CBS_DROPDOWN));

    expectRows("EXTRACTWND", "Extract", 330, 163,
               {{100, "SingleLineEdit", "", ""},
                {101, "TreeView", "", ""},
                {102, "RadioButtonGroup", "Files", ""},
                {103, "RadioButton", "&Selected Files", ""},
                {104, "RadioButton", "&All Files", ""},
                {105, "RadioButtonGroup", "Extract Mode", ""},
                {106, "RadioButton", "&Normal", "All files"},
                {107, "RadioButton", "&Freshen", "Only newer files"},
                {108, "RadioButton", "&Update", "Newer files and brand new files"},
                {109, "CheckBox", "&Overwrite Existing Files", ""},
                {110, "CheckBox", "Use &Dir Names", ""},
                {111, "PushButton", "&Ok", ""},
                {112, "PushButton", "&Cancel", ""},
                {113, "FixedText", "Folders", ""},
                {114, "FixedText", "Destination", ""}});
    // The control's name is separate from its class and is not a column of the table, so it gets
    // its own check.
    EXPECT_EQ(TemplateLibrary::find("EXTRACTWND")->control(101)->name, "FoldersTreeView");
    EXPECT_TRUE(TemplateLibrary::find("EXTRACTWND")->control(111)->style & BS_DEFPUSHBUTTON);

    expectRows("DELETEWND", "Delete", 186, 56,
               {{100, "PushButton", "&Delete", ""},
                {101, "PushButton", "&Cancel", ""},
                {102, "RadioButtonGroup", "Files", ""},
                {103, "RadioButton", "&Selected Files", ""},
                {104, "RadioButton", "&All Files", ""}});
    EXPECT_TRUE(TemplateLibrary::find("DELETEWND")->control(100)->style & BS_DEFPUSHBUTTON);

    expectRows("SFXWND", "SFX Options", 292, 118,
               {{100, "PushButton", "&Ok", ""},
                {101, "PushButton", "<< Help on this", ""},
                {102, "SingleLineEdit", "", ""},
                {103, "FixedText", "SFX Dialog Title :", ""},
                {104, "SingleLineEdit", "", ""},
                {105, "FixedText", "Default Extract Dir :", ""},
                {106, "SingleLineEdit", "", ""},
                {107, "FixedText", "Command Line", ""},
                {108, "CheckBox", "User Can Deselect CommandLine", ""},
                {109, "CheckBox", "Can Select Files", ""},
                {110, "FixedText", "Overwrite Mode", ""},
                {111, "CheckBox", "Hide Overwrite Box", ""},
                {112, "ComboBox", "", ""},
                {113, "PushButton", "Cancel", ""}});
    const DialogTemplate* sfx = TemplateLibrary::find("SFXWND");
    EXPECT_TRUE(sfx->control(100)->style & BS_DEFPUSHBUTTON);
    // Sorting means that a row's position says nothing about the mode it stands for. The
    // self-extractor test below relies on this when it picks row 0 and gets mode 1.
    EXPECT_TRUE(sfx->control(112)->style & CBS_SORT);
}

// Compares the menu entry by entry with the expected order, then checks that the toolbar and drive
// pictures really load.
TEST(ZipTemplates, ListMenuAndPictures) {
    ListMenu menu;
    EXPECT_EQ(menu.title(), "Dummy");
    // One expected menu entry. An id of 0 marks a separator, for which text and method are not
    // looked at.
    struct Item {
        uint32_t id;
        const char* text;
        const char* method;
    };
    // The method names are in upper case because the name read from the menu is passed through
    // Upper before it is compared.
    const std::vector<Item> items = {{24892, "Select All", "SELECTALL"},
                                     {24893, "Deselect All", "CLEARALL"},
                                     {0, "", ""},
                                     {24895, "Add", "ADDPB"},
                                     {24896, "Extract", "EXTRACTPB"},
                                     {24897, "Delete", "DELETEPB"}};
    const auto actions = menu.qmenu()->actions();
    // This has to stop the test on a mismatch, since the loop indexes the actions by the position
    // in the expected list.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        if (items[i].id == 0) {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(actions[i]->text().toStdString(), items[i].text);
        // Asserted because the next line dereferences the result; an id without a label ends the
        // test here.
        ASSERT_TRUE(menu.hyperLabel(items[i].id));
        EXPECT_EQ(Upper(menu.hyperLabel(items[i].id)->Name().name()), items[i].method);
    }
    EXPECT_FALSE(ICON_ZIP().isNull());
    EXPECT_FALSE(DELZIP().isNull());
    // Converting each picture to Icon gives the six one common type, which the braced list needs.
    for (const Icon& i : {Icon(FLOPPY()), Icon(HARDDISK()), Icon(NETWORK()), Icon(CDROM()),
                          Icon(CLOSE()), Icon(OPEN())})
        EXPECT_FALSE(i.isNull());
}

// Damaged menu data must give an empty result together with a message, for broken JSON as well as
// for valid JSON of the wrong shape.
TEST(ZipTemplates, MenuDataReaderRefusesDamagedData) {
    // The second text of each pair is just the label printed on a failure. Most entries are cut
    // down to a single fault, so that a refusal can be put down to that fault.
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"", "empty"},
        {"[1,2]", "not an object"},
        {R"({"popups":[]})", "no name"},
        {R"({"name":"M"})", "no pop-ups"},
        {R"({"name":"M","popups":[{"title":"T"}]})", "no items"},
        {R"({"name":"M","popups":[{"title":"T","items":[{"id":-3,"text":"x","method":"m"}]}]})",
         "bad id"},
        {R"({"name":"M","popups":[{"title":"T","items":[{"id":1.5,"text":"x","method":"m"}]}]})",
         "fraction id"},
        {R"({"name":"M","popups":[{"title":"T","items":[{"id":7,"text":"x"}]}]})", "no method"},
        {R"({"name":"M","popups":[{"title":"T","items":[{"id":7,"text":"x","method":"m"})",
         "cut off"},
    };
    for (const auto& [json, why] : bad) {
        // A new string for each entry, so that a message left by the one before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(readMenuData(QByteArray(json), &error)) << why;
        EXPECT_FALSE(error.empty()) << why;
    }
    // The counterpart to the list above: the same shape with a whole, positive id, a text and a
    // method is accepted, which shows that those entries fail for their own fault and not for the
    // layout they share.
    const auto ok = readMenuData(
        R"({"name":"M","popups":[{"title":"T","items":[{"id":7,"text":"x","method":"m"},{"separator":true}]}]})");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->popups.at(0).items.size(), 2u);
    // A separator carries no id in the data; the reader gives it the reserved MENUSEPARATOR value,
    // by which later code can tell it from a command.
    EXPECT_EQ(ok->popups[0].items[1].id, MENUSEPARATOR);
}

// Gives each dialog test a temporary folder and makes it the working folder, because the add
// dialog takes its caption and its wildcard path from there.
class ZipDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir();
        cwd_.emplace(dir_);
    }
    fs::path dir_;
    // Optional because the guard needs dir_, which is not known until SetUp runs. Being declared
    // after dir_, it is destroyed before it.
    std::optional<test::CwdGuard> cwd_;
};

// Checks the state the constructor leaves, before any control is touched.
TEST_F(ZipDialogs, AddDialogStartsAsAdd) {
    KivAddOptions options;
    AddWnd d({}, options);
    EXPECT_EQ(d.Caption(), "Add From " + KivGetCurrentDir());
    EXPECT_EQ(d.symMode.name(), "ADD");
    // The template text of this button is "Do It"; the dialog replaces it with the name of the
    // current action.
    EXPECT_EQ(d.control(114)->TextValue(), "&Add");
    EXPECT_EQ(d.levelSlider()->ThumbPosition(), 9);
    EXPECT_EQ(d.levelSlider()->minimum(), 0);
    EXPECT_EQ(d.levelSlider()->maximum(), 9);
    EXPECT_EQ(d.actionList()->TextValue(), "Add & Replace Files");
    // These four are the format box, the size list and the two minimum fields. They stay disabled
    // until disk spanning is ticked.
    for (int id = 110; id <= 113; ++id) {
        EXPECT_FALSE(d.control(id)->widget()->isEnabled()) << id;
    }
    std::vector<std::string> sizes;
    // Two ways of counting meet here: GetItemValue numbers the rows from 1 and itemText from 0,
    // hence i and i - 1 for the same row.
    for (int i = 1; i <= d.sizeList()->count(); ++i)
        sizes.push_back(d.sizeList()->itemText(i - 1).toStdString() + "=" +
                        std::to_string(d.sizeList()->GetItemValue(i).asInteger()));
    // "Automatic" stands for the value 0, which the next test meets again as a maximum size of 0.
    EXPECT_EQ(sizes, (std::vector<std::string>{"Automatic=0", "720=720", "1440=1440", "2880=2880",
                                               "100000=100000"}));
}

// Drives the add dialog from file choice to "Do It" and checks both the dialog's own fields and
// the options object it was given.
TEST_F(ZipDialogs, AddDialogDoItAsATable) {
    writeFile(dir_ / "a.txt", "a");
    writeFile(dir_ / "b.csv", "b");
    // The first half of a case is what the user enters, the second half, from result on, is what
    // must come out. The size and the two minimums are typed in spanning cases alone.
    struct Case {
        const char* label;
        int action;  // row, from 0
        bool spanning, format;
        const char* size;  // typed into the size field
        const char* minDisk1;
        const char* minSize;
        // Ticks for the boxes 104 to 107. They are expected back, in this order, as ForceDos,
        // System, RecurseDirs and DirNames.
        bool d104, d105, d106, d107;
        int result;
        int32_t maxSize, disk1, minFree;
        const char* mode;
        bool move, freshen, update, span, erase;
    };
    // Sizes are turned into bytes with 1000 and not 1024: "650" gives 650,000 and "1440" gives
    // 1,440,000. Text that is no number gives 0, as "lots", "x" and "y" show. Spanning forces the
    // plain add action: "650 kb" picks row 1, move, and "1440 formatted" picks row 3, freshen, yet
    // both end as ADD with those switches off. Erase follows the format box.
    const std::vector<Case> cases = {
        {"add", 0, false, false, "",    "",    "",    true,  false, true, false,
         1,     0, 0,     0,     "ADD", false, false, false, false, false},
        {"move", 1, false, false, "",     "",   "",    false, true,  false, true,
         1,      0, 0,     0,     "MOVE", true, false, false, false, false},
        {"update", 2, false, false, "",       "",    "",    false, false, false, false,
         1,        0, 0,     0,     "UPDATE", false, false, true,  false, false},
        {"freshen", 3, false, false, "",        "",    "",   false, false, false, false,
         1,         0, 0,     0,     "FRESHEN", false, true, false, false, false},
        {"650 kb", 1,       true, false, "650", "1000", "2000", false, false, false, false,
         1,        650'000, 1000, 2000,  "ADD", false,  false,  false, true,  false},
        {"automatic", 0, true, false, "Automatic", "x",   "y",   false, false, false, false,
         1,           0, 0,    0,     "ADD",       false, false, false, true,  false},
        {"text size", 0, true, true,  "lots", "0",   "65536", false, false, false, false,
         1,           0, 0,    65536, "ADD",  false, false,   false, true,  true},
        {"1440 formatted", 3, true,  true,  "1440", "0",   "65536", false, false, false, false, 1,
         1'440'000,        0, 65536, "ADD", false,  false, false,   true,  true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // New options for each case, so that a switch set by one case cannot show up in the next.
        KivAddOptions options;
        AddWnd d({}, options);
        // The answer has to be queued before the click, because the click opens the file dialog
        // and needs the reply at once.
        test::ui().answerFiles({(dir_ / "a.txt").string(), (dir_ / "b.csv").string()});
        test::click(d, "SelectPB");
        // The field shows bare names joined by commas. The full paths are kept in aSelected, which
        // is checked at the end of the case.
        EXPECT_EQ(d.filesField()->TextValue(), "a.txt,b.csv");
        d.filesField()->TextValue("typed.txt");  // not used
        d.actionList()->setCurrentIndex(c.action);
        // The handler is called directly with an event that names the list as its source, so the
        // test does not depend on how the list reports a change of row.
        d.ListBoxSelect(ControlEvent(*d.actionList()));
        if (c.spanning) {
            // The click turns spanning on and locks the action list. The defaults are checked
            // first and the case's values typed over them afterwards.
            test::click(d, "DiskSpanning");
            EXPECT_FALSE(d.actionList()->isEnabled());
            EXPECT_EQ(d.sizeList()->TextValue(), "Automatic");
            EXPECT_EQ(d.minDisk1Field()->TextValue(), "0");
            EXPECT_EQ(d.minSizeField()->TextValue(), "65536");
            d.formatBox()->Checked(c.format);
            // Sets the text of the edit part without picking a row, so sizes missing from the
            // list, such as 650, can be tried.
            d.sizeList()->setEditText(QString::fromLatin1(c.size));
            d.minDisk1Field()->TextValue(c.minDisk1);
            d.minSizeField()->TextValue(c.minSize);
        }
        for (auto [id, on] : {std::pair{104, c.d104}, {105, c.d105}, {106, c.d106}, {107, c.d107}})
            dynamic_cast<CheckBox*>(d.control(id))->Checked(on);
        // A value other than the starting 9, so that a Level of 4 can have come from the slider
        // alone.
        d.levelSlider()->ThumbPosition(4);
        d.DoItPB();
        EXPECT_EQ(d.result(), c.result);
        EXPECT_EQ(d.symMode.name(), c.mode);
        EXPECT_EQ(d.Level, 4);
        EXPECT_EQ(d.MaxSize, c.maxSize);
        EXPECT_EQ(d.MinDisk1, c.disk1);
        EXPECT_EQ(d.MinSize, c.minFree);
        EXPECT_EQ(options.Move(), c.move);
        EXPECT_EQ(options.Freshen(), c.freshen);
        EXPECT_EQ(options.Update(), c.update);
        EXPECT_EQ(options.DiskSpan(), c.span);
        EXPECT_EQ(options.DiskSpanErase(), c.erase);
        EXPECT_EQ(options.ForceDos(), c.d104);
        EXPECT_EQ(options.System(), c.d105);
        EXPECT_EQ(options.RecurseDirs(), c.d106);
        EXPECT_EQ(options.DirNames(), c.d107);
        // Two entries, although the field was overwritten with a single name: the result comes
        // from the chosen files. The check must end the test on failure because the next line
        // indexes the list.
        ASSERT_EQ(d.aSelected.size(), 2u);
        EXPECT_EQ(d.aSelected[0].FullPath(), (dir_ / "a.txt").string());
        // The button text follows the forced action too, even in the cases that had picked move or
        // freshen.
        if (c.spanning) {
            EXPECT_EQ(d.control(114)->TextValue(), "&Add");
        }
    }
}

TEST_F(ZipDialogs, AddDialogWithoutFilesOrCancelledChangesNothing) {
    // Two ways to end with result 0: "Do It" while no file is chosen, and Cancel.
    for (const char* button : {"DoItPB", "CancelPB"}) {
        SCOPED_TRACE(button);
        KivAddOptions options;
        AddWnd d({}, options);
        // Move is picked so that a write to the options would show; it must not reach them in
        // either case.
        d.actionList()->setCurrentIndex(1);
        d.ListBoxSelect(ControlEvent(*d.actionList()));
        // Files are chosen before Cancel, so that the 0 is due to the button and not to an empty
        // selection. No such file is created on disk; the queued answer is enough.
        if (std::string(button) == "CancelPB") {
            test::ui().answerFiles({(dir_ / "a.txt").string()});
            test::click(d, "SelectPB");
        }
        test::click(d, button);
        EXPECT_EQ(d.result(), 0);
        EXPECT_FALSE(options.Move());
    }
    // A cancelled file dialog keeps the files chosen before.
    KivAddOptions options;
    AddWnd d({}, options);
    test::ui().answerFiles({(dir_ / "only.txt").string()});
    test::click(d, "SelectPB");
    // An empty answer stands for a file dialog that the user cancelled.
    test::ui().answerFiles({});
    test::click(d, "SelectPB");
    ASSERT_EQ(d.aSelected.size(), 1u);
    EXPECT_EQ(d.filesField()->TextValue(), "only.txt");
    // The last recorded call is that of the cancelled dialog, which was opened with the same
    // caption, multiple choice and button label.
    const UiCall call = test::ui().callsOf(UiCall::Kind::FileDialog).back();
    EXPECT_EQ(call.caption, "Select Files");
    EXPECT_TRUE(call.multiple);
    EXPECT_EQ(call.labels.at(0), "Select");
    // Wildcards: every file of the working folder.
    test::click(d, "WildcardsPB");
    EXPECT_EQ(d.result(), 1);
    // Still one entry, though "only.txt" had been chosen before: the wildcard path replaces the
    // selection and is not added to it.
    ASSERT_EQ(d.aSelected.size(), 1u);
    EXPECT_EQ(d.aSelected[0].FullPath(), (dir_ / "*.*").string());
}

// Runs the extract dialog's OK with a mode on fresh options or options that come with switches on.
TEST_F(ZipDialogs, ExtractDialogOkModesAsATable) {
    // The two "In" switches are set on the options before the dialog sees them; freshen and update
    // are the values expected after OK.
    struct Case {
        const char* mode;
        bool freshenIn, updateIn;
        bool overwrite, dirNames;
        bool freshen, update;
    };
    // N leaves both switches as they came, while F and U set their own and clear the other. In the
    // fourth case update comes in on and the mode is F, so freshen ends on and update off.
    const std::vector<Case> cases = {
        {"N", false, false, true, false, false, false},
        {"N", true, false, false, true, true, false},  // as it came
        {"N", false, true, true, true, false, true},
        {"F", false, true, true, false, true, false},
        {"U", true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.freshenIn ? " F" : "") + (c.updateIn ? " U" : ""));
        KivExtractOptions options;
        if (c.freshenIn) options.Freshen(true);
        if (c.updateIn) options.Update(true);
        ExtractWnd d({}, options);
        // OK refuses a destination that is not an existing folder, so one has to be set before the
        // button can do its work.
        d.DirName(dir_.string());
        // The mode starts at N even when the options come in with freshen or update on, which is
        // why N has to leave them alone.
        EXPECT_EQ(d.modeGroup()->Value(), "N");
        EXPECT_TRUE(dynamic_cast<CheckBox*>(d.control(109))->Checked());  // starts ticked
        // With files selected in the list, the choice "Selected Files" is preset, and lAll must be
        // false after OK.
        d.SELECT(true);
        EXPECT_EQ(d.filesGroup()->Value(), "S");
        d.modeGroup()->Value(c.mode);
        dynamic_cast<CheckBox*>(d.control(109))->Checked(c.overwrite);
        dynamic_cast<CheckBox*>(d.control(110))->Checked(c.dirNames);
        test::click(d, "PBOk");
        EXPECT_EQ(d.result(), 1);
        EXPECT_FALSE(d.lAll);
        EXPECT_EQ(options.OverWrite(), c.overwrite);
        EXPECT_EQ(options.DirNames(), c.dirNames);
        EXPECT_EQ(options.Freshen(), c.freshen);
        EXPECT_EQ(options.Update(), c.update);
    }
}

// OK with a destination that is no folder: a box, the dialog stays open and
// the options are not touched.
TEST_F(ZipDialogs, ExtractDialogRefusesADestinationThatIsNoFolder) {
    writeFile(dir_ / "file.txt", "x");
    // The three refusals: no name at all, a path that does not exist, and a path that names a
    // file.
    for (const std::string& folder :
         {std::string(), (dir_ / "missing/").string(), (dir_ / "file.txt").string()}) {
        SCOPED_TRACE(folder);
        // Empties the record of earlier calls; otherwise the count of one box below would fail
        // from the second folder on.
        test::ui().clear();
        KivExtractOptions options;
        ExtractWnd d({}, options);
        d.DirName(folder);
        // Ticked so that an early copy into the options would be seen: DirNames must still be
        // false after the refused OK.
        dynamic_cast<CheckBox*>(d.control(110))->Checked(true);
        // The dialog has to be shown first, or the later visibility check could not tell that it
        // stayed open.
        d.open();
        test::ui().answerBox(1);
        test::click(d, "PBOk");
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(options.DirNames());
        const auto boxes = test::ui().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The name is put in as typed; for the empty one the message therefore has two spaces in a
        // row.
        EXPECT_EQ(boxes[0].text, "Folder " + folder + " does not exist");
        // Refusing must not create the folder as a side effect.
        EXPECT_FALSE(fs::exists(dir_ / "missing"));
        test::click(d, "PBCancel");
        EXPECT_EQ(d.result(), 0);
    }
}

// SELECT(false) means that nothing is marked in the file list: "Selected Files" is disabled and
// the group moves to "A", so a plain OK acts on all files. The extract and the delete dialog have
// to agree on this.
TEST_F(ZipDialogs, SelectFalseOffersAllOnlyInBothDialogs) {
    KivExtractOptions options;
    ExtractWnd e({}, options);
    e.DirName(dir_.string());
    e.SELECT(false);
    EXPECT_FALSE(e.control(103)->widget()->isEnabled());
    EXPECT_EQ(e.filesGroup()->Value(), "A");
    test::click(e, "PBOk");
    EXPECT_TRUE(e.lAll);
    DeleteWnd d({});
    d.SELECT(false);
    EXPECT_FALSE(d.control(103)->widget()->isEnabled());
    EXPECT_EQ(d.filesGroup()->Value(), "A");
    test::click(d, "DeletePB");
    EXPECT_EQ(d.result(), 1);
    EXPECT_TRUE(d.lAll);
    // The opposite case: with a selection the delete dialog presets the selected files, so
    // confirming at once does not delete everything.
    DeleteWnd s({});
    s.SELECT(true);
    test::click(s, "DeletePB");
    EXPECT_FALSE(s.lAll);
    DeleteWnd c({});
    test::click(c, "CancelPB");
    EXPECT_EQ(c.result(), 0);
    KivExtractOptions untouched;
    ExtractWnd x({}, untouched);
    // A ticked box followed by Cancel must leave the caller's options alone.
    dynamic_cast<CheckBox*>(x.control(110))->Checked(true);
    test::click(x, "PBCancel");
    EXPECT_EQ(x.result(), 0);
    EXPECT_FALSE(untouched.DirNames());
}

// Adds a made-up set of drives and a small folder tree on disk, so the folder tree of the extract
// dialog does not depend on the machine the test runs on.
class ExtractTree : public ZipDialogs {
protected:
    void SetUp() override {
        // Has to run first, since root_ and all folders below are built from dir_.
        ZipDialogs::SetUp();
        auto fake = std::make_unique<FakeVolumes>();
        root_ = dir_.string() + "/";
        fake->addDrive("/nothing/", DRIVE_UNKNOWN);
        fake->addDrive("/noroot/", DRIVE_NO_ROOT_DIR);
        fake->addDrive(root_, DRIVE_FIXED);
        fake->addDrive("/media/stick/", DRIVE_REMOVABLE);
        fake->addDrive("/net/share/", DRIVE_REMOTE);
        // The volume service is shared by the whole process. The previous one is kept here and put
        // back in TearDown, so later tests do not see these drives.
        before_ = setVolumes(std::move(fake));
        // Three shapes of folder: Beta holds a folder, alpha holds a file and no folder, and empty
        // holds nothing. The tree treats each differently.
        fs::create_directories(dir_ / "Beta/inner");
        fs::create_directories(dir_ / "alpha");
        fs::create_directories(dir_ / "empty");
        writeFile(dir_ / "alpha/only-a-file.txt", "x");
        writeFile(dir_ / "file.txt", "x");
    }
    void TearDown() override { setVolumes(std::move(before_)); }
    std::string root_;
    std::unique_ptr<VolumeService> before_;
};

TEST_F(ExtractTree, RootsFoldersPlaceholdersAndTyping) {
    KivExtractOptions options;
    ExtractWnd d({}, options);
    TreeView& tree = *d.tree();
    // Types 0 and 1 are left out; the image follows the type.
    EXPECT_EQ(tree.ChildKeys(""),
              (std::vector<std::string>{root_, "/media/stick/", "/net/share/"}));
    // The image is one less than the drive type: removable is type 2 and shows image 1, fixed is 3
    // and shows 2, remote is 4 and shows 3.
    EXPECT_EQ(tree.GetItem(root_).image, 2);
    EXPECT_EQ(tree.GetItem("/media/stick/").image, 1);
    EXPECT_EQ(tree.GetItem("/net/share/").selectedImage, 3);
    // A drive starts with one placeholder child, which makes it expandable before its folders have
    // been read.
    EXPECT_EQ(tree.ChildKeys(root_), (std::vector<std::string>{root_ + "DUMMY"}));
    EXPECT_EQ(tree.GetItem(root_ + "DUMMY").text, "DUMMY");

    // Expanding swaps the placeholder for the real folders. The file.txt in the same place does
    // not appear, because the tree lists folders alone.
    tree.Expand(root_);
    // Sorted by text, case ignored; placeholders under folders that hold anything.
    EXPECT_EQ(tree.ChildKeys(root_),
              (std::vector<std::string>{root_ + "alpha/", root_ + "Beta/", root_ + "empty/"}));
    EXPECT_EQ(tree.GetItem(root_ + "alpha/").image, 5);
    EXPECT_EQ(tree.GetItem(root_ + "alpha/").selectedImage, 6);
    EXPECT_EQ(tree.ChildKeys(root_ + "alpha/"), (std::vector<std::string>{root_ + "alpha/DUMMY"}));
    // Under a folder the key of the placeholder ends in DUMMY but its text is the folder's name,
    // unlike the one under a drive.
    EXPECT_EQ(tree.GetItem(root_ + "alpha/DUMMY").text, "alpha");
    EXPECT_TRUE(tree.ChildKeys(root_ + "empty/").empty());
    // A folder of files only: the placeholder goes, nothing shows.
    tree.Expand(root_ + "alpha/");
    EXPECT_TRUE(tree.ChildKeys(root_ + "alpha/").empty());
    // Each folder's value is an array: first a flag that its contents have been read, true after
    // the expand, then its path.
    const Value loaded = tree.GetItem(root_ + "alpha/").value;
    EXPECT_TRUE(loaded.asArray()->at(0).asLogic());
    EXPECT_EQ(loaded.asArray()->at(1).asString(), root_ + "alpha/");

    // Selecting shows the key.
    tree.SelectItem(root_ + "Beta/");
    EXPECT_EQ(d.DirName(), root_ + "Beta/");
    // Typing expands along the path and selects the folder ("\" read as "/").
    KivExtractOptions fresh;
    ExtractWnd typed({}, fresh);
    // A new dialog, so that its tree starts unexpanded and the opened branches can come from the
    // typed path alone.
    std::string path = root_ + "Beta\\inner\\";
    typed.folderField()->setText(QString::fromStdString(path));
    typed.EditChange();
    EXPECT_TRUE(typed.tree()->IsExpanded(root_));
    EXPECT_TRUE(typed.tree()->IsExpanded(root_ + "Beta/"));
    typed.folderField()->setText(QString::fromStdString(root_ + "Beta/inner/"));
    typed.EditChange();
    EXPECT_EQ(typed.tree()->SelectedKey(), root_ + "Beta/inner/");
    // Selecting a folder rewrites the field; the cursor must end behind the text so that the user
    // can go on typing.
    EXPECT_EQ(typed.folderField()->cursorPosition(), typed.folderField()->text().size());
    // A drop puts the first file + "/" in the field.
    typed.Drop({root_ + "empty", root_ + "file.txt"});
    EXPECT_EQ(typed.DirName(), root_ + "empty/");
    // The hourglass came and went.
    EXPECT_EQ(test::ui().cursor(), CursorShape::Arrow);
    EXPECT_FALSE(test::ui().callsOf(UiCall::Kind::Cursor).empty());
}

// Folders named outside ASCII: the tree's key, the field and the folder handed
// back name the folder on disk, whether picked, typed or dropped.
TEST_F(ExtractTree, FoldersNamedOutsideAscii) {
    // The first name fits into code page 1252, the second has letters that it lacks, so both ways
    // of carrying a name are covered.
    for (const char* name : {"café", "кириллица"}) {
        SCOPED_TRACE(name);
        fs::create_directories(dir_ / name / "inner");
        // The tree keys hold the runtime's form of the path and not the UTF-8 bytes from disk, so
        // the expected key goes through the same conversion.
        const std::string key = pathFromUtf8((dir_ / name).string()) + "/";
        KivExtractOptions options;
        ExtractWnd d({}, options);
        d.tree()->Expand(root_);
        ASSERT_TRUE(d.tree()->HasItem(key));
        d.tree()->SelectItem(key);
        EXPECT_EQ(d.DirName(), key);
        // For use on disk the name has to be turned back into UTF-8; finding the folder there
        // proves that nothing was lost on the way.
        EXPECT_TRUE(fs::is_directory(pathToUtf8(d.DirName()).bytes()));

        KivExtractOptions fresh;
        ExtractWnd typed({}, fresh);
        typed.folderField()->setText(QString::fromUtf8((dir_ / name).string() + "/"));
        typed.EditChange();
        EXPECT_EQ(typed.tree()->SelectedKey(), key);
        EXPECT_EQ(typed.DirName(), key);
        typed.Drop({pathFromUtf8((dir_ / name / "inner").string())});
        EXPECT_EQ(pathToUtf8(typed.DirName()).bytes(), (dir_ / name / "inner").string() + "/");
        // Removed so that the next name starts from the fixture's own folders.
        fs::remove_all(dir_ / name);
    }
}

// Goes through the dialog twice with the same options, first ending with Cancel and then with OK,
// so that the second half also shows that the first left nothing behind.
TEST_F(ZipDialogs, SelfExtractorDialogOkCancelAndHelp) {
    KivSFXOptions options;
    options.Caption("KivZipTest Self-extracting Archive");
    options.OverWriteMode(2);
    {
        SFXWnd d({}, options);
        EXPECT_EQ(d.control(102)->TextValue(), "KivZipTest Self-extracting Archive");
        // Sorted, read by value.
        EXPECT_EQ(d.overwriteList()->itemText(0).toStdString(), "Always");
        EXPECT_EQ(d.overwriteList()->itemText(1).toStdString(), "Confirm");
        // The options hold mode 2, and the list shows "Never" for it: the row is found by its
        // value and not by its place.
        EXPECT_EQ(d.overwriteList()->TextValue(), "Never");
        EXPECT_FALSE(d.overwriteList()->isEnabled());
        // Two clicks, on and off again, show that the box switches the overwrite list both ways.
        test::click(d, "HideOverwriteBox");
        EXPECT_TRUE(d.overwriteList()->isEnabled());
        test::click(d, "HideOverwriteBox");
        EXPECT_FALSE(d.overwriteList()->isEnabled());
        d.control(104)->TextValue("/opt/x");
        d.control(106)->TextValue("notepad.exe|><readme.txt");
        dynamic_cast<CheckBox*>(d.control(108))->Checked(true);
        d.overwriteList()->setCurrentIndex(0);  // Always, while disabled
        test::click(d, "CancelPB");
        EXPECT_EQ(d.result(), 0);
    }
    // The options still have their values from before the dialog, though the field and the list
    // had been changed.
    EXPECT_EQ(options.DefaultDir(), "");
    EXPECT_EQ(options.OverWriteMode(), 2);
    SFXWnd d({}, options);
    d.control(102)->TextValue("Title");
    d.control(104)->TextValue("/opt/x");
    d.control(106)->TextValue("notepad.exe|><readme.txt");
    dynamic_cast<CheckBox*>(d.control(108))->Checked(true);
    dynamic_cast<CheckBox*>(d.control(109))->Checked(true);
    d.overwriteList()->setCurrentIndex(0);  // Always, while disabled
    test::click(d, "OkPB");
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(options.Caption(), "Title");
    EXPECT_EQ(options.DefaultDir(), "/opt/x");
    EXPECT_EQ(options.CommandLine(), "notepad.exe|><readme.txt");
    EXPECT_TRUE(options.AskCmdLine());
    EXPECT_TRUE(options.AskFiles());
    EXPECT_FALSE(options.HideOverwriteBox());
    // Row 0 is "Always", whose value is 1. It is stored even though the list is disabled, so the
    // disabled state must not stop OK from reading it.
    EXPECT_EQ(options.OverWriteMode(), 1);

    // Help opens a message box, so its answer is queued before the click.
    test::ui().answerBox(1);
    test::click(d, "HelpPB");
    const std::vector<std::string> lines = {
        "This command line will be executed immediately after extracting the files.",
        "Typically used to show the readme file, but can do anything. There is a predefined symbol "
        "that can be used",
        " in the command line to tell you which target directory was actually used (since the user "
        "can always change your default).",
        "Special symbols:",
        " \t'|' is the command/arg separator",
        "\t'><' is the actual extraction dir selected by user",
        "Example:",
        "\tnotepad.exe|><readme.txt",
        "Run notepad to show 'readme.txt' in the actual extraction directory.",
        "( This is an optional property. )",
    };
    std::string joined;
    // The line breaks go between the lines, with none before the first or after the last.
    for (const auto& l : lines) joined += (joined.empty() ? "" : "\r\n") + l;
    // The count also shows that neither Cancel nor OK brought up a box earlier in this test.
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, joined);
}

}  // namespace
}  // namespace zorv
