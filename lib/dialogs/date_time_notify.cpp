/*
 * Routes date-time picker notifications and holds helpers that read and bound a picker.
 * ControlNotify first offers a picker code to a control that implements DateTimeNotifyTarget;
 * otherwise windowNotify tells a window that implements DateTimeSelectionOwner about a date
 * change. Both roles are found by dynamic_cast, so objects without them are passed over.
 */
#include "lib/dialogs/date_time_notify.h"

#include "lib/dialogs/nullable_date_picker.h"
#include "platform/gui/date_time_picker.h"
#include "platform/gui/gui_window.h"

namespace zorv {
namespace {

// What the window does with a notification nobody else handles.
int windowNotify(GuiWindow& window, const DateTimeSelectionEvent& event) {
    if (event.NotifyCode() == DTN_DATETIMECHANGE && dynamic_cast<DateTimePicker*>(&event.control()))
        if (auto* owner = dynamic_cast<DateTimeSelectionOwner*>(&window)) owner->DateTimeSelectionChanged(event);
    return 0;
}

QDate qdate(Date d, QDate fallback) {
    if (d.isNull()) return fallback;
    const QDate q(d.year(), d.month(), d.day());
    // The edit does not go below the year 100.
    return q < kFirstEditDate ? kFirstEditDate : q;
}

}  // namespace

int ControlNotify(GuiWindow& window, Control& control, uint32_t code) {
    const DateTimeSelectionEvent event(control, code);
    // The codes are negative numbers stored unsigned, so -759 to -753 still runs upward and one
    // range test covers them.
    if (code >= DTN_DATETIMECHANGE && code <= DTN_CLOSEUP)
        if (auto* target = dynamic_cast<DateTimeNotifyTarget*>(&control)) return target->ControlNotify(event);
    return windowNotify(window, event);
}

Value DateTimePickerValue(const DateTimePicker& picker) {
    // The mask 0x9 includes DTS_UPDOWN (0x1), so a plain non-zero test would take a date picker
    // with only that bit for a time picker.
    if ((picker.GetStyle() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
        return Value(picker.time().toString(QStringLiteral("hh:mm:ss")).toStdString());
    if (auto* z = dynamic_cast<const Z_DateTimePicker*>(&picker)) return Value(z->SelectedDate());
    return Value(picker.SelectedDate());
}

void setPickerRange(DateTimePicker& picker, Date start, Date end) {
    picker.setDateRange(qdate(start, kFirstEditDate), qdate(end, kLastEditDate));
}

}  // namespace zorv
