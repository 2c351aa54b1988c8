/*
 * Switches a list view between whole-row and single-item selection, reading the former mode before
 * the change so that it can be returned.
 */
#include "lib/zip/kiv_list_view.h"

#include "platform/gui/list_view.h"

namespace zorv {

uint16_t KivLWSelectEntireRow(ListView& listView, bool on) {
    const uint16_t former =
        listView.selectionBehavior() == QAbstractItemView::SelectRows ? 0x20 : 0;
    listView.setSelectionBehavior(on ? QAbstractItemView::SelectRows
                                     : QAbstractItemView::SelectItems);
    return former;
}

}  // namespace zorv
