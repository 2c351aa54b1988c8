// The date range dialog and the remembered period.

#include "lib/dialogs/date_range_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/general/message.h"
#include "platform/gui/date_time_picker.h"
#include "platform/gui/fixed_text.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

Date d(int y, int m, int day) {
    return Date::fromYmd(y, m, day);
}

TEST(DateRangeDialog, StartsFromItsTemplate) {
    frmDatumVanTot dlg;
    EXPECT_EQ(dlg.Caption(), "Datum range ingeven");
    ASSERT_NE(dlg.fromPicker(), nullptr);
    ASSERT_NE(dlg.throughPicker(), nullptr);
    EXPECT_EQ(dlg.fromPicker()->displayFormat(), "ddd dd MMM yyyy");
    EXPECT_EQ(dlg.control("pbTotEnMet")->widget()->toolTip(), "Klik hier om einddatum op start datum te zetten");
    EXPECT_FALSE(dlg.Icon().isNull());
    EXPECT_FALSE(dlg.lAnnuleer);
}

// The dates are set on the dialog first, and ZetInhoud then carries them to the pickers and week
// texts. The week numbers fit the ISO count: 1 January 2024 is a Monday and starts week 1, so 4
// March, the Monday nine weeks later, starts week 10.
TEST(DateRangeDialog, ShowsThePeriodAndItsWeeks) {
    frmDatumVanTot dlg;
    dlg.dVanaf = d(2024, 3, 4);
    dlg.dTotEnMet = d(2024, 3, 20);
    dlg.ZetInhoud("Periode", "Kies een<.>periode");
    EXPECT_EQ(dlg.Caption(), "Periode");
    EXPECT_EQ(dlg.control<FixedText>("ftToelichting")->TextValue(), "Kies een\r\nperiode");
    EXPECT_EQ(dlg.fromPicker()->SelectedDate(), d(2024, 3, 4));
    EXPECT_EQ(dlg.control<FixedText>("ftDatumVanaf")->TextValue(), "Week 10");
    EXPECT_EQ(dlg.control<FixedText>("ftDatumTotEnMet")->TextValue(), "Week 12");
    // A date changed by the user updates the week text.
    dlg.show();
    dlg.fromPicker()->setFocus();
    dlg.fromPicker()->setDate(QDate(2024, 1, 2));
    EXPECT_EQ(dlg.control<FixedText>("ftDatumVanaf")->TextValue(), "Week 1");
}

// The copy reaches three places: the through picker, the dTotEnMet field and the week text. It
// works on a dialog that has not been shown.
TEST(DateRangeDialog, VanafCopiesTheFromDate) {
    frmDatumVanTot dlg;
    dlg.dVanaf = d(2024, 3, 4);
    dlg.dTotEnMet = d(2024, 5, 20);
    dlg.ZetInhoud("T", "");
    test::click(dlg, "pbTotEnMet");
    EXPECT_EQ(dlg.throughPicker()->SelectedDate(), d(2024, 3, 4));
    EXPECT_EQ(dlg.dTotEnMet, d(2024, 3, 4));
    EXPECT_EQ(dlg.control<FixedText>("ftDatumTotEnMet")->TextValue(), "Week 10");
}

TEST(DateRangeDialog, EindeChecksAndRemembersThePeriod) {
    struct Case {
        Date from;
        Date through;
        bool accepted;
    } cases[] = {{d(2024, 3, 9), d(2024, 3, 9), true}, {d(2024, 3, 10), d(2024, 3, 9), false}};
    // A period of one day is accepted, so the rule is that the through date may not be before the
    // from date. The recorded boxes are cleared in each round because their number is checked per
    // case.
    for (const Case& c : cases) {
        test::ui().clear();
        frmDatumVanTot dlg;
        dlg.dVanaf = c.from;
        dlg.dTotEnMet = c.through;
        dlg.ZetInhoud("T", "");
        if (!c.accepted) test::ui().answerBox(IDOK);
        test::whenModal([&](GuiWindow& w) {
            test::click(w, "pbEinde");
            // After a refusal the dialog stays open for correction, so the test has to cancel it;
            // otherwise Show would not return.
            if (!c.accepted) {
                EXPECT_TRUE(w.isVisible());
                test::click(w, "pbAnnuleer");
            }
        });
        dlg.Show();
        if (c.accepted) {
            EXPECT_TRUE(test::ui().boxes().empty());
            // LeesDatumVanTot reads the remembered date when given an empty value and stores one
            // when given a date. V stands for the from date and T for the through date.
            EXPECT_EQ(LeesDatumVanTot(Value(), "V"), c.from);
            EXPECT_EQ(LeesDatumVanTot(Value(), "T"), c.through);
            EXPECT_FALSE(dlg.lAnnuleer);
        } else {
            ASSERT_EQ(test::ui().boxes().size(), 1u);
            EXPECT_EQ(test::ui().boxes()[0].text, "Einddatum moet liggen na op of startdatum.");
            // The warning is owned by the dialog, which ties the box to the window the user is
            // working in.
            EXPECT_EQ(test::ui().boxes()[0].owner, dlg.handle().get());
            EXPECT_TRUE(dlg.lAnnuleer);
        }
    }
}

TEST(DateRangeDialog, AnnuleerAndEscapeLeaveTheRememberedPeriod) {
    for (bool escape : {false, true}) {
        frmDatumVanTot dlg;
        dlg.dVanaf = d(2024, 1, 1);
        dlg.dTotEnMet = d(2024, 1, 7);
        dlg.ZetInhoud("T", "");
        test::whenModal([escape](GuiWindow& w) {
            if (escape)
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                test::click(w, "pbAnnuleer");
        });
        dlg.Show();
        // The button sets lAnnuleer and Escape does not, so the two ways of leaving differ for a
        // caller that reads this field.
        EXPECT_EQ(dlg.lAnnuleer, !escape);
        // Holds only if no period is remembered when the test starts, as the accepted case above
        // stores one.
        EXPECT_EQ(LeesDatumVanTot(Value(), "V"), Date());
        EXPECT_EQ(dlg.dVanaf, d(2024, 1, 1));
    }
}

TEST(DateRangeDialog, OnlyAFromDate) {
    frmDatumVanTot dlg;
    dlg.AlleenVanAf();
    // The dialog is not shown yet, so isVisible would be false for every control. isHidden tells
    // whether the control itself was hidden, which separates the two groups.
    for (const char* gone : {"dtpTotEnMet", "pbTotEnMet", "ftDatumTotEnMet", "ftVanaf", "ftTotEnMet"})
        EXPECT_TRUE(dlg.control(gone)->widget()->isHidden()) << gone;
    for (const char* kept : {"dtpVanaf", "ftDatumVanaf", "ftToelichting", "pbEinde", "pbAnnuleer"})
        EXPECT_FALSE(dlg.control(kept)->widget()->isHidden()) << kept;
    dlg.dVanaf = d(2024, 6, 1);
    dlg.ZetInhoud("T", "");
    test::whenModal([](GuiWindow& w) { test::click(w, "pbEinde"); });
    dlg.Show();
    // The from date is accepted and remembered although there is no through date, and the
    // remembered through date stays empty.
    EXPECT_EQ(LeesDatumVanTot(Value(), "V"), d(2024, 6, 1));
    EXPECT_EQ(LeesDatumVanTot(Value(), "T"), Date());
}

TEST(DateRangeDialog, ProposesThePeriodAfterTheRememberedOne) {
    {
        frmDatumVanTot dlg;
        // With nothing remembered there is no proposal: the result is false and the date stays
        // empty.
        EXPECT_FALSE(dlg.ZetInhoudDataStatic());
        EXPECT_EQ(dlg.dVanaf, Date());
    }
    LeesDatumVanTot(d(2024, 1, 1), "V");
    LeesDatumVanTot(d(2024, 1, 7), "T");
    frmDatumVanTot dlg;
    EXPECT_TRUE(dlg.ZetInhoudDataStatic());
    // The new period starts on the day after the remembered through date and keeps the distance
    // between the two dates: 1 to 7 January is six days apart, and so is 8 to 14 January.
    EXPECT_EQ(dlg.dVanaf, d(2024, 1, 8));
    EXPECT_EQ(dlg.dTotEnMet, d(2024, 1, 14));
}

TEST(DateRangeDialog, WithOnlyAThroughDateTheProposalIsAWeekAfterIt) {
    EXPECT_EQ(LeesDatumVanTot(d(2024, 2, 10), "T"), d(2024, 2, 10));
    EXPECT_EQ(LeesDatumVanTot(Value(), "V"), Date());
    frmDatumVanTot dlg;
    EXPECT_TRUE(dlg.ZetInhoudDataStatic());
    EXPECT_EQ(dlg.dVanaf, d(2024, 2, 11));
    // Without a from date there is no distance to keep, so seven days are added to the new start:
    // 11 plus 7 is 18. That makes eight days with both ends counted, against seven in the test
    // above.
    EXPECT_EQ(dlg.dTotEnMet, d(2024, 2, 18));
}

TEST(DateRangeDialog, OddCallsAreTraced) {
    TestVersie(true);
    // The mode letter is case sensitive, and a text is not accepted as a date. Both calls give an
    // empty date and a trace, and the plain read after them shows that neither stored anything and
    // adds no trace of its own.
    EXPECT_EQ(LeesDatumVanTot(d(2024, 2, 10), "v"), Date());
    EXPECT_EQ(LeesDatumVanTot(Value("10/02/2024"), "V"), Date());
    EXPECT_EQ(LeesDatumVanTot(Value(), "V"), Date());
    frmDatumVanTot dlg;
    dlg.DatumRange(d(2024, 1, 1), d(2024, 12, 31), "X");
    // Two traces come from the odd calls above and the third from the unknown mode X. The valid
    // call with V then sets both limits on the from picker.
    const auto traces = test::ui().traces();
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_THAT(traces[0].text, ::testing::StartsWith("Onvoorziene aanroep."));
    EXPECT_THAT(traces[2].text, ::testing::StartsWith("cMode niet voorzien: >>X<<"));
    dlg.DatumRange(d(2024, 1, 1), d(2024, 12, 31), "V");
    EXPECT_EQ(dlg.fromPicker()->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(dlg.fromPicker()->maximumDate(), QDate(2024, 12, 31));
}

}  // namespace
}  // namespace zorv
