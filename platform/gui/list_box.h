#pragma once
// A list box; a selection change made by the user calls the owner window's
// `ListBoxSelect`.

#include <QListWidget>

#include "platform/gui/control.h"
#include "platform/runtime/value.h"

namespace zorv {

class ListBox : public QListWidget, public Control {
public:
    explicit ListBox(QWidget* parent = nullptr);

    /// The text of the current item ("" when there is none).
    std::string TextValue() const override;
    /// Makes the first item with this text (case ignored) the current one.
    void TextValue(std::string_view text) override;

    /// Adds an item at position `position` (from 1; 0 = at the end, or in sort
    /// order in a sorted box) with a value; returns the position it got.
    virtual int AddItem(std::string_view text, int position = 0, const Value& value = {});
    /// The number of items.
    int ItemCount() const { return count(); }
    /// The text of the item at `position` (from 1), "" when there is none.
    std::string GetItem(int position) const;
    /// The value of the item at `position` (from 1).
    Value GetItemValue(int position) const;
    /// The position (from 1) of the current item, 0 when there is none.
    int CurrentItemNo() const;
    /// The positions (from 1) of the selected items, in order.
    std::vector<int> SelectedItems() const;
    /// Removes every item.
    void ClearAll() { clear(); }

protected:
    void applyStyle() override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    template <class F>
    void byUser(F&& f);

    int userInput_ = 0;
    bool changed_ = false;
};

}  // namespace zorv
