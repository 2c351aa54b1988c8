/*
 * Makes controls from class names through one map, shared by the whole process, from a capitalised
 * name to a function that creates the widget. The map starts with the built-in classes and grows
 * through `registerClass`; `create` looks up the caller's class name, else the template's, else
 * the name of the template's kind. Names are capitalised both when stored and when looked up,
 * which is what makes case irrelevant.
 */
#include "platform/gui/control_factory.h"

#include "platform/gui/check_box.h"
#include "platform/gui/column_list_view.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/date_time_picker.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/group_box.h"
#include "platform/gui/list_box.h"
#include "platform/gui/list_view.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/push_button.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/radio_button_group.h"
#include "platform/gui/rich_edit.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/slider.h"
#include "platform/gui/tree_view.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

template <class T>
ControlFactory::Creator make() {
    return [](QWidget* parent) -> Control* { return new T(parent); };
}

std::map<std::string, ControlFactory::Creator>& registry() {
    // Built on first use, so a `ControlClassRegistration` that runs while static objects are still
    // being set up finds the map ready. The keys must be in capitals: a key in mixed case would
    // never be found.
    static std::map<std::string, ControlFactory::Creator> classes{
        {"PUSHBUTTON", make<PushButton>()},
        {"CHECKBOX", make<CheckBox>()},
        {"SINGLELINEEDIT", make<SingleLineEdit>()},
        {"MULTILINEEDIT", make<MultiLineEdit>()},
        {"RICHEDIT", make<RichEdit>()},
        {"FIXEDTEXT", make<FixedText>()},
        {"LISTBOX", make<ListBox>()},
        {"COMBOBOX", make<ComboBox>()},
        {"LISTVIEW", make<ListView>()},
        {"DATETIMEPICKER", make<DateTimePicker>()},
        {"PROGRESSBAR", make<ProgressBar>()},
        {"GROUPBOX", make<GroupBox>()},
        {"RADIOBUTTON", make<RadioButton>()},
        {"RADIOBUTTONGROUP", make<RadioButtonGroup>()},
        {"TREEVIEW", make<TreeView>()},
        {"SLIDER", make<Slider>()},
        {"COLUMNLISTVIEW", make<ColumnListView>()},
    };
    return classes;
}

}  // namespace

void ControlFactory::registerClass(std::string_view name, Creator creator) {
    // Assignment replaces an entry of the same name, so a later registration takes over even a
    // built-in class.
    registry()[Upper(name)] = std::move(creator);
}

bool ControlFactory::hasClass(std::string_view name) {
    return registry().count(Upper(name)) > 0;
}

Control* ControlFactory::create(const ControlTemplate& t, std::string_view className,
                                QWidget* parent) {
    std::string name = Upper(className.empty() ? t.className : className);
    // The kind's name comes in mixed case: "CheckBox" becomes the key "CHECKBOX".
    if (name.empty()) name = Upper(controlKindName(t.kind));
    const auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second(parent);
}

}  // namespace zorv
