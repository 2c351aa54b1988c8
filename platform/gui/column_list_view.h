#pragma once
// A list view in report form whose columns are keyed by symbol: each column
// has a caption, a width in characters of the list's font (digits; never
// narrower than its caption) and an alignment;
// each row has a text and a value per column.  Several rows can be selected,
// and a right click shows the list's context menu.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/list_view.h"

namespace zorv {

class Menu;

/// One cell of a row.
struct ListViewCell {
    std::string key;  ///< the column's key
    std::string text;
    Value value;
};

class ColumnListView : public ListView {
public:
    enum class Alignment { Left, Right, Center };
    /// The width of a column added without one, in characters.
    static constexpr int kDefaultWidth = 20;

    explicit ColumnListView(QWidget* parent = nullptr);

    /// Adds a column; a width of 0 or less gives `kDefaultWidth`; FALSE when the key is taken.
    bool AddColumn(std::string_view key, std::string_view caption, int widthInChars,
                   Alignment alignment = Alignment::Left);
    /// The position (from 0) of the column with this key (case ignored), -1 when none.
    int ColumnIndex(std::string_view key) const;
    /// The key of a column (from 0).
    std::string ColumnKey(int index) const;
    /// The alignment of a column (from 0).
    Alignment ColumnAlignment(int index) const;

    /// Adds a row at the end; cells of unknown columns are passed over.
    bool AddRow(const std::vector<ListViewCell>& cells);
    /// Adds many rows with the list's updates suspended.
    void AddRows(const std::vector<std::vector<ListViewCell>>& rows);
    /// Deletes every row.
    void DeleteAll();

    /// The text of a cell of row `index` (from 1); "" when there is none.
    std::string CellText(int index, std::string_view key) const;
    /// The value of a cell of row `index` (from 1); nil when there is none.
    Value CellValue(int index, std::string_view key) const;

    /// Whether row `index` (from 1) is selected.
    bool Selected(int index) const;
    /// Selects or deselects row `index` (from 1); FALSE when there is none.
    bool Selected(int index, bool on);
    /// The number of selected rows.
    int SelectedCount() const;
    /// The first selected row after row `after` (from 1; 0 = from the start), 0 when none.
    int NextSelected(int after) const;

    /// The menu a right click shows, and what runs with the chosen command id.
    void ContextMenu(std::shared_ptr<Menu> menu, std::function<void(uint32_t)> onCommand);
    std::shared_ptr<Menu> ContextMenu() const { return menu_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* makeRow(const std::vector<ListViewCell>& cells) const;

    std::vector<std::string> keys_;
    std::vector<Alignment> alignments_;
    std::shared_ptr<Menu> menu_;
    std::function<void(uint32_t)> onCommand_;
};

}  // namespace zorv
