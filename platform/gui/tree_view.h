#pragma once
// A tree view with an image list: items keyed by symbol, each with a text, a
// value and a normal and a selected image.  Children may be added when an
// item is first expanded: the owner window hears of expanding and of
// selection changes when it implements TreeViewOwner.

#include <QIcon>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/control.h"
#include "platform/runtime/value.h"

namespace zorv {

class TreeView;

/// What a window that holds a tree view may implement.
class TreeViewOwner {
public:
    virtual ~TreeViewOwner() = default;
    /// The item `key` is being expanded (its children can still be added).
    virtual void TreeViewItemExpanding(TreeView& tree, const std::string& key) = 0;
    /// The item `key` became the selected one (by a click, a key or SelectItem).
    virtual void TreeViewSelectionChanged(TreeView& tree, const std::string& key) = 0;
};

/// One item to add.
struct TreeViewItem {
    std::string key;
    std::string text;
    Value value;
    int image = 0;          ///< index (from 1) into the image list; 0 = none
    int selectedImage = 0;  ///< shown while the item is selected; 0 = the normal image
};

class TreeView : public QTreeWidget, public Control {
public:
    explicit TreeView(QWidget* parent = nullptr);

    /// The text of the selected item ("" when none).
    std::string TextValue() const override;
    /// Selects the item whose key is the text, when there is one.
    void TextValue(std::string_view text) override;

    /// The images the items refer to by index (from 1).
    void ImageList(std::vector<QIcon> images);
    /// Adds an item under `parentKey` ("" = at the root), at the end or sorted
    /// by text (case ignored); FALSE when the key is taken or the parent is unknown.
    bool AddItem(std::string_view parentKey, const TreeViewItem& item, bool sorted = false);
    /// Deletes the item and its children; FALSE when there is none.
    bool DeleteItem(std::string_view key);
    /// Deletes every item.
    void DeleteAll();
    /// Whether an item has this key.
    bool HasItem(std::string_view key) const;
    /// The item with this key (an empty item when none has it).
    TreeViewItem GetItem(std::string_view key) const;
    /// Replaces the value of the item; FALSE when there is none.
    bool SetItemValue(std::string_view key, const Value& value);
    /// The keys of the item's children in order ("" = the root items).
    std::vector<std::string> ChildKeys(std::string_view key) const;
    /// Expands the item (the owner hears of it first); FALSE when there is none.
    bool Expand(std::string_view key);
    /// Whether the item is expanded.
    bool IsExpanded(std::string_view key) const;
    /// Selects the item and shows it; FALSE when there is none.
    bool SelectItem(std::string_view key);
    /// The key of the selected item ("" when none).
    std::string SelectedKey() const;

protected:
    void applyStyle() override;

private:
    QTreeWidgetItem* find(std::string_view key) const;
    QTreeWidgetItem* selectedItem() const;
    void showImages(QTreeWidgetItem* item);

    std::vector<QIcon> images_;
    std::map<std::string, QTreeWidgetItem*> items_;
    std::string shownSelected_;  // the item last shown with its selected image
};

}  // namespace zorv
