/*
 * Collects the choices for adding files to a zip and passes them on through the caller's options
 * object and the dialog's own fields. PostInit sets the starting state, then the event handlers
 * keep symMode, the action list and the button text in step and switch the volume controls with
 * the spanning box. The chosen paths gather in aSelected, and DoItPB ends with 1 only if there are
 * some. Options are written nowhere but in DoItPB, so cancelling leaves them untouched. Controls
 * are found by number, and a missing one is skipped.
 */
#include "lib/zipwindows/add_wnd.h"

#include <algorithm>
#include <cstdint>

#include "lib/zip/kiv_open_dialog_ex.h"
#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_system.h"
#include "platform/gui/check_box.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/slider.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// The number at the start of a text ("650 kb" gives 650); 0 for any other text.
int32_t numericValue(const std::string& text) {
    const std::string t = AllTrim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int64_t n = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        n = n * 10 + (t[i] - '0');
        // Tested at each digit, so the 64-bit sum cannot overflow however long the text is. A
        // number too large gives 0, not the largest value.
        if (n > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(negative ? -n : n);
}

std::string properCase(const std::string& name) {
    std::string out = Lower(name);
    if (!out.empty()) out[0] = static_cast<char>(Upper(out.substr(0, 1))[0]);
    return out;
}

}  // namespace

AddWnd::AddWnd(WindowPtr owner, KivAddOptions& options)
    : DialogWindow(std::move(owner), "ADDWND", true),
      oAddOptions(options),
      files_(control<SingleLineEdit>(100)),
      action_(control<ComboBox>(102)),
      level_(control<Slider>(103)),
      spanning_(control<CheckBox>(109)),
      format_(control<CheckBox>(110)),
      size_(control<ComboBox>(111)),
      minDisk1_(control<SingleLineEdit>(112)),
      minSize_(control<SingleLineEdit>(113)) {
    PostInit();
}

Array AddWnd::FillAction() {
    return {Value::array({Value("Add & Replace Files"), Value(Symbol("ADD"))}),
            Value::array({Value("Move Files"), Value(Symbol("MOVE"))}),
            Value::array({Value("Update & Add Files"), Value(Symbol("UPDATE"))}),
            Value::array({Value("Freshen Existing Files"), Value(Symbol("FRESHEN"))})};
}

// The texts matter more than the paired numbers: DoItPB parses the text of the box, where
// "Automatic" gives 0.
Array AddWnd::FillFloppy() {
    Array out;
    for (const auto& [text, kb] : std::vector<std::pair<const char*, int>>{
             {"Automatic", 0}, {"720", 720}, {"1440", 1440}, {"2880", 2880}, {"100000", 100000}})
        out.push_back(Value::array({Value(text), Value(kb)}));
    return out;
}

void AddWnd::PostInit() {
    if (action_) {
        for (const Value& row : FillAction()) {
            const ArrayPtr r = row.asArray();
            action_->AddItem((*r)[0].asString(), 0, (*r)[1]);
        }
        // Row 0 is the ADD row, which must agree with the symMode and button text set below.
        action_->setCurrentIndex(0);
    }
    if (size_) {
        for (const Value& row : FillFloppy()) {
            const ArrayPtr r = row.asArray();
            size_->AddItem((*r)[0].asString(), 0, (*r)[1]);
        }
    }
    if (level_) {
        level_->Range(0, 9);
        level_->ThumbPosition(9);
    }
    aSelected.clear();
    if (auto* doIt = control<PushButton>(114)) doIt->TextValue("&Add");
    symMode = Symbol("ADD");
    showCaption();
    DisableSpanning();
}

void AddWnd::showCaption() {
    Caption("Add From " + KivGetCurrentDir());
}

// Single place where the mode changes, so that symbol, button and list agree; ADD gives the button
// text "&Add".
void AddWnd::chooseAction(const Symbol& mode) {
    symMode = mode;
    if (auto* doIt = control<PushButton>(114)) doIt->TextValue("&" + properCase(mode.name()));
    if (!action_) return;
    // Items are fetched by a number from 1 but selected by an index from 0, hence the i - 1.
    for (int i = 1; i <= action_->count(); ++i) {
        const Value v = action_->GetItemValue(i);
        if (v.isSymbol() && v.asSymbol() == mode) action_->setCurrentIndex(i - 1);
    }
}

void AddWnd::ListBoxSelect(const ControlEvent& event) {
    DialogWindow::ListBoxSelect(event);
    if (event.ControlID() != 102 || !action_) return;
    const Value v = action_->GetItemValue(action_->CurrentItemNo());
    if (v.isSymbol()) chooseAction(v.asSymbol());
}

void AddWnd::ButtonClick(const ControlEvent& event) {
    DialogWindow::ButtonClick(event);
    if (event.ControlID() != 109 || !spanning_) return;
    if (spanning_->Checked()) {
        // Spanning goes with plain adding only. The mode is forced to ADD and the list locked, so
        // moving, freshening or updating cannot be picked; unticking unlocks the list but leaves
        // ADD selected.
        chooseAction(Symbol("ADD"));
        if (action_) action_->Disable();
        EnableSpanning();
    } else {
        if (action_) action_->Enable();
        DisableSpanning();
    }
}

void AddWnd::EnableSpanning() {
    for (int id = 110; id <= 113; ++id)
        if (Control* c = control(id)) c->Enable();
    // Ticking the box again puts these defaults back over anything typed earlier.
    if (size_) size_->setCurrentIndex(0);  // "Automatic", value 0
    if (minDisk1_) minDisk1_->TextValue("0");
    if (minSize_) minSize_->TextValue("65536");
}

void AddWnd::DisableSpanning() {
    for (int id = 110; id <= 113; ++id)
        if (Control* c = control(id)) c->Disable();
}

void AddWnd::SelectPB() {
    KivOpenDialogEx dialog(handle());
    dialog.Caption = "Select Files";
    dialog.AllowMultiple = true;
    dialog.OkText = "Select";
    // A cancelled dialog keeps the selection made before.
    if (dialog.Show() && !dialog.FileNames().empty()) {
        aSelected.clear();
        std::string shown;
        for (const std::string& name : dialog.FileNames()) {
            // The full path is kept for the caller, while the text field shows just names and
            // extensions.
            aSelected.emplace_back(name);
            if (!shown.empty()) shown += ",";
            shown += KivExtractFileName(name) + KivExtractFileExt(name);
        }
        if (files_) files_->TextValue(shown);
    }
    showCaption();
}

void AddWnd::WildcardsPB() {
    // Replaces any earlier selection with one pattern for the current folder and finishes the
    // dialog at once.
    aSelected.clear();
    aSelected.emplace_back(KivConcatDir(KivGetCurrentDir(), "*.*"));
    DoItPB();
}

void AddWnd::DoItPB() {
    if (aSelected.empty()) {
        EndDialog(0);
        return;
    }
    const std::string mode = symMode.name();
    // ADD sets no flag. The flags are only ever switched on here, so a mode set in the options
    // beforehand stays set.
    if (mode == "MOVE") oAddOptions.Move(true);
    if (mode == "FRESHEN") oAddOptions.Freshen(true);
    if (mode == "UPDATE") oAddOptions.Update(true);
    auto box = [this](int id) {
        const auto* b = control<CheckBox>(id);
        return b && b->Checked();
    };
    oAddOptions.DirNames(box(107));
    oAddOptions.RecurseDirs(box(106));
    oAddOptions.ForceDos(box(104));
    oAddOptions.System(box(105));
    Level = level_ ? level_->ThumbPosition() : 9;
    // The sizes are stored only when spanning is ticked, and the format box decides which of the
    // two span options is set.
    if (box(109)) {
        if (box(110))
            oAddOptions.DiskSpanErase(true);
        else
            oAddOptions.DiskSpan(true);
        // kb times 1000, held within the field's range
        const int64_t bytes =
            static_cast<int64_t>(numericValue(size_ ? size_->TextValue() : "")) * 1000;
        // A text of 1440 gives 1,440,000. A text of 3000000 would give 3,000,000,000 and is held
        // at 2,147,483,647; a negative one becomes 0.
        MaxSize = bytes < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX));
        // This number and the next are taken as typed, without the factor of 1000.
        MinDisk1 = numericValue(minDisk1_ ? minDisk1_->TextValue() : "");
        MinSize = numericValue(minSize_ ? minSize_->TextValue() : "");
    }
    EndDialog(1);
}

void AddWnd::CancelPB() {
    EndDialog(0);
}

}  // namespace zorv
