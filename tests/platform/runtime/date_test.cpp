/*
 * Calendar dates are built, taken apart and converted to and from text. Impossible input gives a
 * null date instead of rolling over, and DToC and CToD share a process-wide pattern, which DToS
 * and SToD don't follow here.
 */
#include "platform/runtime/date.h"

#include <gtest/gtest.h>

using namespace zorv;

TEST(RuntimeDate, CivilDatesRoundTrip) {
    // Day 28 exists in each month, so every combination must be valid.
    for (int y : {1, 1900, 1999, 2000, 2008, 2024, 9999})
        for (int m = 1; m <= 12; ++m) {
            const Date d = Date::fromYmd(y, m, 28);
            ASSERT_FALSE(d.isNull());
            EXPECT_EQ(d.year(), y);
            EXPECT_EQ(d.month(), m);
            EXPECT_EQ(d.day(), 28);
        }
    EXPECT_TRUE(Date::fromYmd(2007, 2, 29).isNull());
    EXPECT_FALSE(Date::fromYmd(2008, 2, 29).isNull());
    EXPECT_TRUE(Date::fromYmd(1900, 2, 29).isNull());
    EXPECT_TRUE(Date::fromYmd(2000, 13, 1).isNull());
    EXPECT_EQ(Date::fromYmd(2008, 3, 1).addDays(-1), Date::fromYmd(2008, 2, 29));
}

TEST(RuntimeDate, DayOfWeekRunsFromSunday) {
    // Days count from Sunday as 1, which leaves 0 for the null date.
    EXPECT_EQ(Date::fromYmd(2008, 3, 3).dow(), 2);    // a Monday
    EXPECT_EQ(Date::fromYmd(2026, 12, 13).dow(), 1);  // a Sunday
    EXPECT_EQ(Date().dow(), 0);
}

TEST(RuntimeDate, TextFollowsTheProcessPattern) {
    const Date d = Date::fromYmd(2008, 3, 4);
    EXPECT_EQ(DToC(d), "04/03/2008");
    EXPECT_EQ(CToD("04/03/2008"), d);
    EXPECT_EQ(DToC(Date()), "  /  /    ");
    setDateFormat("DD/MM/YY");
    EXPECT_EQ(DToC(d), "04/03/08");
    EXPECT_EQ(CToD("04/03/08"), d);
    // The century is inferred from two digits: 75 means 1975, whereas 08 above means 2008.
    EXPECT_EQ(CToD("04/03/75").year(), 1975);
    // Restores the four-digit pattern that the following lines and other tests expect.
    setDateFormat("DD/MM/YYYY");
    EXPECT_TRUE(CToD("31/02/2008").isNull());
    EXPECT_TRUE(CToD("").isNull());
    EXPECT_EQ(DToS(d), "20080304");
    EXPECT_EQ(SToD("20080304"), d);
    EXPECT_TRUE(SToD("2008x304").isNull());
}
