#pragma once
// A date picker that can hold the empty date: Delete empties it, the keys 1
// to 9 pick a day of the current month while it is empty, and a date chosen
// after the empty state is kept inside the remembered limits.

#include <QDate>
#include <string>
#include <string_view>

#include "lib/dialogs/date_time_notify.h"
#include "platform/gui/date_time_picker.h"
#include "platform/gui/virtual_keys.h"

namespace zorv {

/// The first and the last date the edit can show.
inline const QDate kFirstEditDate{100, 1, 1};
inline const QDate kLastEditDate{9999, 12, 31};

/// A period of two dates; an empty date leaves that side open.
struct DateRange {
    Date Start;
    Date End;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};

inline constexpr uint32_t WM_KEYDOWN = 0x100;

class Z_DateTimePicker : public DateTimePicker, public DateTimeNotifyTarget {
public:
    /// A picker limited to 1 January 1800 through 1 January 3000.
    explicit Z_DateTimePicker(QWidget* parent = nullptr);

    /// The date held, the empty date when the picker holds none.
    Date SelectedDate() const;
    /// Holds `d` (remembered limits back), or the empty state for the empty date; returns `d`.
    Date SelectedDate(Date d);
    /// Reads the picker's limits into the remembered ones and returns them.
    zorv::DateRange DateRange();
    /// Sets the picker's and the remembered limits; returns the remembered ones.
    zorv::DateRange DateRange(const zorv::DateRange& range);
    /// Sets the remembered minimum and applies the limits; returns it.
    Date SetMinValue(Date d);
    /// Sets the remembered maximum and applies the limits; returns it.
    Date SetMaxValue(Date d);
    bool IsNullDate() const { return lIsNullDate; }
    /// Sets the empty-state flag only; returns it.
    bool IsNullDate(bool on) { return lIsNullDate = on; }
    /// Moves the date inside the remembered limits.
    void ChkMinMax();
    /// A date change on an empty picker picks today (inside the limits) and tells the owner.
    int ControlNotify(const DateTimeSelectionEvent& event) override;
    /// The added key handling (Delete, digits on an empty picker); TRUE when it acted.
    bool Dispatch(uint32_t message, uintptr_t wParam);

    /// The shown text without outer blanks.
    std::string TextValue() const override;
    /// Sets the text: a time for a time picker, else a date read with the date pattern.
    void SetText(std::string_view text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showDate(Date d);
    void showNone();
    void setLimits(Date start, Date end, bool minSet, bool maxSet);
    void userChanged();

    Date dMinValue;
    Date dMaxValue;
    bool lIsNullDate = false;
    bool hasDate_ = true;
    bool quiet_ = false;
    Date limitMin_;
    Date limitMax_;
    bool minSet_ = false;
    bool maxSet_ = false;
};

/// Whether a key code is one of the digit keys 1 to 9 (codes 49 to 58, whole entries only).
bool isDayKey(uintptr_t wParam);

}  // namespace zorv
