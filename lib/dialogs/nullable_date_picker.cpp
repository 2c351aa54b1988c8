/*
 * Gives a date edit an empty state, which the edit itself cannot hold. There are two sets of
 * limits: the remembered ones (dMinValue, dMaxValue) and those applied to the edit (limitMin_,
 * limitMax_). While the picker is empty the edit gets a very wide range, and the remembered limits
 * wait to be put back. Date changes made in code go through showDate, showNone and setLimits,
 * which raise quiet_ so that they do not pass for a user's choice. A real user change runs
 * userChanged, and ControlNotify replaces it with today when lIsNullDate is still set.
 */
#include "lib/dialogs/nullable_date_picker.h"

#include <QKeyEvent>

#include "platform/gui/control_factory.h"
#include "platform/gui/gui_window.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

const ControlClassRegistration registration("Z_DateTimePicker",
                                            [](QWidget* parent) -> Control* { return new Z_DateTimePicker(parent); });

// Dates before the year 100 are raised to kFirstEditDate, so 1-1-1 becomes 1-1-100; the null date
// becomes an invalid QDate.
QDate toQDate(Date d) {
    if (d.isNull()) return {};
    const QDate q(d.year(), d.month(), d.day());
    return q < kFirstEditDate ? kFirstEditDate : q;
}

// The Windows key code of a key, 0 when the added handling has no use for it.
uintptr_t keyCode(const QKeyEvent& e) {
    const int k = e.key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uintptr_t>(k);  // '0'..'9' are 48..57
    switch (k) {
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        // Other keys must not pass through raw: Qt's code for "." is 46, the same number as
        // VK_DELETE.
        default: return 0;
    }
}

}  // namespace

bool isDayKey(uintptr_t wParam) {
    // The bars make whole entries match: "|9|" is not in the list, while a bare "9" would be found
    // inside "49".
    return Contains("|49|50|51|52|53|54|55|56|57|58|", "|" + std::to_string(wParam) + "|");
}

Z_DateTimePicker::Z_DateTimePicker(QWidget* parent) : DateTimePicker(parent) {
    // dateChanged fires for changes made in code too; quiet_ keeps those from reaching the owner.
    connect(this, &QDateTimeEdit::dateChanged, this, [this] {
        if (!quiet_) userChanged();
    });
    lIsNullDate = false;
    DateRange({Date::fromYmd(1800, 1, 1), Date::fromYmd(3000, 1, 1)});
}

void Z_DateTimePicker::showDate(Date d) {
    quiet_ = true;
    hasDate_ = true;
    setSpecialValueText(QString());
    setDate(toQDate(d));
    quiet_ = false;
}

void Z_DateTimePicker::showNone() {
    quiet_ = true;
    hasDate_ = false;
    // The edit shows its special text (a blank) at its first date.
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    quiet_ = false;
}

void Z_DateTimePicker::setLimits(Date start, Date end, bool minSet, bool maxSet) {
    quiet_ = true;
    minSet_ = minSet;
    maxSet_ = maxSet;
    // The limits are kept as given, before toQDate raises early ones, so DateRange() can return
    // them unchanged.
    limitMin_ = minSet ? start : Date();
    limitMax_ = maxSet ? end : Date();
    setDateRange(minSet ? toQDate(start) : kFirstEditDate, maxSet ? toQDate(end) : kLastEditDate);
    // The blank shows only at the minimum date, so an empty picker has to follow a minimum that
    // moves.
    if (!hasDate_) setDate(minimumDate());
    quiet_ = false;
}

void Z_DateTimePicker::userChanged() {
    hasDate_ = true;
    setSpecialValueText(QString());
    // The qualified name is needed: the member ControlNotify hides the free function of that name.
    if (GuiWindow* w = owner())
        zorv::ControlNotify(*w, *this, DTN_DATETIMECHANGE);
    else
        ControlNotify(DateTimeSelectionEvent(*this, DTN_DATETIMECHANGE));
}

Date Z_DateTimePicker::SelectedDate() const {
    return hasDate_ ? DateTimePicker::SelectedDate() : Date();
}

Date Z_DateTimePicker::SelectedDate(Date d) {
    if (d.isNull()) {
        // DateRange overwrites the remembered limits with the wide range, so they are saved first
        // and restored for the next real date.
        const Date keepMin = dMinValue;
        const Date keepMax = dMaxValue;
        DateRange({Date::fromYmd(1, 1, 1), Date::fromYmd(2999, 12, 31)});
        dMinValue = keepMin;
        dMaxValue = keepMax;
        showDate(Date::fromYmd(1, 1, 1));
        showNone();
        lIsNullDate = true;
    } else {
        // Puts the remembered limits back before the date is shown, because the edit may still
        // have the wide range of the empty state.
        DateRange({dMinValue, dMaxValue});
        showDate(d);
        lIsNullDate = false;
    }
    return d;
}

// Not a plain getter: it overwrites the remembered limits with the applied ones, and a side that
// is not set becomes the null date.
zorv::DateRange Z_DateTimePicker::DateRange() {
    dMinValue = minSet_ ? limitMin_ : Date();
    dMaxValue = maxSet_ ? limitMax_ : Date();
    return {dMinValue, dMaxValue};
}

zorv::DateRange Z_DateTimePicker::DateRange(const zorv::DateRange& r) {
    const bool hasStart = !r.Start.isNull();
    const bool hasEnd = !r.End.isNull();
    if (hasStart) dMinValue = r.Start;
    if (hasEnd) dMaxValue = r.End;
    // With one side empty, the remembered value of that side stays; only two empty sides clear
    // both.
    if (!hasStart && !hasEnd) dMinValue = dMaxValue = Date();
    setLimits(r.Start, r.End, hasStart, hasEnd);
    return {dMinValue, dMaxValue};
}

Date Z_DateTimePicker::SetMinValue(Date d) {
    dMinValue = d;
    DateRange({dMinValue, dMaxValue});
    return d;
}

Date Z_DateTimePicker::SetMaxValue(Date d) {
    dMaxValue = d;
    DateRange({dMinValue, dMaxValue});
    return d;
}

void Z_DateTimePicker::ChkMinMax() {
    const Date d = SelectedDate();
    if (!dMaxValue.isNull() && dMaxValue < d)
        SelectedDate(dMaxValue);
    else if (!dMinValue.isNull() && d < dMinValue)
        SelectedDate(dMinValue);
}

int Z_DateTimePicker::ControlNotify(const DateTimeSelectionEvent& event) {
    if (event.NotifyCode() != DTN_DATETIMECHANGE) return 0;
    // The flag still tells that the change began from the empty state, where the edit stood at its
    // first date, so the value it moved to is replaced by today.
    if (lIsNullDate) {
        SelectedDate(Today());
        ChkMinMax();
    }
    if (GuiWindow* w = owner())
        if (auto* o = dynamic_cast<DateTimeSelectionOwner*>(w)) o->DateTimeSelectionChanged(event);
    if (SelectedDate().isNull()) SelectedDate(Date());
    return 0;
}

bool Z_DateTimePicker::Dispatch(uint32_t message, uintptr_t wParam) {
    if (wParam == 0 || message != WM_KEYDOWN) return false;
    if (wParam == VK_DELETE) {
        SelectedDate(Date());
        if (GuiWindow* w = owner())
            if (auto* o = dynamic_cast<DateTimeNullDateOwner*>(w)) o->DateTimeSelectionNullDate(NameSym());
        return true;
    }
    // Only the whole codes 49 to 58 count: Backspace (8) and Tab (9) are no day keys.
    if (lIsNullDate && isDayKey(wParam)) {
        const Date today = Today();
        // Code 53 gives day 5 of the current month.
        SelectedDate(Date::fromYmd(today.year(), today.month(), static_cast<int>(wParam) - 48));
        lIsNullDate = false;
        return true;
    }
    return false;
}

void Z_DateTimePicker::keyPressEvent(QKeyEvent* event) {
    const uintptr_t code = keyCode(*event);
    // Backspace and Tab get a code, but Dispatch declines them, so they still reach the edit.
    if (code != 0 && Dispatch(WM_KEYDOWN, code)) {
        event->accept();
        return;
    }
    DateTimePicker::keyPressEvent(event);
}

// The blank shown for the empty state is trimmed away, so an empty picker reads as "".
std::string Z_DateTimePicker::TextValue() const {
    return AllTrim(fromQString(text()));
}

void Z_DateTimePicker::SetText(std::string_view t) {
    if ((GetStyle() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
        setTime(QTime::fromString(toQString(AllTrim(t)), QStringLiteral("hh:mm:ss")));
        return;
    }
    // When CToD gives the null date, this puts the picker in the empty state.
    SelectedDate(CToD(t));
}

}  // namespace zorv
