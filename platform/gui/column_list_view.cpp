/*
 * Builds a multi-select report list in which callers address cells by column key instead of
 * position. AddColumn records keys and alignments by column position, and makeRow looks them up to
 * place each cell's text and value, so columns must be added before the rows that use them. The
 * public methods count rows from 1, Qt from 0.
 */
#include "platform/gui/column_list_view.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>

#include "platform/gui/menu.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// Item data role that keeps a cell's Value apart from the text shown, so CellValue returns what
// was stored and not something parsed back from the display.
constexpr int kCellValueRole = Qt::UserRole + 10;

struct StoredCell {
    Value value;
};

}  // namespace
}  // namespace zorv

// Lets a QVariant carry the wrapper. It has to stand at global scope and ahead of the first
// fromValue or value call for the type.
Q_DECLARE_METATYPE(zorv::StoredCell)

namespace zorv {

ColumnListView::ColumnListView(QWidget* parent) : ListView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

bool ColumnListView::AddColumn(std::string_view key, std::string_view caption, int widthInChars,
                               Alignment alignment) {
    // An empty key is refused like a taken one. Keys compare in upper case, so "Name" and "NAME"
    // are the same column.
    if (key.empty() || ColumnIndex(key) >= 0) return false;
    const int chars = widthInChars > 0 ? widthInChars : kDefaultWidth;
    const QFontMetrics fm(font());
    // A character is as wide as a digit (columns hold dates and sizes); the
    // cell's margins come on top, and the caption always fits.
    const int unit = fm.horizontalAdvance(QLatin1Char('0'));
    // For example, 10 characters at 7 pixels make 70; a caption 90 pixels wide wins over that, and
    // three digit widths of margin bring the column to 111.
    const int width =
        std::max(chars * unit, fm.horizontalAdvance(pathToQString(caption))) + 3 * unit;
    ListView::AddColumn(caption, width);
    // Both vectors are indexed by column position, so they must grow together and in step with the
    // Qt columns.
    keys_.push_back(Upper(key));
    alignments_.push_back(alignment);
    const int n = columnCount() - 1;
    Qt::Alignment a = Qt::AlignLeft;
    if (alignment == Alignment::Right) a = Qt::AlignRight;
    if (alignment == Alignment::Center) a = Qt::AlignHCenter;
    headerItem()->setTextAlignment(n, a | Qt::AlignVCenter);
    return true;
}

int ColumnListView::ColumnIndex(std::string_view key) const {
    const std::string wanted = Upper(key);
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == wanted) return static_cast<int>(i);
    return -1;
}

std::string ColumnListView::ColumnKey(int index) const {
    return index >= 0 && index < static_cast<int>(keys_.size()) ? keys_[index] : std::string();
}

ColumnListView::Alignment ColumnListView::ColumnAlignment(int index) const {
    return index >= 0 && index < static_cast<int>(alignments_.size()) ? alignments_[index]
                                                                      : Alignment::Left;
}

// The new row has no parent; the caller must add it to the tree, which then owns it. If two cells
// name the same column, the later one overwrites the earlier.
QTreeWidgetItem* ColumnListView::makeRow(const std::vector<ListViewCell>& cells) const {
    auto* row = new QTreeWidgetItem();
    for (const ListViewCell& cell : cells) {
        const int c = ColumnIndex(cell.key);
        if (c < 0) continue;
        row->setText(c, pathToQString(cell.text));
        row->setData(c, kCellValueRole, QVariant::fromValue(StoredCell{cell.value}));
        // The header's alignment does not reach the rows, so each cell sets its own; Left needs no
        // call.
        if (alignments_[c] == Alignment::Right)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (alignments_[c] == Alignment::Center)
            row->setTextAlignment(c, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    return row;
}

bool ColumnListView::AddRow(const std::vector<ListViewCell>& cells) {
    addTopLevelItem(makeRow(cells));
    return true;
}

void ColumnListView::AddRows(const std::vector<std::vector<ListViewCell>>& rows) {
    // With repaints off and all items inserted in one call, a long list is not redrawn row by row.
    setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& cells : rows) items.push_back(makeRow(cells));
    addTopLevelItems(items);
    setUpdatesEnabled(true);
}

void ColumnListView::DeleteAll() {
    clear();
}

std::string ColumnListView::CellText(int index, std::string_view key) const {
    // Index 0 or one past the end makes topLevelItem return null, which the test below turns into
    // an empty text.
    const QTreeWidgetItem* row = topLevelItem(index - 1);
    const int c = ColumnIndex(key);
    return row && c >= 0 ? fromQString(row->text(c)) : std::string();
}

Value ColumnListView::CellValue(int index, std::string_view key) const {
    const QTreeWidgetItem* row = topLevelItem(index - 1);
    const int c = ColumnIndex(key);
    if (!row || c < 0) return {};
    // A cell that was never filled has no data under this role, so the conversion yields a default
    // StoredCell and with it a default Value.
    return row->data(c, kCellValueRole).value<zorv::StoredCell>().value;
}

bool ColumnListView::Selected(int index) const {
    const QTreeWidgetItem* row = topLevelItem(index - 1);
    return row && row->isSelected();
}

bool ColumnListView::Selected(int index, bool on) {
    QTreeWidgetItem* row = topLevelItem(index - 1);
    if (!row) return false;
    row->setSelected(on);
    return true;
}

int ColumnListView::SelectedCount() const {
    return static_cast<int>(selectedItems().size());
}

int ColumnListView::NextSelected(int after) const {
    // Counted from 1, `after` is already the 0-based index of the following row: 2 starts at the
    // third row. Passing each result back in walks the whole selection until 0 comes back.
    for (int i = std::max(after, 0); i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected()) return i + 1;
    return 0;
}

void ColumnListView::ContextMenu(std::shared_ptr<Menu> menu,
                                 std::function<void(uint32_t)> onCommand) {
    menu_ = std::move(menu);
    onCommand_ = std::move(onCommand);
}

void ColumnListView::contextMenuEvent(QContextMenuEvent* event) {
    if (!menu_) {
        ListView::contextMenuEvent(event);
        return;
    }
    // exec() waits until the menu closes and returns null when it is dismissed without a choice.
    // The command id is read from the chosen action's data.
    QAction* chosen = menu_->qmenu()->exec(event->globalPos());
    if (chosen && onCommand_) onCommand_(chosen->data().toUInt());
}

}  // namespace zorv
