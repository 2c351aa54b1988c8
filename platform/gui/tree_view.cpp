/*
 * Shows a tree whose items are addressed by unique string keys. Each node holds its key, value and
 * image numbers in data roles of column 0, while `items_` maps every key to its node, so both must
 * change together. Signal handlers set up in the constructor swap the icons on a change of
 * selection and tell the owner about expansions and selections when it is a TreeViewOwner.
 */
#include "platform/gui/tree_view.h"

#include "platform/gui/gui_window.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

// Qt keeps the roles below UserRole for itself.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;

// Wraps Value in a type of its own that can be registered for storage in a QVariant.
struct ItemValue {
    Value value;
};

}  // namespace
}  // namespace zorv

// Must stand at global scope and before the first use of ItemValue in a QVariant, which is why the
// namespace is closed and reopened around it.
Q_DECLARE_METATYPE(zorv::ItemValue)

namespace zorv {

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent), Control(this) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // The owner is asked for at each signal, so one set after construction is found too; any
        // other kind of owner is not told.
        if (auto* o = dynamic_cast<TreeViewOwner*>(owner()))
            o->TreeViewItemExpanding(*this, item->data(0, kKeyRole).toByteArray().toStdString());
    });
    // Only a change of the selection counts: focus entering the tree makes its
    // first item current without selecting it.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The earlier item is remembered by key, not by pointer: if it has been deleted meanwhile,
        // `find` gives null instead of a dangling node.
        if (QTreeWidgetItem* before = find(shownSelected_)) showImages(before);
        QTreeWidgetItem* now = selectedItem();
        shownSelected_ = now ? now->data(0, kKeyRole).toByteArray().toStdString() : std::string();
        // When the selection is merely cleared, the old item gets its normal icon back but the
        // owner hears nothing.
        if (!now) return;
        showImages(now);
        if (auto* o = dynamic_cast<TreeViewOwner*>(owner()))
            o->TreeViewSelectionChanged(*this, shownSelected_);
    });
}

QTreeWidgetItem* TreeView::selectedItem() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

std::string TreeView::TextValue() const {
    const QTreeWidgetItem* item = selectedItem();
    return item ? fromQString(item->text(0)) : std::string();
}

void TreeView::TextValue(std::string_view text) {
    // The text is taken as a key, not as a label; an unknown key leaves the selection alone.
    if (!text.empty()) SelectItem(text);
}

void TreeView::ImageList(std::vector<QIcon> images) {
    images_ = std::move(images);
    // Nodes hold their own icon, so existing ones must be refreshed from the new list.
    for (const auto& [key, item] : items_) showImages(item);
}

QTreeWidgetItem* TreeView::find(std::string_view key) const {
    const auto it = items_.find(std::string(key));
    return it == items_.end() ? nullptr : it->second;
}

void TreeView::showImages(QTreeWidgetItem* item) {
    const bool selected = item->isSelected();
    int index = item->data(0, kImageRole).toInt();
    // A selected-image number of 0 means there is none, and the normal image stays.
    if (selected && item->data(0, kSelectedImageRole).toInt() > 0)
        index = item->data(0, kSelectedImageRole).toInt();
    // Image numbers count from 1: with three images, 3 takes images_[2], while 0 or 4 shows no
    // icon.
    item->setIcon(
        0, index > 0 && index <= static_cast<int>(images_.size()) ? images_[index - 1] : QIcon());
}

bool TreeView::AddItem(std::string_view parentKey, const TreeViewItem& item, bool sorted) {
    // An empty key stands for the top level and so cannot name an item; a duplicate would leave
    // the map pointing at only one of two nodes.
    if (item.key.empty() || find(item.key)) return false;
    QTreeWidgetItem* parent = nullptr;
    if (!parentKey.empty()) {
        parent = find(parentKey);
        if (!parent) return false;
    }
    auto* node = new QTreeWidgetItem();
    node->setText(0, pathToQString(item.text));
    // Keys are paths: kept byte for byte.
    node->setData(0, kKeyRole, QByteArray::fromStdString(item.key));
    node->setData(0, kValueRole, QVariant::fromValue(ItemValue{item.value}));
    node->setData(0, kImageRole, item.image);
    node->setData(0, kSelectedImageRole, item.selectedImage);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    int at = count;
    if (sorted) {
        at = 0;
        // Stops at the first sibling with a greater label: "banana" between "Apple" and "Cherry"
        // lands at 1. Equal labels keep their order of arrival. The scan relies on the siblings
        // being sorted already.
        while (at < count) {
            const QTreeWidgetItem* sibling = parent ? parent->child(at) : topLevelItem(at);
            if (QString::compare(sibling->text(0), node->text(0), Qt::CaseInsensitive) > 0) break;
            ++at;
        }
    }
    if (parent)
        parent->insertChild(at, node);
    else
        insertTopLevelItem(at, node);
    items_[item.key] = node;
    showImages(node);
    return true;
}

bool TreeView::DeleteItem(std::string_view key) {
    QTreeWidgetItem* node = find(key);
    if (!node) return false;
    // Deleting a node also deletes its descendants, so the keys of the whole subtree leave the map
    // first. Otherwise the map would keep pointers to freed nodes.
    std::vector<QTreeWidgetItem*> stack{node};
    while (!stack.empty()) {
        QTreeWidgetItem* n = stack.back();
        stack.pop_back();
        items_.erase(n->data(0, kKeyRole).toByteArray().toStdString());
        for (int i = 0; i < n->childCount(); ++i) stack.push_back(n->child(i));
    }
    delete node;
    return true;
}

void TreeView::DeleteAll() {
    // Emptied before the nodes go, so a selection handler run by `clear` cannot find a node that
    // is being destroyed.
    items_.clear();
    clear();
}

bool TreeView::HasItem(std::string_view key) const {
    return find(key) != nullptr;
}

TreeViewItem TreeView::GetItem(std::string_view key) const {
    TreeViewItem out;
    const QTreeWidgetItem* node = find(key);
    // An unknown key gives a default item; callers can tell by its key, which is filled in only on
    // success.
    if (!node) return out;
    out.key = std::string(key);
    out.text = fromQString(node->text(0));
    out.value = node->data(0, kValueRole).value<ItemValue>().value;
    out.image = node->data(0, kImageRole).toInt();
    out.selectedImage = node->data(0, kSelectedImageRole).toInt();
    return out;
}

bool TreeView::SetItemValue(std::string_view key, const Value& value) {
    QTreeWidgetItem* node = find(key);
    if (!node) return false;
    node->setData(0, kValueRole, QVariant::fromValue(ItemValue{value}));
    return true;
}

std::vector<std::string> TreeView::ChildKeys(std::string_view key) const {
    std::vector<std::string> out;
    // The empty key lists the top level, as in `AddItem`. Only direct children are returned, in
    // display order.
    if (key.empty()) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            out.push_back(topLevelItem(i)->data(0, kKeyRole).toByteArray().toStdString());
        return out;
    }
    if (const QTreeWidgetItem* node = find(key))
        for (int i = 0; i < node->childCount(); ++i)
            out.push_back(node->child(i)->data(0, kKeyRole).toByteArray().toStdString());
    return out;
}

bool TreeView::Expand(std::string_view key) {
    QTreeWidgetItem* node = find(key);
    if (!node) return false;
    if (node->isExpanded()) return true;
    // Emits itemExpanded just as a click does, so the owner is told here too.
    node->setExpanded(true);
    return true;
}

bool TreeView::IsExpanded(std::string_view key) const {
    const QTreeWidgetItem* node = find(key);
    return node && node->isExpanded();
}

bool TreeView::SelectItem(std::string_view key) {
    QTreeWidgetItem* node = find(key);
    if (!node) return false;
    // In single-selection mode this also selects the item, so the selection handler has run, owner
    // included, before scrolling starts.
    setCurrentItem(node);
    scrollToItem(node);
    return true;
}

std::string TreeView::SelectedKey() const {
    const QTreeWidgetItem* item = selectedItem();
    return item ? item->data(0, kKeyRole).toByteArray().toStdString() : std::string();
}

void TreeView::applyStyle() {
    Control::applyStyle();
    // The expansion marks do not depend on the style; only the frame does.
    setRootIsDecorated(true);
    setFrameShape(hasBorder() ? QFrame::StyledPanel : QFrame::NoFrame);
}

}  // namespace zorv
