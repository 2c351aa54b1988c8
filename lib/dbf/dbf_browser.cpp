/*
 * Shows a table as a grid in which the user moves, scrolls and edits cells in place. rows_ caches
 * the cell texts of the visible rows and one more, and painting takes the texts from there. Record
 * moves act on the table first and then call follow, which takes over the table's record as
 * current_, refills the cache through fill, sets the scroll bar and emits currentChanged. edited_
 * holds the record with writes not yet committed; follow has leaveRecord commit it once another
 * record is current.
 */
#include "lib/dbf/dbf_browser.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "lib/dbf/field_text.h"
#include "platform/dbf/deleted_setting.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

// Characters shown of a memo in its cell.
constexpr size_t kMemoCell = 40;

std::string cellText(const DbfTable& t, int f) {
    std::string s = fieldText(t, f);
    if (t.fields()[size_t(f) - 1].type == 'M') {
        // A memo shows its first line only, cut at kMemoCell: a line of 50 characters shows 40 and
        // three dots.
        const size_t end = s.find_first_of("\r\n");
        if (end != std::string::npos) s.resize(end);
        if (s.size() > kMemoCell) s = s.substr(0, kMemoCell) + "...";
    }
    return s;
}

}  // namespace

DbfBrowser::DbfBrowser(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking the value changes only when the slider is released, so a drag reads the
    // table once instead of at each mouse move.
    verticalScrollBar()->setTracking(false);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &DbfBrowser::onAction);
}

DbfBrowser::~DbfBrowser() = default;

void DbfBrowser::Use(DbfTable* table) {
    table_ = table;
    // Emptied so that follow cannot match a record number of the previous table.
    rows_.clear();
    column_ = 1;
    layoutColumns();
    follow(0);
}

int DbfBrowser::rowHeight() const {
    return fontMetrics().height() + 4;
}

int DbfBrowser::markerWidth() const {
    return fontMetrics().horizontalAdvance(QLatin1Char('*')) + 8;
}

void DbfBrowser::layoutColumns() {
    widths_.clear();
    if (!table_) return;
    const int ch = fontMetrics().horizontalAdvance(QLatin1Char('X'));
    for (const DbfField& f : table_->fields()) {
        // The width in characters is 12 for a memo, 10 for a date and otherwise the field length,
        // but at least the length of the name and at most 60. With letters 8 pixels wide, a field
        // of length 5 named BEDRAG gets 6 * 8 + 14 = 62 pixels.
        int chars = f.type == 'M' ? 12 : f.type == 'D' ? 10 : f.length;
        chars = std::clamp(std::max<int>(chars, int(f.name.size())), 1, 60);
        widths_.push_back(chars * ch + 14);
    }
    int total = markerWidth();
    for (int w : widths_) total += w;
    // The horizontal bar counts pixels; columns that all fit leave it a range of 0.
    horizontalScrollBar()->setRange(0, std::max(0, total - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
}

int DbfBrowser::columnWidth(int field) const {
    // Field numbers start at 1. A number without a column has width 0.
    return field >= 1 && field <= int(widths_.size()) ? widths_[size_t(field) - 1] : 0;
}

int DbfBrowser::visibleRows() const {
    // At least 1, so that paging moves and fill reads a row even in a viewport lower than one row.
    return std::max(1, (viewport()->height() - headerHeight()) / rowHeight());
}

// Needs a table; fill asks only after its own test for one.
bool DbfBrowser::visibleNow() const {
    return !table_->eof() && table_->passesFilter() && !(SetDeleted() && table_->deleted());
}

DbfBrowser::Row DbfBrowser::readRow() const {
    Row r;
    r.recno = table_->recNo();
    r.deleted = table_->deleted();
    for (int f = 1; f <= table_->fieldCount(); ++f) r.cells.push_back(cellText(*table_, f));
    return r;
}

// Reads the rows from `top` on (one past the screen), then returns to the current record.
void DbfBrowser::fill(uint32_t top) {
    rows_.clear();
    if (!table_ || !table_->isOpen()) return;
    // A top of 0 means there is no row to show, so only the position is restored.
    if (top) {
        table_->goTo(top);
        // goTo can land on a record that the filter or the deleted setting hides; the rows then
        // start at the next one shown.
        if (!table_->eof() && !visibleNow()) table_->skip(1);
        // Must be read while the table stands on the top row. In natural order it is -1, which
        // makes syncScrollBar use the record number.
        topPlace_ = !table_->eof() && table_->indexOrd() ? table_->orderPosition() : -1;
        // Reads one row more than fits: it fills the partly visible line at the bottom, and its
        // absence tells syncScrollBar that the end is on screen.
        for (int i = 0; i <= visibleRows() && !table_->eof(); ++i) {
            rows_.push_back(readRow());
            table_->skip(1);
        }
    }
    // Reading the rows moved the table, so it goes back. A current_ of 0 means no record, which is
    // restored as EOF.
    if (current_) {
        table_->goTo(current_);
    } else {
        table_->goBottom();
        table_->skip(1);
    }
}

void DbfBrowser::follow(int direction) {
    // An open editor is dropped without storing its text, as its cell may move or vanish below.
    closeEditor(false);
    if (!table_ || !table_->isOpen()) {
        rows_.clear();
        viewport()->update();
        return;
    }
    const DbfTable::Operation operation(*table_);
    // From EOF the last record becomes current, so current_ stays 0 only when no record can be
    // reached.
    if (table_->eof() && table_->recCount()) table_->goBottom();
    current_ = table_->eof() ? 0 : table_->recNo();
    // The table already stands on the new record here; leaveRecord goes back to commit the edited
    // one and returns.
    if (edited_ && edited_ != current_) leaveRecord();
    if (!current_) {
        fill(0);
    } else {
        const int n = visibleRows();
        int at = -1;
        // Looks only at fully visible rows, not at the extra one, so the current row ends up
        // wholly on screen.
        for (int i = 0; i < std::min<int>(n, int(rows_.size())); ++i)
            if (rows_[size_t(i)].recno == current_) at = i;
        // A record already on screen keeps the top row where it is.
        if (at >= 0) {
            fill(rows_.front().recno);
            // The rows above may have gone (filter, deleted): start at the current one then.
            if (std::none_of(rows_.begin(), rows_.end(),
                             [&](const Row& r) { return r.recno == current_; }))
                fill(current_);
        } else if (direction > 0) {
            // Moving down past the screen puts the current record in the last row: with 10 visible
            // rows the top lies 9 records back.
            table_->skip(-(n - 1));
            const uint32_t top = table_->eof() ? current_ : table_->recNo();
            table_->goTo(current_);
            fill(top);
        } else {
            // Moving up, or to a place elsewhere, makes the current record the top row.
            fill(current_);
        }
    }
    syncScrollBar();
    viewport()->update();
    emit currentChanged();
}

void DbfBrowser::leaveRecord() {
    if (!table_ || !edited_) return;
    const uint32_t here = table_->eof() ? 0 : table_->recNo();
    if (here != edited_) table_->goTo(edited_);
    // The result is held until the position is restored and edited_ is cleared, so the message
    // hook runs when the browser is settled again.
    const DbfStatus s = table_->commit();
    table_->unlock();
    if (here != edited_) {
        if (here) {
            table_->goTo(here);
        } else {
            table_->goBottom();
            table_->skip(1);
        }
    }
    edited_ = 0;
    if (!s && messageHook_) messageHook_(s.description());
}

void DbfBrowser::moveBy(int n) {
    if (!table_ || !table_->isOpen()) return;
    const DbfTable::Operation operation(*table_);
    // From EOF the steps count from the last record.
    if (table_->eof()) table_->goBottom();
    table_->skip(n);
    // follow uses only the sign of n, to choose between the bottom and the top row.
    follow(n);
}

void DbfBrowser::goTop() {
    if (!table_ || !table_->isOpen()) return;
    const DbfTable::Operation operation(*table_);
    table_->goTop();
    follow(-1);
}

void DbfBrowser::goBottom() {
    if (!table_ || !table_->isOpen()) return;
    const DbfTable::Operation operation(*table_);
    table_->goBottom();
    // Direction 1 puts the last record in the bottom row, with the records before it above.
    follow(1);
}

std::vector<uint32_t> DbfBrowser::shownRecords() const {
    std::vector<uint32_t> out;
    // Includes the extra row that fill reads past the screen.
    for (const Row& r : rows_) out.push_back(r.recno);
    return out;
}

std::vector<std::string> DbfBrowser::rowTexts(int row) const {
    // Rows count from 0 here; a row outside the cache gives an empty list.
    if (row < 0 || row >= int(rows_.size())) return {};
    return rows_[size_t(row)].cells;
}

void DbfBrowser::setCurrentColumn(int field) {
    // Left in the first column and Right in the last one end here without effect.
    if (!table_ || field < 1 || field > table_->fieldCount()) return;
    // Must come before column_ changes: editCurrentCell writes to column_, so the typed text would
    // otherwise land in the new column.
    closeEditor(true);
    column_ = field;
    // Scroll the column into view.
    int x = markerWidth();
    for (int f = 1; f < field; ++f) x += columnWidth(f);
    QScrollBar* h = horizontalScrollBar();
    if (x < h->value() + markerWidth())
        h->setValue(x - markerWidth());
    else if (x + columnWidth(field) > h->value() + viewport()->width())
        h->setValue(x + columnWidth(field) - viewport()->width());
    viewport()->update();
}

bool DbfBrowser::editCurrentCell(const std::string& text) {
    if (!table_ || readOnly_ || table_->isReadOnly() || !current_ || table_->eof()) return false;
    // The edit hook is asked before the first write to a record and can refuse it; further cells
    // of that record skip it. The table is put back on current_ in case it stands elsewhere.
    if (edited_ != current_) {
        if (editHook_ && !editHook_()) return false;
        if (table_->recNo() != current_) table_->goTo(current_);
    }
    const DbfStatus s = putFieldText(*table_, column_, text);
    if (!s) {
        if (messageHook_) messageHook_(s.description());
        return false;
    }
    // Set only after a write succeeded; the commit waits until leaveRecord.
    edited_ = current_;
    // Only the edited row is read again, which works because the table stands on that record.
    for (Row& r : rows_)
        if (r.recno == current_) r = readRow();
    viewport()->update();
    emit currentChanged();
    return true;
}

// --- scroll bar: the top row's record number in natural order (exact without
// filter), its key's estimated place in an index order

void DbfBrowser::syncScrollBar() {
    QScrollBar* v = verticalScrollBar();
    const uint32_t count = table_ && table_->isOpen() ? table_->recCount() : 0;
    // The bar runs from 0 to the record count less one, limited to what an int holds.
    const int max = int(std::min<uint32_t>(count ? count - 1 : 0, 0x7FFFFFFF));
    const uint32_t top = rows_.empty() ? 0 : rows_.front().recno;
    // In natural order the place is the record number less one. In an index order it is a share of
    // the whole: with 1000 records, max is 999 and a place of 0.25 gives 250.
    estimate_ = top ? std::min<int>(int(top) - 1, max) : 0;
    if (top && table_->indexOrd() && topPlace_ >= 0)
        estimate_ = std::min<int>(int(topPlace_ * (double(max) + 1)), max);
    // At the ends of the table the bar stands at its ends.
    if (rows_.size() <= size_t(visibleRows()) && current_) estimate_ = max;
    if (!rows_.empty() && table_->bof()) estimate_ = 0;
    // Without the block, setValue would come back through scrollContentsBy and be taken for a
    // drag.
    const QSignalBlocker block(v);
    v->setRange(0, max);
    v->setPageStep(visibleRows());
    v->setSingleStep(1);
    v->setValue(estimate_);
    v->setSliderPosition(estimate_);
}

void DbfBrowser::onAction(int action) {
    if (!table_) return;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            moveBy(1);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            moveBy(-1);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            // Actions move by records, not by bar values, so paging stays exact even where the bar
            // only shows an estimate.
            moveBy(visibleRows());
            break;
        case QAbstractSlider::SliderPageStepSub:
            moveBy(-visibleRows());
            break;
        case QAbstractSlider::SliderToMinimum:
            goTop();
            break;
        case QAbstractSlider::SliderToMaximum:
            goBottom();
            break;
        default:
            return;  // a drag goes by the value where it ends
    }
    // Qt has already moved the slider for this action and takes its position as the value
    // afterwards, so it is set back to the place follow worked out.
    verticalScrollBar()->setSliderPosition(estimate_);
}

void DbfBrowser::scrollContentsBy(int dx, int dy) {
    if (dx) viewport()->update();
    // A value equal to estimate_ is one the browser set itself; another value comes from the user
    // and leads to a jump.
    if (dy && verticalScrollBar()->value() != estimate_) jumpTo(verticalScrollBar()->value());
}

void DbfBrowser::jumpTo(int value) {
    if (!table_ || !table_->isOpen()) return;
    const DbfTable::Operation operation(*table_);
    const QScrollBar* v = verticalScrollBar();
    // The ends of the bar go to the real first and last record instead of an estimated place.
    if (value <= v->minimum()) {
        goTop();
    } else if (value >= v->maximum()) {
        goBottom();
    } else {
        // The half aims at the middle of a step: value 250 of a bar up to 999 gives 250.5 / 1000 =
        // 0.2505.
        table_->goToPosition((value + 0.5) / (double(v->maximum()) + 1));
        if (!table_->eof()) current_ = table_->recNo();
        // With no rows cached, follow cannot keep the old top row and starts the screen at the
        // record found.
        rows_.clear();
        follow(-1);
    }
}

// --- painting and input -----------------------------------------------------

void DbfBrowser::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.fillRect(viewport()->rect(), pal.base());
    if (!table_ || !table_->isOpen()) return;
    const int rh = rowHeight();
    // Scrolling to the right shifts the columns to the left by the same number of pixels.
    const int x0 = -horizontalScrollBar()->value();
    // Heading: the field names.
    p.fillRect(QRect(0, 0, viewport()->width(), rh), pal.button());
    int x = x0 + markerWidth();
    for (int f = 1; f <= table_->fieldCount(); ++f) {
        const QRect cell(x, 0, columnWidth(f), rh);
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   toQString(table_->fields()[size_t(f) - 1].name));
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(cell.topRight(), cell.bottomRight());
        x += columnWidth(f);
    }
    p.drawLine(0, rh - 1, viewport()->width(), rh - 1);
    // One more than the whole rows, so the strip left at the bottom shows part of a row.
    const int n = std::min<int>(visibleRows() + 1, int(rows_.size()));
    for (int i = 0; i < n; ++i) {
        const Row& r = rows_[size_t(i)];
        // The heading takes the first line, so row 0 starts one row height down.
        const int y = rh * (i + 1);
        const bool cur = r.recno == current_;
        if (cur) p.fillRect(QRect(0, y, viewport()->width(), rh), pal.highlight());
        // The highlight colour goes before the pale colour of a deleted record; the star still
        // marks it.
        p.setPen(cur         ? pal.color(QPalette::HighlightedText)
                 : r.deleted ? pal.color(QPalette::PlaceholderText)
                             : pal.color(QPalette::Text));
        if (r.deleted)
            p.drawText(QRect(0, y, markerWidth(), rh), Qt::AlignCenter, QStringLiteral("*"));
        x = x0 + markerWidth();
        for (int f = 1; f <= int(r.cells.size()); ++f) {
            const QRect cell(x, y, columnWidth(f), rh);
            const char type = table_->fields()[size_t(f) - 1].type;
            const Qt::Alignment align =
                (type == 'N' || type == 'F') ? Qt::AlignRight : Qt::AlignLeft;
            p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | align,
                       toQString(r.cells[size_t(f) - 1]));
            if (cur && f == column_) {
                QPen focus(pal.color(QPalette::HighlightedText));
                focus.setStyle(Qt::DotLine);
                // The pen is put back because the cells to the right draw their text with it.
                const QPen keep = p.pen();
                p.setPen(focus);
                p.drawRect(cell.adjusted(1, 1, -2, -2));
                p.setPen(keep);
            }
            x += columnWidth(f);
        }
    }
}

void DbfBrowser::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Down:
            moveBy(1);
            break;
        case Qt::Key_Up:
            moveBy(-1);
            break;
        case Qt::Key_Home:
            // With Ctrl, Home and End go to the first and last record; without it, to the first
            // and last column.
            if (ctrl) {
                goTop();
            } else {
                setCurrentColumn(1);
            }
            break;
        case Qt::Key_End:
            if (ctrl) {
                goBottom();
            } else if (table_) {
                setCurrentColumn(table_->fieldCount());
            }
            break;
        case Qt::Key_Left:
            setCurrentColumn(column_ - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Tab:
            setCurrentColumn(column_ + 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            openEditor();
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->ignore();  // the window's key table runs these
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
}

void DbfBrowser::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (!table_) return;
    // With rows 20 pixels high, y 45 gives 45 / 20 - 1 = 1, the second row; a click on the heading
    // gives -1 and is ignored below.
    const int row = event->position().toPoint().y() / rowHeight() - 1;
    if (row < 0 || row >= std::min<int>(visibleRows(), int(rows_.size()))) return;
    int x = markerWidth() - horizontalScrollBar()->value();
    for (int f = 1; f <= table_->fieldCount(); ++f) {
        // A click right of the last column matches no field: the column stays, but the row is
        // still picked.
        if (event->position().x() >= x && event->position().x() < x + columnWidth(f)) {
            column_ = f;
            break;
        }
        x += columnWidth(f);
    }
    if (rows_[size_t(row)].recno != current_) {
        table_->goTo(rows_[size_t(row)].recno);
        follow(0);
    }
    viewport()->update();
}

void DbfBrowser::mouseDoubleClickEvent(QMouseEvent* event) {
    // Picks the cell under the mouse first, since the editor opens on the current cell.
    mousePressEvent(event);
    openEditor();
}

void DbfBrowser::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutColumns();
    if (table_) {
        // Grown: more rows to read; shrunk below the current row: it moves to the bottom.
        const int n = visibleRows();
        const auto at = std::find_if(rows_.begin(), rows_.end(),
                                     [&](const Row& r) { return r.recno == current_; });
        // The cache must hold one row more than fits; a table that ends on screen is simply read
        // again.
        if (size_t(n) + 1 > rows_.size())
            follow(0);
        else if (current_ && at != rows_.end() && at - rows_.begin() >= n)
            follow(1);
    }
    syncScrollBar();
}

void DbfBrowser::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Column widths are measured in the font's letters and are wrong once it changes.
    if (event->type() == QEvent::FontChange) layoutColumns();
}

void DbfBrowser::openEditor() {
    if (!table_ || readOnly_ || table_->isReadOnly() || !current_) return;
    if (table_->fields()[size_t(column_) - 1].type == 'M') return;  // the form view edits memos
    int row = -1;
    for (int i = 0; i < std::min<int>(visibleRows(), int(rows_.size())); ++i)
        if (rows_[size_t(i)].recno == current_) row = i;
    // The current row is not fully on screen, so there is no cell to lay the editor over.
    if (row < 0) return;
    int x = markerWidth() - horizontalScrollBar()->value();
    for (int f = 1; f < column_; ++f) x += columnWidth(f);
    // A child of the viewport, so the editor uses the same coordinates as paintEvent, including
    // the line for the heading.
    editor_ = new QLineEdit(viewport());
    editor_->setFrame(false);
    editor_->setGeometry(x, rowHeight() * (row + 1), columnWidth(column_), rowHeight());
    editor_->setText(toQString(fieldText(*table_, column_)));
    editor_->selectAll();
    // Return is the key that stores the text; the same happens when setCurrentColumn picks a
    // column.
    connect(editor_, &QLineEdit::returnPressed, this, [this] { closeEditor(true); });
    editor_->show();
    editor_->setFocus();
}

void DbfBrowser::closeEditor(bool accept) {
    if (!editor_) return;
    QPointer<QLineEdit> e = editor_;
    // Cleared before the write, because editCurrentCell emits currentChanged and runs hooks; a
    // call that comes back here then returns at once.
    editor_ = nullptr;
    const std::string text = fromQString(e->text());
    // Deleted later because this can run inside the editor's own returnPressed signal.
    e->deleteLater();
    // Unchanged text is not written, so the edit hook is not asked and the record does not count
    // as edited.
    if (accept && text != fieldText(*table_, column_)) editCurrentCell(text);
    setFocus();
}

}  // namespace zorv
