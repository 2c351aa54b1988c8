#pragma once
// A date picker with a drop-down calendar.

#include <QDateEdit>

#include "platform/gui/control.h"
#include "platform/runtime/date.h"

namespace zorv {

class DateTimePicker : public QDateEdit, public Control {
public:
    explicit DateTimePicker(QWidget* parent = nullptr);

    /// The date shown, as the process-wide date pattern writes it.
    std::string TextValue() const override;
    /// The date chosen.
    Date SelectedDate() const;
    /// Shows a date; the empty date is ignored.
    void SelectedDate(const Date& d);
    /// The display format in the platform's letters ("ddd dd MMM yyy").
    void Format(std::string_view format);

protected:
    void applyStyle() override;
};

/// A display format in the platform's letters as a Qt date format ("yyy" is the whole year).
QString qtDateFormat(std::string_view format);

}  // namespace zorv
