/*
 * Loads the caller's self-extractor options into the controls of a dialog and writes them back
 * when the user confirms. The constructor keeps a reference to the options, which must therefore
 * outlive the dialog, and fills the controls through PostInit. ButtonClick then ties the overwrite
 * list to box 111. OkPB copies the controls back and ends the dialog with 1; CancelPB ends it with
 * 0 and touches no option.
 */
#include "lib/zipwindows/sfx_wnd.h"

#include "lib/zip/kiv_message_boxes.h"
#include "platform/gui/check_box.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/single_line_edit.h"

namespace zorv {

SFXWnd::SFXWnd(WindowPtr owner, KivSFXOptions& options)
    : DialogWindow(std::move(owner), "SFXWND", true),
      SFXOpt(options),
      list_(control<ComboBox>(112)) {
    // Runs last because it needs both SFXOpt and list_. list_ may be null, so each use of it is
    // tested first.
    PostInit();
}

void SFXWnd::PostInit() {
    // The item values 0, 1 and 2 are the values of OverWriteMode itself, so OkPB can store the
    // chosen one directly.
    if (list_) {
        list_->AddItem("Confirm", 0, Value(0));
        list_->AddItem("Always", 0, Value(1));
        list_->AddItem("Never", 0, Value(2));
    }
    auto setText = [this](int id, const std::string& text) {
        if (Control* c = control(id)) c->TextValue(text);
    };
    auto setBox = [this](int id, bool on) {
        if (auto* b = control<CheckBox>(id)) b->Checked(on);
    };
    setText(102, SFXOpt.Caption());
    setText(104, SFXOpt.DefaultDir());
    setText(106, SFXOpt.CommandLine());
    setBox(108, SFXOpt.AskCmdLine());
    setBox(109, SFXOpt.AskFiles());
    setBox(111, SFXOpt.HideOverwriteBox());
    if (list_) {
        // Item numbers start at 1 but setCurrentIndex counts from 0: mode 2 is found in item 3 and
        // selects index 2. A mode without an item leaves the selection alone.
        for (int i = 1; i <= list_->count(); ++i)
            if (list_->GetItemValue(i).isNumber() &&
                list_->GetItemValue(i).asInteger() == SFXOpt.OverWriteMode())
                list_->setCurrentIndex(i - 1);
        if (SFXOpt.HideOverwriteBox())
            list_->Enable();
        else
            list_->Disable();
    }
}

void SFXWnd::ButtonClick(const ControlEvent& event) {
    DialogWindow::ButtonClick(event);
    if (event.ControlID() != 111 || !list_) return;
    if (const auto* b = control<CheckBox>(111); b && b->Checked())
        list_->Enable();
    else
        list_->Disable();
}

void SFXWnd::OkPB() {
    auto text = [this](int id) {
        const Control* c = control(id);
        return c ? c->TextValue() : std::string();
    };
    auto box = [this](int id) {
        const auto* b = control<CheckBox>(id);
        return b && b->Checked();
    };
    SFXOpt.Caption(text(102));
    SFXOpt.DefaultDir(text(104));
    SFXOpt.CommandLine(text(106));
    SFXOpt.AskCmdLine(box(108));
    SFXOpt.AskFiles(box(109));
    SFXOpt.HideOverwriteBox(box(111));
    // With no current item the old mode stays. Whether the list is enabled is not asked, so the
    // choice is stored even while box 111 is off.
    if (list_ && list_->CurrentItemNo() > 0) {
        const Value v = list_->GetItemValue(list_->CurrentItemNo());
        if (v.isNumber()) SFXOpt.OverWriteMode(static_cast<uint16_t>(v.asInteger()));
    }
    EndDialog(1);
}

void SFXWnd::CancelPB() {
    EndDialog(0);
}

std::string SFXWnd::helpText() {
    return "This command line will be executed immediately after extracting the files.\r\n"
           "Typically used to show the readme file, but can do anything. There is a predefined "
           "symbol that can be used\r\n"
           " in the command line to tell you which target directory was actually used (since "
           "the user can always change your default).\r\n"
           "Special symbols:\r\n"
           " \t'|' is the command/arg separator\r\n"
           "\t'><' is the actual extraction dir selected by user\r\n"
           "Example:\r\n"
           "\tnotepad.exe|><readme.txt\r\n"
           "Run notepad to show 'readme.txt' in the actual extraction directory.\r\n"
           "( This is an optional property. )";
}

void SFXWnd::HelpPB() {
    KivMessageInfo(Value(helpText()));
}

}  // namespace zorv
