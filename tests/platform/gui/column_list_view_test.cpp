// Keyed list-view columns with several rows selected.

#include "platform/gui/column_list_view.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(ColumnListView, ColumnsByKeyCellsAndSelection) {
    QWidget parent;
    ColumnListView list(&parent);
    using A = ColumnListView::Alignment;
    // Columns are numbered from 0 in the order they are added, while rows are numbered from 1.
    ASSERT_TRUE(list.AddColumn("NAME", "File Name", 0, A::Left));
    ASSERT_TRUE(list.AddColumn("Size", "Size", 7, A::Right));
    ASSERT_TRUE(list.AddColumn("ATTRIB", "Attributes", 1, A::Left));
    EXPECT_FALSE(list.AddColumn("size", "Again", 3));  // keys ignore case
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.ColumnIndex("name"), 0);
    EXPECT_EQ(list.ColumnIndex("PATH"), -1);
    EXPECT_EQ(list.ColumnAlignment(1), A::Right);
    const QFontMetrics fm(list.font());
    // Widths in digits; a caption always fits.
    EXPECT_GE(list.columnWidth(1), 7 * fm.horizontalAdvance(QLatin1Char('0')));
    // Column 0 was given a width of 0, yet must come out wider than the one of seven digits.
    EXPECT_GT(list.columnWidth(0), list.columnWidth(1));
    // One digit was asked for, so here the caption decides the width.
    EXPECT_GT(list.columnWidth(2), fm.horizontalAdvance(QStringLiteral("Attributes")));

    // The cells name their column by key: "SIZE" finds the column added as "Size", and the cell
    // for NOCOLUMN is dropped without spoiling its row.
    std::vector<std::vector<ListViewCell>> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({{"NAME", "f" + std::to_string(i), Value("dir\\f" + std::to_string(i))},
                        {"SIZE", std::to_string(i * 10), Value(i * 10)},
                        {"NOCOLUMN", "x", Value("ignored")}});
    list.AddRows(rows);
    list.AddRow({{"ATTRIB", "R", Value("R")}});
    ASSERT_EQ(list.ItemCount(), 6);
    // Row 3 was made with i = 2, hence f2 and the value 20.
    EXPECT_EQ(list.CellText(3, "NAME"), "f2");
    EXPECT_EQ(list.CellValue(3, "NAME").asString(), "dir\\f2");
    EXPECT_EQ(list.CellValue(3, "size").asInteger(), 20);
    // Row 6 got an ATTRIB cell only; its other cells read as empty text and NIL.
    EXPECT_EQ(list.CellText(6, "NAME"), "");
    EXPECT_TRUE(list.CellValue(6, "NAME").isNil());
    EXPECT_EQ(list.CellText(7, "NAME"), "");  // no such row
    // Qt counts items from 0, so this is row 1.
    EXPECT_EQ(list.topLevelItem(0)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);

    // Several rows at once, walked in list order.
    EXPECT_TRUE(list.Selected(2, true));
    EXPECT_TRUE(list.Selected(5, true));
    EXPECT_TRUE(list.Selected(6, true));
    EXPECT_FALSE(list.Selected(9, true));
    EXPECT_EQ(list.SelectedCount(), 3);
    std::vector<int> walked;
    // NextSelected looks after the given row and returns 0 at the end, so 0 both starts and stops
    // the walk.
    for (int i = list.NextSelected(0); i > 0; i = list.NextSelected(i)) walked.push_back(i);
    EXPECT_EQ(walked, (std::vector<int>{2, 5, 6}));
    list.Selected(5, false);
    EXPECT_FALSE(list.Selected(5));
    EXPECT_EQ(list.NextSelected(2), 6);
    list.DeleteAll();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.NextSelected(0), 0);
    EXPECT_EQ(list.columnCount(), 3);  // the columns stay
}

}  // namespace
}  // namespace zorv
