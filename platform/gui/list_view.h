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

/// A window that handles double-clicks on its list views.
class ListViewDoubleClickOwner {
public:
    virtual ~ListViewDoubleClickOwner() = default;
    /// A row of the list view was double-clicked (after the list's own handling).
    virtual void ListViewMouseButtonDoubleClick(const ControlEvent& event) = 0;
};

class ListView : public QTreeWidget, public Control {
public:
    explicit ListView(QWidget* parent = nullptr);

    /// The first text of the selected row ("" when none).
    std::string TextValue() const override;
    /// Adds a column with a heading and a width in pixels; a right-aligned
    /// column shows its heading and texts against the right edge.
    void AddColumn(std::string_view heading, int width, bool rightAligned = false);
    /// Whether the column (from 1) is right-aligned.
    bool IsRightAligned(int column) const;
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

private:
    std::vector<bool> rightAligned_;
};

}  // namespace zorv
