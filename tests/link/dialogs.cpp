// The standard dialogs, their field descriptions and the keyed controls.

#include <QImage>
#include <QWidget>
#include <memory>

#include "lib/dialogs/choice_list.h"
#include "lib/dialogs/date_range_dialog.h"
#include "lib/dialogs/date_time_notify.h"
#include "lib/dialogs/dialogs_ui.h"
#include "lib/dialogs/explanation_window.h"
#include "lib/dialogs/field_specs.h"
#include "lib/dialogs/file_bitmap.h"
#include "lib/dialogs/help_owner.h"
#include "lib/dialogs/iconzorv.h"
#include "lib/dialogs/key_list_box.h"
#include "lib/dialogs/key_list_view.h"
#include "lib/dialogs/kx_accelerator.h"
#include "lib/dialogs/kx_accelerator_keys.h"
#include "lib/dialogs/kx_menu.h"
#include "lib/dialogs/kx_toolbar.h"
#include "lib/dialogs/line_input.h"
#include "lib/dialogs/nullable_date_picker.h"
#include "lib/dialogs/progress_window.h"
#include "lib/dialogs/status_window.h"
#include "lib/dialogs/tab_mle.h"
#include "lib/dialogs/two_pane_choice.h"
#include "lib/dialogs/zoek_owner.h"
#include "link_check.h"
#include "platform/gui/fixed_text.h"

namespace uses {
namespace {

using namespace zorv;

// One object plays all four owner roles and records what reaches it, so that the calls made
// through the separate interfaces can be checked afterwards.
struct Owners : DateTimeSelectionOwner, DateTimeNullDateOwner, HelpOwner, ZoekOwner {
    void DateTimeSelectionChanged(const DateTimeSelectionEvent& event) override {
        code = event.NotifyCode();
    }
    void DateTimeSelectionNullDate(const std::string& name) override { nullName = name; }
    // Shares its counter with Zoek, so a total of 2 after one call to each shows that both
    // arrived.
    void HelpHelp() override { ++calls; }
    void Zoek() override { ++calls; }
    uint32_t code = 0;
    std::string nullName;
    int calls = 0;
};

// Builds each dialog and checks the state it has before a user does anything: no choice made, not
// cancelled, not accepted, work not done. A pointer to an inner control that is not null shows
// that the dialog has set up its controls.
void forms() {
    frmKeuzeLijst choice;
    choice.ZetInhoud("Kies", "uitleg", Value::array({"een", "twee"}));
    check(choice.dwKeuzeGemaakt == 0 && choice.options() != nullptr, "frmKeuzeLijst");
    frmDatumVanTot range;
    check(!range.lAnnuleer && range.fromPicker() != nullptr, "frmDatumVanTot");
    frmToelichting explanation;
    explanation.ZetInhoud("uitleg");
    check(explanation.text()->TextValue() == "uitleg", "frmToelichting");
    frmLeesRegel line;
    check(!line.accepted() && line.field() != nullptr, "frmLeesRegel");
    frmVoortgang progress;
    check(!progress.workDone() && progress.findings() != nullptr, "frmVoortgang");
    frmVoortgangSl status;
    status.ZetInhoud(Value("T"), Value("regel"));
    check(status.line() != nullptr, "frmVoortgangSl");
    frmKeuzeTweeLuik twoPanes;
    twoPanes.ZetInhoud("Kies", "uitleg", Value::array({"een", "twee"}));
    // Without a choice the result is the text "|", not an empty string, so code that tests for
    // "nothing chosen" must compare with that.
    check(twoPanes.cKeuzeGemaakt == "|" && twoPanes.left() != nullptr, "frmKeuzeTweeLuik");
    DialogsUi dialogsUi;
    dialogsUi.pumpEvents();
    check(dialogsUi.problemBoxes() == 0, "DialogsUi starts without problem boxes");
}

void dates() {
    Z_DateTimePicker picker;
    // An empty Date is a valid value for this picker. It must come back as a null date and not as
    // today or some other default.
    picker.SelectedDate(Date());
    check(picker.IsNullDate() && picker.SelectedDate().isNull(),
          "Z_DateTimePicker holds the empty date");
    const DateRange range{Date::fromYmd(2000, 1, 1), Date::fromYmd(2001, 1, 1)};
    // The same name is used for the type and for the picker's method. The method takes the wanted
    // range and returns one, of which the end is compared.
    check(picker.DateRange(range).End == range.End, "DateRange of a picker");
    Owners owners;
    // The calls go through a reference to the interface, not through Owners itself, so the virtual
    // functions of the interface are what is used.
    DateTimeSelectionOwner& selection = owners;
    selection.DateTimeSelectionChanged(DateTimeSelectionEvent(picker, DTN_DATETIMECHANGE));
    check(owners.code == DTN_DATETIMECHANGE, "DateTimeSelectionEvent carries its code");
    DateTimeNullDateOwner& nullDate = owners;
    nullDate.DateTimeSelectionNullDate("dtp");
    DateTimeNotifyTarget& target = picker;
    // Sent straight to the picker as a notification target. No result is checked here, since
    // owners.code was already compared above.
    target.ControlNotify(DateTimeSelectionEvent(picker, DTN_CLOSEUP));
    HelpOwner& help = owners;
    help.HelpHelp();
    ZoekOwner& zoek = owners;
    zoek.Zoek();
    check(owners.nullName == "dtp" && owners.calls == 2,
          "DateTimeNullDateOwner, HelpOwner and ZoekOwner");
}

void pieces(const std::string& dir) {
    // The numbers in a name do not always give the length: fsNumeriek_2_0 has a length of 12.
    check(fsNumeriek_6_2().Decimals() == 2 && fsDatum().ValType() == "D" &&
              fsNumeriek_2_0().Length() == 12,
          "fsNumeriek_6_2, fsDatum and fsNumeriek_2_0");
    QImage picture(4, 3, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    picture.fill(Qt::white);
    picture.save(QString::fromStdString(dir + "/picture.bmp"));
    // The picture must be on disk before this line. Its size of 4 by 3 is not square, so swapped
    // width and height would be noticed.
    check(FileBitmap(Value(dir + "/picture.bmp")).Size() == Dimension(4, 3),
          "FileBitmap of a picture");
    check(!ICONZORV().isNull(), "ICONZORV");
    // The controls below are created with new and never deleted here: as Qt children of parent
    // they are destroyed with it at the end of the function.
    QWidget parent;
    auto* keys = new KeyListBox(&parent);
    keys->AddItem("a");
    auto* keyView = new KeyListView(&parent);
    keyView->AddColumn("A", 5);
    keyView->AddItem(ListViewItem{{"b"}, {}});
    auto* tabs = new TabMle(&parent);
    tabs->TextValue("t");
    check(keys->ItemCount() == 1 && keyView->ItemCount() == 1 && tabs->TextValue() == "t",
          "KeyListBox, KeyListView and TabMle");

    KX_AcceleratorKeys accelerators;
    // The 7 is the command id that entries() reports as cmd.
    accelerators.AddAccelerator(VK_F2, 7, true);
    check(accelerators.entries().size() == 1 && accelerators.entries()[0].cmd == 7,
          "KX_AcceleratorKeys");
    // Holds the same five values that the menu gets as separate arguments, so comparing the stored
    // row with this one shows that none of them changed places.
    const AcceleratorKeyRow row{VK_F2, 7, true, false, false};
    KX_Menu menu;
    menu.AddAcceleratorKey(row.key, row.id, row.shift, row.ctrl, row.alt);
    // The id 8 is looked up in both directions: through the stored row, and from the method symbol
    // back to the id.
    menu.AddMethodID(8, Symbol("Open"));
    const MethodIdRow method = menu.MethodIDs().at(0);
    check(menu.AcceleratorKeys().at(0) == row && method.id == 8 &&
              menu.GetIDByMethod(Symbol("Open")) == 8,
          "KX_Menu, AcceleratorKeyRow and MethodIdRow");
    // Asked for before the release below, so that there is a table to hand over. The returned
    // handle itself is not needed here.
    accelerators.GetAcceleratorHandle();
    // Releasing the handle passes the table to this accelerator, which is why it is also the one
    // to destroy it. The 9 is its own resource id and has nothing to do with the command 7 inside
    // the table.
    KX_Accelerator accelerator(9, accelerators.releaseAcceleratorHandle());
    check(accelerator.resourceId() == 9 && accelerator.Handle() != 0,
          "KX_Accelerator takes a table");
    accelerator.Destroy();
    KX_Toolbar toolbar;
    // The button image and the command are separate numbers: the action is found by the command
    // 12, not by IDT_SAVE.
    toolbar.AddItem(IDT_SAVE, 12, "Save");
    check(toolbar.Flat() && toolbar.action(12) != nullptr, "KX_Toolbar");
}

}  // namespace

// A QApplication must exist before this is called, because Qt widgets cannot be created without
// one. Just the last part writes to dir, where it leaves picture.bmp.
void dialogs(const std::string& dir) {
    forms();
    dates();
    pieces(dir);
}

}  // namespace uses
