#pragma once
// A list view in report form: rows of texts under column headings.

#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/gui/control.h"
#include "platform/runtime/value.h"

namespace zorv {

/// One row of a list view: a text per column and a value.
struct ListViewItem {
    std::vector<std::string> texts;
    Value value;
};

class ListView : public QTreeWidget, public Control {
public:
    explicit ListView(QWidget* parent = nullptr);

    /// The first text of the selected row ("" when none).
    std::string TextValue() const override;
    /// Adds a column with a heading and a width in pixels.
    void AddColumn(std::string_view heading, int width);
    /// Adds a row at the end; returns whether it was added.
    virtual bool AddItem(const ListViewItem& item);
    /// The number of rows.
    int ItemCount() const { return topLevelItemCount(); }
    /// The index (from 1) of the selected row, 0 when none is selected.
    int GetSelectedItem() const;
    /// Selects the row with this index (from 1); 0 clears the selection.
    void SelectItem(int index);
    /// The row with this index (from 1); an empty row when there is none.
    ListViewItem GetItem(int index) const;

    /// The index (from 1) of the selected row, 0 when none is selected.
    int GetListViewItem() const;

protected:
    void applyStyle() override;
};

}  // namespace zorv
