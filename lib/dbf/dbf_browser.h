#pragma once
// The grid of a data window over a table: one column per field, one row per
// record.  It keeps only the rows on screen, read by moving the table from a
// record it knows; it never counts the records that show.  The table's
// position is the current record, highlighted; the grid puts it back after
// every read.

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/dbf_table.h"

class QLineEdit;

namespace zorv {

class DbfBrowser : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DbfBrowser(QWidget* parent = nullptr);
    ~DbfBrowser() override;

    /// Shows this table (not owned; null shows nothing) from its current record.
    void Use(DbfTable* table);
    DbfTable* table() const { return table_; }
    /// Asked before the first change of a record; false refuses the change.
    void setEditHook(std::function<bool()> hook) { editHook_ = std::move(hook); }
    /// Tells the user why a change was refused.
    void setMessageHook(std::function<void(const std::string&)> hook) {
        messageHook_ = std::move(hook);
    }
    /// No changes through the grid.
    void setReadOnly(bool on) { readOnly_ = on; }
    bool isReadOnly() const { return readOnly_; }

    /// Re-reads the rows on screen, the current record kept in view.
    void Refresh() { follow(0); }
    /// The table has moved: shows its record, at the bottom when it moved
    /// forward out of view (direction > 0), else at the top.
    void follow(int direction);
    /// Moves the current record n rows on (back when negative), to the top or the bottom.
    void moveBy(int n);
    void goTop();
    void goBottom();
    /// Writes a pending change of the current record and releases its lock.
    void leaveRecord();
    /// The current record was changed elsewhere (the form): written when left.
    void markEdited(uint32_t recno) { edited_ = recno; }

    /// Whole rows the viewport holds.
    int visibleRows() const;
    /// Record numbers of the rows read, from the top (the rows on screen and one more).
    std::vector<uint32_t> shownRecords() const;
    /// The texts of a row read (empty when out of range).
    std::vector<std::string> rowTexts(int row) const;
    int currentColumn() const { return column_; }
    void setCurrentColumn(int field);
    /// Changes the current cell as a typed text; false (after the message)
    /// when refused.
    bool editCurrentCell(const std::string& text);
    /// Width in pixels of a column (field from 1).
    int columnWidth(int field) const;

signals:
    /// The current record or its contents changed.
    void currentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        uint32_t recno = 0;
        bool deleted = false;
        std::vector<std::string> cells;
    };
    void layoutColumns();
    void fill(uint32_t top);
    Row readRow() const;
    bool visibleNow() const;
    void syncScrollBar();
    void jumpTo(int value);
    void onAction(int action);
    int rowHeight() const;
    int headerHeight() const { return rowHeight(); }
    int markerWidth() const;
    void openEditor();
    void closeEditor(bool accept);

    DbfTable* table_ = nullptr;
    std::vector<Row> rows_;
    std::vector<int> widths_;
    uint32_t current_ = 0;
    uint32_t edited_ = 0;  // record changed and not yet written
    int column_ = 1;
    int estimate_ = -1;
    double topPlace_ = -1;  // the top row's place in the active order
    bool readOnly_ = false;
    std::function<bool()> editHook_;
    std::function<void(const std::string&)> messageHook_;
    QPointer<QLineEdit> editor_;
};

}  // namespace zorv
