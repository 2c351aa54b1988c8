// The window and control classes of the GUI layer.

#include <QWidget>
#include <memory>

#include "link_check.h"
#include "platform/gui/accelerator.h"
#include "platform/gui/accelerator_table.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/brush.h"
#include "platform/gui/check_box.h"
#include "platform/gui/color.h"
#include "platform/gui/column_list_view.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/control.h"
#include "platform/gui/control_factory.h"
#include "platform/gui/data_window.h"
#include "platform/gui/date_time_picker.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/dib_image.h"
#include "platform/gui/dimension.h"
#include "platform/gui/field_spec.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/font.h"
#include "platform/gui/group_box.h"
#include "platform/gui/gui_window.h"
#include "platform/gui/hyper_label.h"
#include "platform/gui/icon.h"
#include "platform/gui/key_state.h"
#include "platform/gui/list_box.h"
#include "platform/gui/list_view.h"
#include "platform/gui/menu.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/pen.h"
#include "platform/gui/point.h"
#include "platform/gui/printer_owner.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/push_button.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/radio_button_group.h"
#include "platform/gui/rich_edit.h"
#include "platform/gui/scale_owner.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/slider.h"
#include "platform/gui/surface.h"
#include "platform/gui/template_library.h"
#include "platform/gui/toolbar.h"
#include "platform/gui/tree_view.h"
#include "platform/gui/window_commands.h"

namespace uses {
namespace {

using namespace zorv;

// One object fills four owner roles. It returns fixed scale factors and no printer, and it records
// the last control clicked and the last tree key expanded.
struct Scale : ScaleOwner, PrinterOwner, ListViewDoubleClickOwner, TreeViewOwner {
    double FWS() const override { return 1.5; }
    double FHS() const override { return 2; }
    QPaintDevice* oPrinter() override { return nullptr; }
    void ListViewMouseButtonDoubleClick(const ControlEvent& event) override {
        clicked = event.ControlID();
    }
    void TreeViewItemExpanding(TreeView&, const std::string& key) override { expanded = key; }
    void TreeViewSelectionChanged(TreeView&, const std::string&) override {}
    // Starts at -1, so that even a control with id 0 would show up as a change.
    int clicked = -1;
    std::string expanded;
};

// Reports every key as held down, whatever the keyboard is doing.
struct AllKeysDown : KeyStateProvider {
    bool isDown(int) const override { return true; }
};

void values() {
    check(Brush(Color(1, 2, 3)).color().Green() == 2, "Brush and Color");
    check(Pen(Color(), 0, 3).width() == 3 && Point(4, 5).Y() == 5 && Dimension(6, 7).Width() == 6,
          "Pen, Point and Dimension");
    // The Windows face name is replaced on the way to Qt: "Courier New" must come out as
    // "Liberation Mono", which has the same character widths.
    check(Font("Courier New", 12).toQFont().family() == "Liberation Mono", "Font of a face");
    const FieldSpec spec(HyperLabel(Symbol("N"), "Caption"), "N", 6, 2);
    check(spec.Decimals() == 2 && spec.HyperLabel().Caption() == "Caption",
          "FieldSpec and HyperLabel");
    check(Icon().isNull() && Bitmap().Handle() == nullptr, "empty Icon and Bitmap");
    // The fields are the flags, the key and the command, in the order of the Windows structure.
    ACCEL entry{FVIRTKEY, VK_F1, 5};
    const HACCEL table = CreateAcceleratorTable(&entry, 1);
    // An unknown handle gives no entries. The empty list then takes their place, and at(0) throws
    // instead of reading past its end.
    check(acceleratorEntries(table).value_or(std::vector<ACCEL>{}).at(0) == entry, "ACCEL table");
    // Done after the entries have been read, because the handle is of no use from here on.
    DestroyAcceleratorTable(table);
    // An accelerator made from a resource id keeps that id, while a default one has no table and
    // so a handle of 0.
    check(Accelerator(3).resourceId() == 3 && Accelerator().Handle() == 0, "Accelerator");
    check(DibImage::blank(QSize(3, 2)).height() == 2, "DibImage");
    Scale scale;
    const ScaleOwner& scaling = scale;
    PrinterOwner& printing = scale;
    // 1.5 times 2 is exactly 3 in binary floating point, so comparing with == is sound here. Other
    // factors might need a tolerance.
    check(scaling.FWS() * scaling.FHS() == 3 && printing.oPrinter() == nullptr,
          "ScaleOwner and PrinterOwner");
    // Replacing the provider returns the old one, which is put back below. Otherwise every later
    // question about a key, Shift included, would be answered with yes.
    auto old = setKeyStateProvider(std::make_unique<AllKeysDown>());
    check(keyState().isDown(VK_SHIFT), "KeyStateProvider can be replaced");
    setKeyStateProvider(std::move(old));
}

void templates() {
    const DialogTemplate* form = TemplateLibrary::find("FRMTOELICHTING");
    // Points into the template and is null when the template was not found. The check below tests
    // form first, so font is not followed in that case.
    const FontSpec* font = form ? &form->font : nullptr;
    check(form && !form->controls.empty() && font->name == "MS Sans Serif" && font->pointSize == 8,
          "DialogTemplate and FontSpec");
    // Control 100 is the text field ftTekst. The same id and name are used further down to find
    // the live control that is made from this template.
    const ControlTemplate* text = form ? form->control(100) : nullptr;
    check(text && text->name == "ftTekst" && text->kind == ControlKind::FixedText,
          "ControlTemplate");
    // Being static, the registration is made once and lasts until the program ends. The function
    // it holds creates a control under the given parent, which then owns it.
    static const ControlClassRegistration registration(
        "LinkText", [](QWidget* parent) { return new FixedText(parent); });
    check(ControlFactory::hasClass("LinkText"), "ControlFactory registers a class");

    // The last argument asks for a dialog that is not modal, which is what isModalDialog must
    // confirm.
    DialogWindow dialog({}, "FRMTOELICHTING", false);
    // The lookups go through the base class, which finds a control by name and type or by number.
    GuiWindow& window = dialog;
    check(window.control<FixedText>("ftTekst") && !dialog.isModalDialog(),
          "DialogWindow binds its controls");
    Control* control = window.control(100);
    // The event is built from the control itself and must report the same id that the control was
    // found by.
    check(control && ControlEvent(*control).ControlID() == 100, "Control and ControlEvent");
    DataWindow data({}, "FRMVOORTGANGSL");
    // The pen is set through one call of Surface and read through another, so both calls must
    // reach the same surface of the window.
    data.Surface().Pen(Pen(Color(9, 9, 9)));
    check(data.Surface().Pen().color() == Color(9, 9, 9), "DataWindow and its Surface");
}

void controls() {
    // Owns all the controls below. They are made with new and go away with parent when the
    // function ends, so none may be deleted or used after that.
    QWidget parent;
    Scale owner;
    // Not named check, since a local of that name would hide the check function used below.
    auto* check1 = new CheckBox(&parent);
    check1->Checked(true);
    auto* combo = new ComboBox(&parent);
    // Added with 0 as its position, the item is read back below as item 1, because items are
    // counted from 1.
    combo->AddItem("a", 0, Value(1));
    auto* picker = new DateTimePicker(&parent);
    picker->SelectedDate(Date::fromYmd(2001, 2, 3));
    auto* fixed = new FixedText(&parent);
    fixed->TextValue("text");
    auto* group = new GroupBox(&parent);
    group->TextValue("group");
    auto* list = new ListBox(&parent);
    list->AddItem("x");
    check(check1->Checked() && combo->GetItemValue(1) == Value(1) &&
              picker->SelectedDate().day() == 3 && fixed->TextValue() == "text" &&
              group->TextValue() == "group" && list->ItemCount() == 1,
          "CheckBox, ComboBox, DateTimePicker, FixedText, GroupBox and ListBox");

    auto* view = new ListView(&parent);
    view->AddColumn("A", 10);
    // Columns come before rows: the texts of an item fill the columns in order, so "one" lands
    // under "A". Rows are counted from 1 as well.
    view->AddItem(ListViewItem{{"one"}, {}});
    auto* columns = new ColumnListView(&parent);
    columns->AddColumn("k", "K", 5);
    // A cell of a ColumnListView names its column by key, so "k" must be the key of the column
    // added above and not its caption "K".
    columns->AddRow({ListViewCell{"k", "cell", Value(2)}});
    check(view->GetItem(1).texts.at(0) == "one" && columns->CellText(1, "k") == "cell",
          "ListView, ListViewItem, ColumnListView and ListViewCell");
    ListViewDoubleClickOwner& doubleClick = owner;
    // The double click is delivered by hand. The event is built from view, so the id that owner
    // records must be the id of view.
    doubleClick.ListViewMouseButtonDoubleClick(ControlEvent(*view));
    check(owner.clicked == view->controlId(), "ListViewDoubleClickOwner");

    auto* mle = new MultiLineEdit(&parent);
    mle->TextValue("m");
    auto* bar = new ProgressBar(&parent);
    // The range is set before the position, so that 4 lies inside it. The slider below follows the
    // same order, with 7 in 0 to 9.
    bar->Range(0, 10);
    bar->Position(4);
    auto* button = new PushButton(&parent);
    button->TextValue("OK");
    auto* radio = new RadioButton(&parent);
    auto* radios = new RadioButtonGroup(&parent);
    // Ties the button to the value "r". Setting the group to that value must then press the
    // button, which the check below reads from the button itself.
    radios->FillUsing({{radio, "r"}});
    radios->Value("r");
    auto* rich = new RichEdit(&parent);
    rich->TextValue("rich");
    auto* line = new SingleLineEdit(&parent);
    line->TextValue("line");
    // The text must be there first: a selection from 1 to 3 needs the four letters of "line" to
    // lie in.
    line->Selection(Selection{1, 3});
    check(line->Selection() == Selection{1, 3}, "Selection of a SingleLineEdit");
    auto* slider = new Slider(&parent);
    slider->Range(0, 9);
    slider->ThumbPosition(7);
    check(mle->TextValue() == "m" && bar->Position() == 4 && button->TextValue() == "OK" &&
              radio->Pressed() && rich->TextValue() == "rich" && line->TextValue() == "line" &&
              slider->ThumbPosition() == 7,
          "MultiLineEdit, ProgressBar, PushButton, RadioButton(Group), RichEdit, SingleLineEdit "
          "and Slider");

    auto* tree = new TreeView(&parent);
    // An empty parent key puts the item at the top level. The root must be added before the leaf,
    // which names it as its parent.
    tree->AddItem("", TreeViewItem{"root", "Root", {}, 0, 0});
    tree->AddItem("root", TreeViewItem{"leaf", "Leaf", {}, 0, 0});
    check(tree->ChildKeys("root") == std::vector<std::string>{"leaf"} &&
              tree->GetItem("leaf").text == "Leaf",
          "TreeView and TreeViewItem");
    TreeViewOwner& treeOwner = owner;
    // The owner is called directly and not by expanding the item, so this shows that the interface
    // works, not that the tree reports to it.
    treeOwner.TreeViewItemExpanding(*tree, "root");
    check(owner.expanded == "root", "TreeViewOwner");
}

void commands() {
    QWidget window;
    auto menu = std::make_shared<Menu>();
    menu->AppendItem(uint32_t{41}, "Item");
    // Gives the command object that belongs to this window. The check below expects find to return
    // the very same object, so menu and toolbar are stored once per window.
    WindowCommands& commands = WindowCommands::of(&window);
    commands.setMenu(menu);
    auto toolbar = std::make_shared<Toolbar>(WindowPtr{}, 2);
    // Uses the command 41 of the menu item on purpose of the check below: menu and toolbar must
    // each have an action for that same number.
    toolbar->AppendItem(IDT_OPEN, 41);
    commands.setToolbar(toolbar);
    check(WindowCommands::find(&window) == &commands && commands.menu()->action(41) &&
              commands.toolbar()->action(41),
          "WindowCommands, Menu and Toolbar");
}

}  // namespace

// The directory is not used, as nothing here writes files. The parameter keeps the signature equal
// to that of the other groups. A QApplication must exist before the call.
void gui(const std::string&) {
    values();
    templates();
    controls();
    commands();
}

}  // namespace uses
