/*
 * Adapts Qt's list widget to a control whose positions start at 1 and whose rows carry a runtime
 * value beside their text. The input handlers run Qt's own handling inside byUser, which keeps
 * userInput_ above 0 meanwhile. selectionChanged sets changed_ only in that state, and the
 * outermost byUser then tells the owner once. A selection set by code outside such handling
 * therefore goes unreported.
 */
#include "platform/gui/list_box.h"

#include "platform/gui/gui_window.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

constexpr int kValueRole = Qt::UserRole + 1;

// The runtime value an item carries.
struct ItemValue {
    Value value;
};

// Items sort without regard to case, as the platform's sorted list box does.
class ListBoxItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override {
        // "Alpha" and "alpha" are neither less than the other, so they sort as equals.
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

}  // namespace zorv

// The macro has to stand at global scope, which is why the namespace is closed around it.
Q_DECLARE_METATYPE(zorv::ItemValue)

namespace zorv {

ListBox::ListBox(QWidget* parent) : QListWidget(parent), Control(this) {}

std::string ListBox::TextValue() const {
    const QListWidgetItem* item = currentItem();
    return item ? fromQString(item->text()) : std::string();
}

void ListBox::TextValue(std::string_view text) {
    // The whole text must match, so "ab" does not find "abc"; without a match the current item
    // stays.
    const auto found = findItems(pathToQString(text), Qt::MatchFixedString);
    if (!found.isEmpty()) setCurrentItem(found.front());
}

int ListBox::AddItem(std::string_view text, int position, const Value& value) {
    auto* item = new ListBoxItem(pathToQString(text));
    item->setData(kValueRole, QVariant::fromValue(ItemValue{value}));
    // Qt's rows start at 0, so with 5 items position 5 inserts at row 4, before the last item,
    // while 6 appends. A sorted box ignores the position.
    if (position <= 0 || position > count() || isSortingEnabled())
        addItem(item);
    else
        insertItem(position - 1, item);
    // Asked only after the insertion, because sorting may have put the item anywhere.
    return row(item) + 1;
}

std::string ListBox::GetItem(int position) const {
    const QListWidgetItem* it = item(position - 1);
    return it ? fromQString(it->text()) : std::string();
}

Value ListBox::GetItemValue(int position) const {
    const QListWidgetItem* it = item(position - 1);
    return it ? it->data(kValueRole).value<ItemValue>().value : Value();
}

int ListBox::CurrentItemNo() const {
    return currentItem() ? currentRow() + 1 : 0;
}

std::vector<int> ListBox::SelectedItems() const {
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) rows.push_back(i + 1);
    return rows;
}

void ListBox::applyStyle() {
    Control::applyStyle();
    setSortingEnabled(GetStyle() & LBS_SORT);
    if (GetStyle() & LBS_SORT) sortItems();
    // The extended style wins when both selection bits are set.
    setSelectionMode((GetStyle() & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                     : (GetStyle() & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                      : QAbstractItemView::SingleSelection);
    // Without its scroll bit a bar stays off, even when LBS_DISABLENOSCROLL is set.
    const auto bar = [this](uint32_t bit) {
        if (!(GetStyle() & bit)) return Qt::ScrollBarAlwaysOff;
        return (GetStyle() & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    };
    setVerticalScrollBarPolicy(bar(WS_VSCROLL));
    setHorizontalScrollBarPolicy(bar(WS_HSCROLL));
    setFrameShape(hasBorder() ? QFrame::StyledPanel : QFrame::NoFrame);
}

// Only what the user does counts as a selection change, as with the
// platform's list box; the owner hears of it once the list has handled the input.
template <class F>
void ListBox::byUser(F&& f) {
    // A count rather than a flag, so that a nested handler leaves the report to the outermost one.
    ++userInput_;
    f();
    --userInput_;
    if (userInput_ == 0 && changed_) {
        // Cleared before the call, so that input handled during the owner's method starts afresh.
        changed_ = false;
        if (GuiWindow* w = owner()) w->dispatchSelect(*this);
    }
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListWidget::selectionChanged(selected, deselected);
    if (userInput_ > 0) changed_ = true;
}

void ListBox::mousePressEvent(QMouseEvent* e) {
    byUser([&] { QListWidget::mousePressEvent(e); });
}

void ListBox::mouseReleaseEvent(QMouseEvent* e) {
    byUser([&] { QListWidget::mouseReleaseEvent(e); });
}

void ListBox::mouseMoveEvent(QMouseEvent* e) {
    byUser([&] { QListWidget::mouseMoveEvent(e); });
}

void ListBox::keyPressEvent(QKeyEvent* e) {
    byUser([&] { QListWidget::keyPressEvent(e); });
}

}  // namespace zorv
