/*
 * Shows flat rows under headings in a Qt tree widget, using top-level items only. AddColumn
 * records each column's alignment in rightAligned_ and AddItem reads it while building a row, so
 * columns have to be added before the rows that should follow their alignment. Callers count rows
 * and columns from 1, Qt from 0, and each access shifts by one.
 */
#include "platform/gui/list_view.h"

#include <QHeaderView>

#include "platform/gui/gui_window.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

struct RowValue {
    Value value;
};

}  // namespace
}  // namespace zorv

Q_DECLARE_METATYPE(zorv::RowValue)

namespace zorv {

ListView::ListView(QWidget* parent) : QTreeWidget(parent), Control(this) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // A tree widget starts with one column; dropping it lets the first AddColumn take column 0.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    // The row is selected by the press before the double-click arrives.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] {
        // An owner that does not implement this interface, or no owner at all, simply hears
        // nothing.
        if (auto* w = dynamic_cast<ListViewDoubleClickOwner*>(owner()))
            w->ListViewMouseButtonDoubleClick(ControlEvent(*this));
    });
}

std::string ListView::TextValue() const {
    const int i = GetSelectedItem();
    return i > 0 ? fromQString(topLevelItem(i - 1)->text(0)) : std::string();
}

void ListView::AddColumn(std::string_view heading, int width, bool rightAligned) {
    const int n = columnCount();
    setColumnCount(n + 1);
    headerItem()->setText(n, pathToQString(heading));
    if (rightAligned) headerItem()->setTextAlignment(n, Qt::AlignRight | Qt::AlignVCenter);
    setColumnWidth(n, width);
    rightAligned_.resize(static_cast<size_t>(n + 1), false);
    rightAligned_[static_cast<size_t>(n)] = rightAligned;
}

bool ListView::IsRightAligned(int column) const {
    return column >= 1 && static_cast<size_t>(column) <= rightAligned_.size() &&
           rightAligned_[static_cast<size_t>(column - 1)];
}

bool ListView::AddItem(const ListViewItem& item) {
    auto* row = new QTreeWidgetItem();
    for (size_t i = 0; i < item.texts.size(); ++i) {
        row->setText(static_cast<int>(i), pathToQString(item.texts[i]));
        if (i < rightAligned_.size() && rightAligned_[i])
            row->setTextAlignment(static_cast<int>(i), Qt::AlignRight | Qt::AlignVCenter);
    }
    // The value belongs to the row as a whole but is stored on column 0, where GetItem looks for
    // it.
    row->setData(0, Qt::UserRole, QVariant::fromValue(RowValue{item.value}));
    addTopLevelItem(row);
    return true;
}

int ListView::GetSelectedItem() const {
    const auto selected = selectedItems();
    // When several rows are selected, the first one in Qt's list counts.
    return selected.isEmpty() ? 0 : indexOfTopLevelItem(selected.front()) + 1;
}

void ListView::SelectItem(int index) {
    // In extended selection setSelected would add to the rows already selected, so these go first.
    // An index of 0 or past the end then leaves nothing selected.
    clearSelection();
    if (QTreeWidgetItem* row = topLevelItem(index - 1)) {
        row->setSelected(true);
        setCurrentItem(row);
    }
}

ListViewItem ListView::GetItem(int index) const {
    ListViewItem out;
    const QTreeWidgetItem* row = topLevelItem(index - 1);
    if (!row) return out;
    // Reads one text per column: a row added with two texts under three columns returns an empty
    // third.
    for (int c = 0; c < columnCount(); ++c) out.texts.push_back(fromQString(row->text(c)));
    out.value = row->data(0, Qt::UserRole).value<RowValue>().value;
    return out;
}

void ListView::applyStyle() {
    Control::applyStyle();
    setSelectionMode((GetStyle() & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    setFrameShape(hasBorder() ? QFrame::StyledPanel : QFrame::NoFrame);
}

}  // namespace zorv
