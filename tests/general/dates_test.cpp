/*
 * Checks the date functions: formatting and parsing, week numbers, ages, birthdays, month
 * arithmetic, three-character date codes and mail header dates. Most tests run a table of cases
 * through one function and then look at the developer traces, since bad input is reported there
 * while the function returns a neutral value such as a null date, an empty text or -1. The fixture
 * fixes the clock, the date format and test mode, which are shared by the whole process, and puts
 * them back afterwards. A test that provokes several traces clears the recorder in between,
 * because lastTrace looks only at the newest one.
 */
#include "lib/general/dates.h"

#include <gtest/gtest.h>

#include <ctime>

#include "lib/general/message.h"
#include "platform/runtime/clock.h"
#include "tests/support/zorv_test.h"

using namespace zorv;
using test::localTime;

namespace {

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d);
}

// The fixed day falls before 15 June, the birthday used in the age tests, so "now" and the end of
// 2008 give different ages.
struct DatesTest : ::testing::Test {
    void SetUp() override {
        TestVersie(true);
        setDateFormat("DD/MM/YYYY");
        // Today is Monday 3 March 2008, 14:25:07.
        setClock([] { return localTime(2008, 3, 3, 14, 25, 7); });
    }
    void TearDown() override {
        // Clock, format and test mode outlive a test. Several tests end with the short format or a
        // moved clock, which later tests would otherwise inherit.
        setClock({});
        setDateFormat("DD/MM/YYYY");
        TestVersie(false);
    }
    // Gives an empty text when there is no trace, so a search in it simply fails the check instead
    // of reading from an empty list.
    static std::string lastTrace() {
        const auto t = test::ui().traces();
        return t.empty() ? std::string() : t.back().text;
    }
};

}  // namespace

TEST_F(DatesTest, DateFormatModesAndAStrangeMode) {
    const Date d = ymd(2008, 3, 4);
    ZetDatumFormat("KORT");
    EXPECT_EQ(DToC(d), "04/03/08");
    ZetDatumFormat("LANG");
    EXPECT_EQ(DToC(d), "04/03/2008");
    // Back to the short form first: straight after LANG, the four-digit year would also appear if
    // STD did nothing.
    ZetDatumFormat("KORT");
    ZetDatumFormat("STD");
    EXPECT_EQ(DToC(d), "04/03/2008");

    ZetDatumFormat("KORT");
    ZetDatumFormat("kort");  // case matters: the format stays
    EXPECT_EQ(DToC(d), "04/03/08");
    // Exactly one window shows that the valid modes before it raised no complaint.
    const auto windows = test::ui().callsOf(UiCall::Kind::Progress);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(windows[0].caption.find("Onverwachte waarde"), std::string::npos);
    EXPECT_NE(windows[0].text.find("Onverwachte waarde voor cMode: kort."), std::string::npos);
}

TEST_F(DatesTest, DatesAsTextInBothFormatsAndBack) {
    // Two-digit years cover 1950 to 2049: 49 is read as 2049, 50 as 1950 and 75 as 1975. That
    // makes the short texts in this table reversible.
    struct Case {
        const char* mode;
        Date date;
        const char* text;
    } cases[] = {
        {"STD", ymd(2008, 3, 4), "04/03/2008"},   {"STD", ymd(1999, 12, 31), "31/12/1999"},
        {"KORT", ymd(2008, 3, 4), "04/03/08"},    {"KORT", ymd(1975, 6, 15), "15/06/75"},
        {"KORT", ymd(2049, 1, 1), "01/01/49"},    {"KORT", ymd(1950, 1, 1), "01/01/50"},
        {"LANG", ymd(2000, 2, 29), "29/02/2000"},
    };
    for (const auto& c : cases) {
        ZetDatumFormat(c.mode);
        EXPECT_EQ(DToC(c.date), c.text) << c.mode;
        // CToD reads in the format that is set at that moment, so the way back has to run under
        // the same mode.
        EXPECT_EQ(CToD(c.text), c.date) << c.mode << " " << c.text;
    }
    ZetDatumFormat("STD");
    // An empty date keeps its separators and full width, and such a blank text reads back as a
    // null date.
    EXPECT_EQ(DToC(Date()), "  /  /    ");
    EXPECT_TRUE(CToD("  /  /    ").isNull());
    // A day that does not exist gives a null date; it does not roll over into March.
    EXPECT_TRUE(CToD("30/02/2008").isNull());
}

TEST_F(DatesTest, LeesDatumCodes) {
    const Date d = ymd(2008, 3, 3);
    // Codes stand between bars and their parts are joined by spaces: |DN2|DAY|MNK| gives "ma", "3"
    // and "Mrt". Without a code the result equals that of |DN_|DAY|MON|YR_|.
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"", "maandag 3 Maart 2008"}, {"|DN_|DAY|MON|YR_|", "maandag 3 Maart 2008"},
        {"|DAY|MON|", "3 Maart"},     {"|DN2|DAY|MNK|", "ma 3 Mrt"},
        {"|WK_|", "Week 10"},         {"|WK3|YR_|", "Wk 10 2008"},
        {"|DT5|", "03/03"},           {"|DTC|", "03/03/2008"},
        {"|TI5|", "14:25"},
    };
    for (const auto& c : cases) EXPECT_EQ(LeesDatum(d, c.code), c.text) << c.code;
    EXPECT_TRUE(test::ui().traces().empty());

    // The clock's time, whatever the date.
    EXPECT_EQ(LeesDatum(ymd(1990, 1, 1), "|TI5|"), "14:25");
}

TEST_F(DatesTest, LeesDatumUnknownCodeAndEmptyDate) {
    // The unknown code is reported and skipped, and the codes after it still give their text.
    EXPECT_EQ(LeesDatum(ymd(2008, 3, 3), "|XYZ|DAY|"), "3");
    EXPECT_NE(lastTrace().find("Niet voorziene soort >>|XYZ|<<"), std::string::npos);
    test::ui().clear();
    EXPECT_EQ(LeesDatum(Date()), "");
    EXPECT_NE(lastTrace().find("Aanroep met lege datum !!"), std::string::npos);
}

TEST_F(DatesTest, DayAndMonthNames) {
    // Day 1 is Sunday and 7 is Saturday. An 8 is accepted as Sunday again, while 0 and 9 are
    // outside the range and get question marks.
    struct Case {
        int day;
        const char* name;
    } days[] = {{1, "zondag"},  {2, "maandag"},  {3, "dinsdag"}, {4, "woensdag"}, {5, "donderdag"},
                {6, "vrijdag"}, {7, "zaterdag"}, {8, "zondag"},  {0, "?????dag"}, {9, "?????dag"}};
    for (const auto& c : days) EXPECT_EQ(LeesDowNaam(c.day), c.name) << c.day;
    EXPECT_EQ(LeesDow(ymd(2008, 3, 3)), "maandag");
    EXPECT_EQ(LeesDow(Date()), "");

    const Date march = ymd(2008, 3, 9);
    EXPECT_EQ(LeesMaand(march, ""), "Maart");
    EXPECT_EQ(LeesMaand(march, "kort"), "Mrt");
    EXPECT_EQ(LeesMaand(march, "langENG|kort"), "Mar");
    EXPECT_EQ(LeesMaand(march, "langENG"), "Maart") << "there is no English full list";
    EXPECT_EQ(LeesMaand(march, "KORT"), "Maart") << "option words are case-sensitive";
    // A null date gives question marks here, whereas LeesDow gives an empty text.
    EXPECT_EQ(LeesMaand(Date(), "kort"), "???");

    const auto eng = LeesMaandArray("langENG|kort");
    ASSERT_EQ(eng.size(), 12u);
    // The array counts from 0, so May, the fifth month, is at index 4.
    EXPECT_EQ(eng[4], "May");
    EXPECT_EQ(eng[9], "Oct");
    const auto nl = LeesMaandArray("kort");
    EXPECT_EQ(nl[9], "Okt");
    EXPECT_EQ(LeesMaandArray("")[7], "Augustus");
}

TEST_F(DatesTest, IsoWeekNumbers) {
    // In ISO 8601 a week belongs to the year that holds its Thursday. Monday 29 December 2008 has
    // its Thursday on 1 January 2009 and is week 1; Friday 1 January 2010 follows Thursday 31
    // December 2009 and is still week 53.
    struct Case {
        Date date;
        int week;
    } cases[] = {
        {ymd(2008, 12, 29), 1},  {ymd(2008, 12, 31), 1}, {ymd(2010, 1, 1), 53},
        {ymd(2010, 1, 3), 53},   {ymd(2010, 1, 4), 1},   {ymd(2008, 3, 3), 10},
        {ymd(2005, 1, 1), 53},   {ymd(2007, 1, 1), 1},   {ymd(2009, 12, 31), 53},
        {ymd(2026, 12, 16), 51}, {ymd(2021, 1, 3), 53},  {ymd(2004, 12, 31), 53},
    };
    for (const auto& c : cases) EXPECT_EQ(LeesWeekNr(c.date), c.week) << DToC(c.date);
    EXPECT_TRUE(test::ui().traces().empty());
    // No real week has number 0, so callers can tell the null date apart.
    EXPECT_EQ(LeesWeekNr(Date()), 0);
    EXPECT_NE(lastTrace().find("Aanroep met lege datum ??."), std::string::npos);
}

TEST_F(DatesTest, AgeOnReferenceTexts) {
    const Date birth = ymd(1970, 6, 15);
    // START and END take the first and last day of the given year, or of the clock's year when
    // none is given. Someone born on 15 June 1970 is 37 at the start of 2008 and 38 at its end.
    // DATUM takes a date in the current format, with or without a space before it.
    struct Case {
        const char* ref;
        int age;
    } cases[] = {
        {"2008END", 38},
        {"2008START", 37},
        {"END", 38},
        {"START", 37},
        {"NU", 37},
        {"DATUM15/06/2008", 38},
        {"DATUM14/06/2008", 37},
        {"DATUM 15/06/2009", 39},
    };
    for (const auto& c : cases) EXPECT_EQ(LeesLeeftijd(birth, c.ref), c.age) << c.ref;
    EXPECT_TRUE(test::ui().traces().empty());

    // "NU": one year less on the day before the birthday than on it.
    setClock([] { return localTime(2008, 6, 14, 12, 0, 0); });
    EXPECT_EQ(LeesLeeftijd(birth, "NU"), 37);
    setClock([] { return localTime(2008, 6, 15, 12, 0, 0); });
    EXPECT_EQ(LeesLeeftijd(birth, "NU"), 38);

    // A 29 February birthday counts as reached on 1 March.
    EXPECT_EQ(LeesLeeftijd(ymd(2000, 2, 29), "DATUM28/02/2007"), 6);
    EXPECT_EQ(LeesLeeftijd(ymd(2000, 2, 29), "DATUM01/03/2007"), 7);
}

TEST_F(DatesTest, AgeWithoutUsableBirthDateOrReference) {
    // A missing birth date and one after the reference day both give -1, and neither leaves a
    // trace.
    EXPECT_EQ(LeesLeeftijd(Date(), "NU"), -1);
    EXPECT_EQ(LeesLeeftijd(ymd(2999, 1, 1), "NU"), -1);
    EXPECT_TRUE(test::ui().traces().empty());

    // A strange reference counts from today, with a trace.
    EXPECT_EQ(LeesLeeftijd(ymd(1970, 6, 15), "GISTEREN"), 37);
    // The fallback is visible in the age: 37 on the fixed day in March, before the birthday.
    EXPECT_NE(lastTrace().find("Vreemde cPeilTxt: >>GISTEREN<<."), std::string::npos);

    // An unreadable date after DATUM gives no age rather than one counted from year 0.
    test::ui().clear();
    EXPECT_EQ(LeesLeeftijd(ymd(1970, 6, 15), "DATUM31/02/2008"), -1);
    EXPECT_NE(lastTrace().find("Vreemde cPeilTxt"), std::string::npos);
}

TEST_F(DatesTest, AgeAsText) {
    const Date birth = ymd(1970, 6, 15);
    // The case of the option decides what an unknown age looks like: "jaar" and "leeft" give
    // question marks, "JAAR" and "LEEFT" an empty text. With a known age the case makes no
    // difference, and an empty option gives nothing.
    struct Case {
        Date birth;
        const char* option;
        const char* text;
    } cases[] = {
        {birth, "JAAR", "38 jaar"},
        {birth, "jaar", "38 jaar"},
        {birth, "Leeft", "38"},
        {birth, "leeft", "38"},
        {birth, "", ""},
        {Date(), "jaar", "?? jaar"},
        {Date(), "JAAR", ""},
        {Date(), "leeft", "??"},
        {Date(), "LEEFT", ""},
        {ymd(2999, 1, 1), "jaar", "?? jaar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeesLeeftijdTxt(c.birth, "2008END", c.option), c.text) << c.option;
}

TEST_F(DatesTest, NextBirthday) {
    const Date birth = ymd(1970, 6, 15);
    // A birthday on the reference day itself is the next one; a day later it moves to the
    // following year. Someone born on 29 February has it on 1 March in other years, so from 1
    // March 2008 the next is 1 March 2009.
    struct Case {
        Date birth;
        Date ref;
        Date next;
    } cases[] = {
        {birth, ymd(2008, 3, 3), ymd(2008, 6, 15)},
        {birth, ymd(2008, 6, 15), ymd(2008, 6, 15)},
        {birth, ymd(2008, 6, 16), ymd(2009, 6, 15)},
        {birth, ymd(2008, 12, 31), ymd(2009, 6, 15)},
        {ymd(2000, 2, 29), ymd(2008, 1, 10), ymd(2008, 2, 29)},
        {ymd(2000, 2, 29), ymd(2007, 1, 10), ymd(2007, 3, 1)},
        {ymd(2000, 2, 29), ymd(2008, 3, 1), ymd(2009, 3, 1)},
        {Date(), ymd(2008, 3, 3), Date()},
    };
    for (const auto& c : cases) EXPECT_EQ(LeesVerjaardag(c.birth, c.ref), c.next) << DToC(c.ref);
}

TEST_F(DatesTest, MonthsAdded) {
    // The day is cut back to the last one of the target month: 31 January plus 1 is 29 February in
    // 2008 and 28 February in 2007. Negative counts cross years: 15 March 2008 minus 15 goes back
    // 12 months to March 2007 and 3 more to December 2006.
    struct Case {
        Date from;
        int months;
        Date to;
    } cases[] = {
        {ymd(2008, 1, 31), 1, ymd(2008, 2, 29)},
        {ymd(2007, 1, 31), 1, ymd(2007, 2, 28)},
        {ymd(2008, 3, 31), -1, ymd(2008, 2, 29)},
        {ymd(2008, 3, 15), -15, ymd(2006, 12, 15)},
        {ymd(2008, 12, 15), 1, ymd(2009, 1, 15)},
        {ymd(2008, 1, 15), -1, ymd(2007, 12, 15)},
        {ymd(2008, 1, 15), -12, ymd(2007, 1, 15)},
        {ymd(2008, 1, 15), 24, ymd(2010, 1, 15)},
        {ymd(2008, 5, 31), 0, ymd(2008, 5, 31)},
        {ymd(2008, 1, 15), -13, ymd(2006, 12, 15)},
        {Date(), 3, Date()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeesMaandBij(c.from, c.months), c.to) << DToC(c.from) << " " << c.months;
    EXPECT_TRUE(test::ui().traces().empty());

    // A result after year 9999 does not fit a date, so it comes back null, with the call and its
    // arguments in the trace.
    EXPECT_TRUE(LeesMaandBij(ymd(9999, 12, 1), 1).isNull());
    EXPECT_NE(lastTrace().find("LeesMaandBij(01/12/9999,1)"), std::string::npos);
}

TEST_F(DatesTest, DateCodesBothWays) {
    struct Case {
        Date date;
        // A std::string because the code for 1935 starts with a zero character, which would end a
        // plain C string at once. The year character is the year minus 1935, so 2000 gives 65,
        // "A", and 2008 gives "I". Month and day count from "A" as 1, so day 27 passes "Z" and
        // becomes "[".
        std::string code;
    } cases[] = {
        {ymd(2000, 1, 1), "AAA"},
        {ymd(2008, 12, 26), "ILZ"},
        {ymd(2025, 3, 31), "ZC_"},
        {ymd(2008, 1, 27), "IA["},
        {ymd(1999, 1, 1), std::string("@AA")},
        {ymd(1935, 1, 1), std::string(1, '\0') + "AA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeesDatumDate2DagNr(c.date), c.code) << DToC(c.date);
        EXPECT_EQ(LeesDatumDagNr2Date(c.code), c.date) << DToC(c.date);
    }
    EXPECT_EQ(LeesDatumDate2DagNr(Date()), "");
    EXPECT_TRUE(LeesDatumDagNr2Date("").isNull());
    // A day or month below "A" is no date.
    EXPECT_TRUE(LeesDatumDagNr2Date("A@A").isNull());
    EXPECT_TRUE(test::ui().traces().empty());
    // Years that do not fit one character.
    EXPECT_EQ(LeesDatumDate2DagNr(ymd(1900, 1, 1)), "");
    // 1900 would need character -35, so the code stays empty and a trace is left, unlike the null
    // date above.
    EXPECT_FALSE(test::ui().traces().empty());
}

TEST_F(DatesTest, MailHeaderDates) {
    // The option picks the list of month names: English short, Dutch short, or Dutch in full when
    // it is empty. A weekday, a tab or spaces in front are skipped, and the zone at the end does
    // not shift the time.
    struct Case {
        const char* info;
        const char* option;
        const char* result;
    } cases[] = {
        {"Tue, 04 Nov 2008 14:05:33 +0100", "langENG|kort", "04/11/2008 14:05:33"},
        {"\tTue, 04 Nov 2008 14:05:33 +0100", "langENG|kort", "04/11/2008 14:05:33"},
        {"  4 Nov 2008 23:59:59", "langENG|kort", "04/11/2008 23:59:59"},
        {"4 Mrt 2008 08:00:00", "kort", "04/03/2008 08:00:00"},
        {"4 Maart 2008 08:00:00", "", "04/03/2008 08:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(LeesDateTimeInfo(c.info, c.option), c.result) << c.info;
    EXPECT_TRUE(test::ui().traces().empty());
    ZetDatumFormat("KORT");
    // The date part follows the current format, so the year shrinks to two digits while the time
    // stays the same.
    EXPECT_EQ(LeesDateTimeInfo("Tue, 04 Nov 2008 14:05:33", "langENG|kort"), "04/11/08 14:05:33");
}

TEST_F(DatesTest, UnreadableMailHeaderDates) {
    // Each text fails on a different part: a one-digit hour is not recognised as a time, "Mrt" is
    // missing from the English list, and 31 February has readable parts that form no date. The
    // empty text fails on the day number.
    struct Case {
        const char* info;
        const char* trace;
    } cases[] = {
        {"Tue, 04 Nov 2008 9:05:33 +0100", "String met info heeft geen tijd"},
        {"Tue, xx Nov 2008 14:05:33", "String met info begint niet met getal"},
        {"Tue, 04 Mrt 2008 14:05:33", "String met info heeft geen maand"},
        {"Tue, 04 Nov 1899 14:05:33", "String met info heeft geen jaar"},
        {"Tue, 31 Feb 2008 14:05:33", "String met info heeft geen geldige datum"},
        {"", "String met info begint niet met getal"},
    };
    for (const auto& c : cases) {
        // Cleared per case, so that lastTrace cannot return a message left by the previous one.
        test::ui().clear();
        EXPECT_EQ(LeesDateTimeInfo(c.info, "langENG|kort"), std::string(13, ' ')) << c.info;
        // A search with rfind from position 0 matches at the start only, so the trace must begin
        // with this message.
        EXPECT_EQ(lastTrace().rfind(c.trace, 0), 0u) << c.info << "\n" << lastTrace();
        EXPECT_NE(lastTrace().find("cInfo:\t" + std::string(c.info)), std::string::npos);
    }
}
