// The nullable date picker: empty state, keys, limits and notifications.

#include "lib/dialogs/nullable_date_picker.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <chrono>

#include "platform/gui/dialog_window.h"
#include "platform/runtime/clock.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

Date d(int y, int m, int day) {
    return Date::fromYmd(y, m, day);
}

// Sets "today" to a fixed day for the test.
class FixedToday {
public:
    explicit FixedToday(int y, int m, int day) {
        // Broken-down time counts years from 1900 and months from 0, so 2024, 3, 15 becomes
        // tm_year 124, tm_mon 2, tm_mday 15.
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = m - 1;
        t.tm_mday = day;
        // Noon keeps the moment well away from both midnights, and the -1 lets mktime work out for
        // itself whether summer time applies on that day.
        t.tm_hour = 12;
        t.tm_isdst = -1;
        const auto at = std::chrono::system_clock::from_time_t(std::mktime(&t));
        // The lambda holds its own copy of the moment, because the local is gone once the
        // constructor returns.
        setClock([at] { return at; });
    }
    // Takes the fixed moment out at the end of the scope, also when an ASSERT leaves the test
    // early, so the day does not leak into the next test.
    ~FixedToday() { setClock(nullptr); }
};

// A dialog that hears of its picker's changes and emptying.
class PickerOwner : public DialogWindow, public DateTimeSelectionOwner, public DateTimeNullDateOwner {
public:
    // The picker is made in the body, after the counters and the list have their initial values,
    // so a notice it sends finds them ready.
    PickerOwner() : DialogWindow(nullptr, "frmTestLijsten", false) { picker = new Z_DateTimePicker(this); }
    void DateTimeSelectionChanged(const DateTimeSelectionEvent& e) override {
        ++changes;
        lastCode = e.NotifyCode();
    }
    void DateTimeSelectionNullDate(const std::string& name) override { emptied.push_back(name); }
    Z_DateTimePicker* picker;
    int changes = 0;
    uint32_t lastCode = 0;
    std::vector<std::string> emptied;
};

TEST(NullableDatePicker, StartsWithADateInsideWideLimits) {
    Z_DateTimePicker p;
    EXPECT_FALSE(p.IsNullDate());
    EXPECT_FALSE(p.SelectedDate().isNull());
    EXPECT_EQ(p.DateRange(), (DateRange{d(1800, 1, 1), d(3000, 1, 1)}));
}

TEST(NullableDatePicker, HoldsTheEmptyDateAndComesBackWithItsLimits) {
    Z_DateTimePicker p;
    p.SetMinValue(d(2020, 1, 1));
    p.SetMaxValue(d(2030, 12, 31));
    // With an argument SelectedDate sets the date and answers with the one now held; without one
    // it just reads.
    EXPECT_EQ(p.SelectedDate(Date()), Date());
    EXPECT_TRUE(p.IsNullDate());
    EXPECT_EQ(p.SelectedDate(), Date());
    EXPECT_EQ(p.TextValue(), "");
    // The picker's own limits are wide while it is empty; the remembered ones stay.
    EXPECT_EQ(p.minimumDate(), kFirstEditDate);
    EXPECT_EQ(p.SelectedDate(d(2025, 5, 6)), d(2025, 5, 6));
    EXPECT_FALSE(p.IsNullDate());
    EXPECT_EQ(p.SelectedDate(), d(2025, 5, 6));
    // The limits set before the emptying are back in full, although minimumDate() was
    // kFirstEditDate in between.
    EXPECT_EQ(p.DateRange(), (DateRange{d(2020, 1, 1), d(2030, 12, 31)}));
}

TEST(NullableDatePicker, DateRangeLeavesOpenSides) {
    Z_DateTimePicker p;
    // The setting call answers 1800-01-01 for the side left open, but a later read gives that side
    // as an empty date. With both sides open the answer is two empty dates.
    EXPECT_EQ(p.DateRange(DateRange{Date(), d(2030, 1, 1)}), (DateRange{d(1800, 1, 1), d(2030, 1, 1)}));
    EXPECT_EQ(p.DateRange(), (DateRange{Date(), d(2030, 1, 1)}));
    EXPECT_EQ(p.DateRange(DateRange{}), (DateRange{}));
    EXPECT_EQ(p.DateRange(), (DateRange{}));
}

TEST(NullableDatePicker, DeleteEmptiesAndTellsAnOwnerThatListens) {
    PickerOwner owner;
    owner.picker->setObjectName("dtpDatum");
    owner.show();
    // Goes through a real Qt key event, while the picker without an owner below gets the Windows
    // message straight through Dispatch.
    QTest::keyClick(owner.picker, Qt::Key_Delete);
    EXPECT_TRUE(owner.picker->IsNullDate());
    EXPECT_EQ(owner.picker->SelectedDate(), Date());
    ASSERT_EQ(owner.emptied.size(), 1u);

    // Without the method nobody is told.
    Z_DateTimePicker alone;
    EXPECT_TRUE(alone.Dispatch(WM_KEYDOWN, VK_DELETE));
    EXPECT_TRUE(alone.IsNullDate());
}

TEST(NullableDatePicker, ADigitKeyPicksADayOfThisMonthWhileEmpty) {
    FixedToday today(2024, 3, 15);
    Z_DateTimePicker p;
    p.SelectedDate(Date());
    // Year and month come from the fixed today and the day from the key: 7 on 2024-03-15 gives
    // 2024-03-07.
    QTest::keyClick(&p, Qt::Key_7);
    EXPECT_FALSE(p.IsNullDate());
    EXPECT_EQ(p.SelectedDate(), d(2024, 3, 7));
    // Holding a date, a digit is the edit's own.
    EXPECT_FALSE(p.Dispatch(WM_KEYDOWN, '3'));
    // The flag alone makes the next digit pick a day.
    p.IsNullDate(true);
    // Setting the flag does not wipe the held date, unlike SelectedDate(Date()): the 7th can still
    // be read while the picker counts as empty.
    EXPECT_EQ(p.SelectedDate(), d(2024, 3, 7));
    EXPECT_TRUE(p.Dispatch(WM_KEYDOWN, '9'));
    EXPECT_EQ(p.SelectedDate(), d(2024, 3, 9));
}

// The key test looks for whole codes: Backspace (8) and Tab (9) lie inside
// "|49|50|...|58|" as text but are no day keys.
TEST(NullableDatePicker, BackspaceAndTabAreNoDayKeys) {
    // 4 and 5 are also mere pieces of the listed codes, and 48 and 59 lie just outside the range
    // at either end.
    for (uintptr_t key : {uintptr_t(8), uintptr_t(9), uintptr_t(5), uintptr_t(4), uintptr_t(48), uintptr_t(59)})
        EXPECT_FALSE(isDayKey(key)) << key;
    for (uintptr_t key = 49; key <= 58; ++key) EXPECT_TRUE(isDayKey(key)) << key;
    Z_DateTimePicker p;
    p.SelectedDate(Date());
    for (uintptr_t key : {uintptr_t(8), uintptr_t(9)}) {
        // False means the picker did not take the key as its own, and it must stay empty
        // afterwards.
        EXPECT_FALSE(p.Dispatch(WM_KEYDOWN, key));
        EXPECT_TRUE(p.IsNullDate());
        EXPECT_EQ(p.SelectedDate(), Date());
    }
    QTest::keyClick(&p, Qt::Key_Backspace);
    EXPECT_TRUE(p.IsNullDate());
}

TEST(NullableDatePicker, AChangeOnAnEmptyPickerPicksTodayInsideTheLimits) {
    FixedToday today(2024, 3, 15);
    PickerOwner owner;
    // The limit lies one day before the fixed today, so picking today has to be pulled back from
    // the 15th to the 14th.
    owner.picker->SetMaxValue(d(2024, 3, 14));
    owner.picker->SelectedDate(Date());
    owner.show();
    owner.picker->setFocus();
    QTest::keyClick(owner.picker, Qt::Key_Up);
    EXPECT_FALSE(owner.picker->IsNullDate());
    EXPECT_EQ(owner.picker->SelectedDate(), d(2024, 3, 14));
    // Going from empty to a date that is also corrected to the limit still reaches the owner as a
    // single change.
    EXPECT_EQ(owner.changes, 1);
    EXPECT_EQ(owner.lastCode, DTN_DATETIMECHANGE);
}

TEST(NullableDatePicker, OtherNotificationsGiveZeroAndChangeNothing) {
    PickerOwner owner;
    owner.picker->SelectedDate(Date());
    for (uint32_t code : {DTN_DROPDOWN, DTN_CLOSEUP, DTN_FORMATA, DTN_USERSTRINGA}) {
        // Calls the notification path directly, so no calendar has to be opened. Zero is the
        // answer for these codes, and the owner's counter below shows that none of them was passed
        // on as a change.
        EXPECT_EQ(ControlNotify(owner, *owner.picker, code), 0);
        EXPECT_TRUE(owner.picker->IsNullDate());
    }
    EXPECT_EQ(owner.changes, 0);
}

}  // namespace
}  // namespace zorv
