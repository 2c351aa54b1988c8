// The notification handling of windows and the value of a picker.

#include "lib/dialogs/date_time_notify.h"

#include <gtest/gtest.h>

#include "lib/dialogs/nullable_date_picker.h"
#include "platform/gui/date_time_picker.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/push_button.h"
#include "platform/runtime/clock.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

class Listening : public DialogWindow, public DateTimeSelectionOwner {
public:
    Listening() : DialogWindow(nullptr, "frmTestLijsten", false) {
        plain = new DateTimePicker(this);
        nullable = new Z_DateTimePicker(this);
        button = new PushButton(this);
    }
    void DateTimeSelectionChanged(const DateTimeSelectionEvent& e) override { from.push_back(&e.control()); }
    DateTimePicker* plain;
    Z_DateTimePicker* nullable;
    PushButton* button;
    std::vector<Control*> from;
};

TEST(DateTimeNotify, ADateChangeOfAPlainPickerIsToldToTheWindow) {
    Listening w;
    EXPECT_EQ(ControlNotify(w, *w.plain, DTN_DATETIMECHANGE), 0);
    ASSERT_EQ(w.from.size(), 1u);
    EXPECT_EQ(w.from[0], w.plain);
    // A drop-down of a picker without its own handling: the window's handling, nothing told.
    ControlNotify(w, *w.plain, DTN_DROPDOWN);
    EXPECT_EQ(w.from.size(), 1u);
}

TEST(DateTimeNotify, APickerWithItsOwnHandlingGetsThePickerCodes) {
    Listening w;
    w.nullable->SelectedDate(Date());
    EXPECT_EQ(ControlNotify(w, *w.nullable, DTN_DATETIMECHANGE), 0);
    EXPECT_FALSE(w.nullable->IsNullDate());
    EXPECT_EQ(w.nullable->SelectedDate(), Today());
    ASSERT_EQ(w.from.size(), 1u);
    EXPECT_EQ(w.from[0], w.nullable);
}

TEST(DateTimeNotify, CodesOutsideThePickerRangeGetTheWindowsHandling) {
    Listening w;
    w.nullable->SelectedDate(Date());
    for (uint32_t code : {DTN_DATETIMECHANGE - 1, DTN_CLOSEUP + 1, 0u}) {
        ControlNotify(w, *w.nullable, code);
        ControlNotify(w, *w.button, code);
    }
    EXPECT_TRUE(w.nullable->IsNullDate());
    EXPECT_TRUE(w.from.empty());
}

// Only a picker in time format (both bits of 0x9) gives its time: a date
// picker with the style bit 0x8 or 0x1 alone still gives its date.
TEST(DateTimeNotify, TheValueIsATimeOnlyInTimeFormat) {
    struct Case {
        uint32_t bits;
        bool time;
    } cases[] = {{0x0, false}, {0x8, false}, {0x1, false}, {0x9, true}};
    for (const Case& c : cases) {
        DateTimePicker p;
        p.SetStyle(c.bits);
        p.setDateTime(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
        const Value v = DateTimePickerValue(p);
        if (c.time)
            EXPECT_EQ(v, Value("10:20:30")) << c.bits;
        else
            EXPECT_EQ(v, Value(Date::fromYmd(2024, 3, 15))) << c.bits;
    }
    Z_DateTimePicker empty;
    empty.SelectedDate(Date());
    EXPECT_EQ(DateTimePickerValue(empty), Value(Date()));
}

}  // namespace
}  // namespace zorv
