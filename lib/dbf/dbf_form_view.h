#pragma once
// The form view of a data window over a table: a label and an edit per
// field of the current record, memo fields as multi-line edits.

#include <QScrollArea>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/dbf_table.h"

class QWidget;

namespace zorv {

class DbfFormView : public QScrollArea {
    Q_OBJECT
public:
    explicit DbfFormView(QWidget* parent = nullptr);

    /// Shows this table's fields (not owned; null shows nothing).
    void Use(DbfTable* table);
    /// Asked before the first change of a record; false refuses the change.
    void setEditHook(std::function<bool()> hook) { editHook_ = std::move(hook); }
    /// Tells the user why a change was refused.
    void setMessageHook(std::function<void(const std::string&)> hook) {
        messageHook_ = std::move(hook);
    }
    void setReadOnly(bool on);
    /// Shows the current record's values.
    void load();
    /// Writes what was typed into the current record: each changed field
    /// through the table; a refused value is told and shown again as held.
    void commit();
    /// The edit of a field (from 1): a QLineEdit or, for a memo, a QPlainTextEdit.
    QWidget* editor(int field) const;
    /// Whether this record has a change not yet written.
    bool edited() const { return edited_ != 0; }
    uint32_t editedRecord() const { return edited_; }
    void forgetEdit() { edited_ = 0; }

signals:
    void changed();

private:
    bool put(int field, const std::string& text);
    std::string shown(int field) const;

    DbfTable* table_ = nullptr;
    std::vector<QWidget*> editors_;
    std::vector<std::string> loaded_;
    uint32_t edited_ = 0;
    bool readOnly_ = false;
    std::function<bool()> editHook_;
    std::function<void(const std::string&)> messageHook_;
};

}  // namespace zorv
