#pragma once
// The extract dialog of the zip window: the target folder (typed, dropped or
// chosen in a lazily filled tree of mount points and folders), the selected
// entries or all, the extract mode and the overwrite and folder switches,
// stored in the extract options handed in.

#include <string>
#include <vector>

#include "lib/zip/kiv_extract_options.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/tree_view.h"

namespace zorv {

class CheckBox;
class RadioButtonGroup;
class SingleLineEdit;

class ExtractWnd : public DialogWindow, public TreeViewOwner {
    Q_OBJECT
public:
    /// The dialog on `owner` for `options` (changed only by OK).
    ExtractWnd(WindowPtr owner, KivExtractOptions& options);

    /// Every entry is to be extracted.
    bool lAll = false;
    /// The options being edited.
    KivExtractOptions& oXtract;

    /// The target folder: the text of the edit field.
    std::string DirName() const;
    void DirName(std::string_view folder);

    void PostInit();
    /// TRUE chooses "Selected Files"; FALSE disables it and chooses "All Files".
    void SELECT(bool lSelected);
    Q_INVOKABLE void PBOk();
    Q_INVOKABLE void PBCancel();
    /// The edit field's text changed: expands the tree along it.
    void EditChange();
    /// Files dropped on the dialog: the first one + "/" goes into the edit field.
    void Drop(const std::vector<std::string>& files);
    /// Adds the subfolders of the item's folder under it.
    void Recurse(const std::string& key);

    void TreeViewItemExpanding(TreeView& tree, const std::string& key) override;
    void TreeViewSelectionChanged(TreeView& tree, const std::string& key) override;

    TreeView* tree() const { return tree_; }
    SingleLineEdit* folderField() const { return folder_; }
    RadioButtonGroup* filesGroup() const { return files_; }
    RadioButtonGroup* modeGroup() const { return mode_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addPlaceholder(const std::string& key, const std::string& text, const char* value);

    SingleLineEdit* folder_ = nullptr;
    TreeView* tree_ = nullptr;
    RadioButtonGroup* files_ = nullptr;
    RadioButtonGroup* mode_ = nullptr;
};

}  // namespace zorv
