/*
 * Joins Qt's date editor to the control interface, converting between `QDate` and `Date` and
 * translating display formats. The display format affects only what the widget draws; `TextValue`
 * formats the chosen date separately through `DToC`.
 */
#include "platform/gui/date_time_picker.h"

#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

DateTimePicker::DateTimePicker(QWidget* parent) : QDateEdit(parent), Control(this) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

std::string DateTimePicker::TextValue() const {
    return DToC(SelectedDate());
}

Date DateTimePicker::SelectedDate() const {
    const QDate d = date();
    return Date::fromYmd(d.year(), d.month(), d.day());
}

void DateTimePicker::SelectedDate(const Date& d) {
    // The editor has no empty state here, so the date already shown stays.
    if (d.isNull()) return;
    setDate(QDate(d.year(), d.month(), d.day()));
}

void DateTimePicker::Format(std::string_view format) {
    setDisplayFormat(qtDateFormat(format));
}

void DateTimePicker::applyStyle() {
    Control::applyStyle();
    setFrame(hasBorder());
}

QString qtDateFormat(std::string_view format) {
    QString out;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != 'y') {
            out += QChar::fromLatin1(format[i++]);
            continue;
        }
        size_t n = 0;
        while (i + n < format.size() && format[i + n] == 'y') ++n;
        // Qt has no three-letter year and would read "yyy" as a short year plus a letter. So "dd
        // MMM yyy" becomes "dd MMM yyyy", while "y" becomes "yy".
        out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        i += n;
    }
    return out;
}

}  // namespace zorv
