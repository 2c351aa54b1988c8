/*
 * Joins a Qt combo box to the control layer: the user's choices go to the owner window, and each
 * item carries a Value beside its text. Positions count from 1 for callers and from 0 in Qt.
 */
#include "platform/gui/combo_box.h"

#include <QLineEdit>

#include "platform/gui/gui_window.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

struct ComboValue {
    Value value;
};

}  // namespace
}  // namespace zorv

Q_DECLARE_METATYPE(zorv::ComboValue)

namespace zorv {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), Control(this) {
    // Qt emits activated only for the user's choice, so setting the text from code does not
    // dispatch a selection.
    connect(this, &QComboBox::activated, this, [this] {
        if (GuiWindow* w = owner()) w->dispatchSelect(*this);
    });
}

std::string ComboBox::TextValue() const {
    return fromQString(currentText());
}

void ComboBox::TextValue(std::string_view t) {
    // The match covers the whole text and ignores case. Text that is not in the list changes
    // nothing unless the box is editable.
    const int i = findText(pathToQString(t), Qt::MatchFixedString);
    if (i >= 0)
        setCurrentIndex(i);
    else if (isEditable())
        setEditText(pathToQString(t));
}

int ComboBox::AddItem(std::string_view text, int position, const Value& value) {
    const QString t = pathToQString(text);
    int at = (position <= 0 || position > count()) ? count() : position - 1;
    if (GetStyle() & CBS_SORT) {
        // Sorting overrides the requested position. The scan also passes equal texts: with "Ant"
        // and "Bee" present, "bee" goes in at index 2 and 3 is returned.
        at = 0;
        while (at < count() && itemText(at).compare(t, Qt::CaseInsensitive) <= 0) ++at;
    }
    insertItem(at, t, QVariant::fromValue(ComboValue{value}));
    return at + 1;
}

Value ComboBox::GetItemValue(int position) const {
    if (position < 1 || position > count()) return {};
    return itemData(position - 1).value<ComboValue>().value;
}

void ComboBox::applyStyle() {
    Control::applyStyle();
    const uint32_t type = GetStyle() & CBS_TYPEMASK;
    setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
    // The template's height includes the drop-down list; the box itself is one line high.
    if (height() > sizeHint().height()) resize(width(), sizeHint().height());
}

}  // namespace zorv
