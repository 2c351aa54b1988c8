#pragma once
// The add dialog of the zip window: the files to add, the kind of add, the
// compression level, the name and folder switches and the split-set
// settings.  It fills the add options handed in and leaves the rest in its
// fields, read by the caller after the dialog has ended.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/zip/kiv_add_options.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_spec.h"
#include "platform/runtime/value.h"

namespace zorv {

class CheckBox;
class ComboBox;
class SingleLineEdit;
class Slider;

class AddWnd : public DialogWindow {
    Q_OBJECT
public:
    /// The dialog on `owner` for `options` (changed only by "Do It").
    AddWnd(WindowPtr owner, KivAddOptions& options);

    /// The files to add; empty at the start.
    std::vector<FileSpec> aSelected;
    /// The chosen action: #ADD, #MOVE, #UPDATE or #FRESHEN.
    Symbol symMode{"ADD"};
    /// Compression level 0 to 9.
    int32_t Level = 9;
    /// The options handed in.
    KivAddOptions& oAddOptions;
    /// Largest volume in bytes (0 = automatic).
    int32_t MaxSize = 0;
    /// Bytes to keep free on the first disk.
    int32_t MinDisk1 = 0;
    /// Least free space a volume must offer.
    int32_t MinSize = 0;

    void PostInit();
    /// The action list: {text, symbol} rows.
    static Array FillAction();
    /// The volume sizes: {text, kb} rows.
    static Array FillFloppy();
    void EnableSpanning();
    void DisableSpanning();

    Q_INVOKABLE void SelectPB();
    Q_INVOKABLE void WildcardsPB();
    Q_INVOKABLE void DoItPB();
    Q_INVOKABLE void CancelPB();
    void ButtonClick(const ControlEvent& event) override;
    void ListBoxSelect(const ControlEvent& event) override;

    SingleLineEdit* filesField() const { return files_; }
    ComboBox* actionList() const { return action_; }
    Slider* levelSlider() const { return level_; }
    CheckBox* spanningBox() const { return spanning_; }
    CheckBox* formatBox() const { return format_; }
    ComboBox* sizeList() const { return size_; }
    SingleLineEdit* minDisk1Field() const { return minDisk1_; }
    SingleLineEdit* minSizeField() const { return minSize_; }

private:
    void chooseAction(const Symbol& mode);
    void showCaption();

    SingleLineEdit* files_ = nullptr;
    ComboBox* action_ = nullptr;
    Slider* level_ = nullptr;
    CheckBox* spanning_ = nullptr;
    CheckBox* format_ = nullptr;
    ComboBox* size_ = nullptr;
    SingleLineEdit* minDisk1_ = nullptr;
    SingleLineEdit* minSize_ = nullptr;
};

}  // namespace zorv
