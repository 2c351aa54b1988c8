#pragma once
// Date-time picker notifications: data and dialog windows hand them to a
// picker that handles its own, and tell their owner of date changes.

#include <cstdint>

#include "platform/runtime/date.h"
#include "platform/runtime/value.h"

namespace zorv {

class Control;
class DateTimePicker;
class GuiWindow;

/// The date-time picker notification codes, as 32-bit unsigned numbers.
inline constexpr uint32_t DTN_DATETIMECHANGE = 0xFFFFFD09;  // -759
inline constexpr uint32_t DTN_USERSTRINGA = 0xFFFFFD0A;
inline constexpr uint32_t DTN_WMKEYDOWNA = 0xFFFFFD0B;
inline constexpr uint32_t DTN_FORMATA = 0xFFFFFD0C;
inline constexpr uint32_t DTN_FORMATQUERYA = 0xFFFFFD0D;
inline constexpr uint32_t DTN_DROPDOWN = 0xFFFFFD0E;
inline constexpr uint32_t DTN_CLOSEUP = 0xFFFFFD0F;  // -753

/// The picker style bits of the time format.
inline constexpr uint32_t DTS_UPDOWN = 0x1;
inline constexpr uint32_t DTS_TIMEFORMAT = 0x9;

/// A notification of a control: the control and its code.
class DateTimeSelectionEvent {
public:
    DateTimeSelectionEvent(Control& control, uint32_t code) : control_(&control), code_(code) {}
    /// The control that sent the notification.
    Control& control() const { return *control_; }
    uint32_t NotifyCode() const { return code_; }

private:
    Control* control_;
    uint32_t code_;
};

/// A control that handles its own date-time notifications.
class DateTimeNotifyTarget {
public:
    virtual ~DateTimeNotifyTarget() = default;
    /// Handles a notification; returns its result.
    virtual int ControlNotify(const DateTimeSelectionEvent& event) = 0;
};

/// A window that hears of date changes in its pickers.
class DateTimeSelectionOwner {
public:
    virtual ~DateTimeSelectionOwner() = default;
    virtual void DateTimeSelectionChanged(const DateTimeSelectionEvent& event) = 0;
};

/// A window that hears when the Delete key emptied one of its pickers.
class DateTimeNullDateOwner {
public:
    virtual ~DateTimeNullDateOwner() = default;
    /// `nameSym`: the picker's label name in capitals.
    virtual void DateTimeSelectionNullDate(const std::string& nameSym) = 0;
};

/// The notification handling of every data and dialog window: a picker
/// notification goes to a control that handles its own; anything else gets
/// the window's own handling (a date change is told to the window).
int ControlNotify(GuiWindow& window, Control& control, uint32_t code);

/// A picker's value: its time ("hh:mm:ss") when it is in time format (both
/// bits of DTS_TIMEFORMAT), else its date.
Value DateTimePickerValue(const DateTimePicker& picker);

/// Bounds a picker's dates; an empty date leaves that side open.
void setPickerRange(DateTimePicker& picker, Date start, Date end);

}  // namespace zorv
