#pragma once
// The main window as the tests drive it: clicks on its controls and reads of
// its lists, fields and export files.

#include <QTest>
#include <string>
#include <vector>

#include "lib/viewer/frm_grovik.h"
#include "platform/gui/check_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_box.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"

namespace zorv::test {

/// Clicks a push button or check box of the window.
inline void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

/// Clicks the item at `row` (from 0) of a list box, as a user does.
inline void clickItem(ListBox* list, int row) {
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

/// The texts of a list box's items.
inline std::vector<std::string> items(const ListBox* list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list->ItemCount(); ++i) out.push_back(list->GetItem(i));
    return out;
}

}  // namespace zorv::test
