/*
 * Asks for country, language, currency and month texts under a chosen locale and compares them
 * with fixed values. The fixture sets a Dutch override before each of its tests and clears it
 * afterwards; the last test works without override and steers through LC_ALL. Tests that need the
 * Dutch locale are skipped on systems where it has not been generated.
 */
#include "lib/general/locale_texts.h"

#include <gtest/gtest.h>

#include <clocale>

#include "platform/os/locale_info.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

namespace {

bool dutchLocaleGenerated() {
    const locale_t loc = newlocale(LC_ALL_MASK, "nl_NL.UTF-8", nullptr);
    if (loc) freelocale(loc);
    return loc != nullptr;
}

struct LocaleTextsTest : ::testing::Test {
    void SetUp() override {
        if (!dutchLocaleGenerated()) GTEST_SKIP() << "SKIPPED: locale nl_NL.UTF-8 is not generated";
        setLocaleOverride("nl_NL.UTF-8");
    }
    // GoogleTest calls this even when SetUp skipped the test.
    void TearDown() override { setLocaleOverride(std::nullopt); }
};

}  // namespace

TEST_F(LocaleTextsTest, DutchNetherlandsLocale) {
    EXPECT_EQ(Locale_AbbreviatedEnglishCountryRegion(), "NLD");
    EXPECT_EQ(Locale_EnglishCountryRegion(), "Netherlands");
    EXPECT_EQ(Locale_EnglishLanguageNameISO639(), "Dutch");
    EXPECT_EQ(Locale_CurrencySymbol(), "\x80") << "the euro sign in Windows-1252";
    EXPECT_EQ(Locale_CurrencySymbolISO4217(), "EUR");
    EXPECT_EQ(Locale_NativeJanuary(), "januari");
    EXPECT_EQ(Locale_NativeMarch(), "maart");
    EXPECT_EQ(Locale_NativeDecember(), "december");
    EXPECT_EQ(Locale_NativeAbbreviatedMarch(), "mrt");
    EXPECT_EQ(Locale_NativeAbbreviatedOctober(), "okt");
    // Month items are consecutive and start at January, so + 4 is May and + 11 is December.
    EXPECT_EQ(Locale_Infomation(LOCALE_SMONTHNAME1 + 4), "mei");
    EXPECT_EQ(Locale_Infomation(LOCALE_SABBREVMONTHNAME1 + 11), "dec");
    EXPECT_EQ(Locale_Infomation(LOCALE_SABBREVCTRYNAME), "NLD");
}

TEST_F(LocaleTextsTest, ItemsTheLocaleDoesNotHave) {
    EXPECT_EQ(Locale_Native13Month(), "");
    EXPECT_EQ(Locale_NativeAbbreviated13Month(), "");
    EXPECT_EQ(Locale_EnglishCurrencyName(), "");
    EXPECT_EQ(Locale_Infomation(0xFFFF), "");
}

// An unknown locale name gives empty texts. It does not fall back to the user's own locale.
TEST_F(LocaleTextsTest, OtherLocalesGiveOtherCodes) {
    setLocaleOverride("C");
    EXPECT_NE(Locale_AbbreviatedEnglishCountryRegion(), "NLD");
    setLocaleOverride("xx_NOWHERE");
    EXPECT_EQ(Locale_AbbreviatedEnglishCountryRegion(), "");
    EXPECT_EQ(Locale_NativeJanuary(), "");
}

TEST(LocaleTextsUser, TheUsersLocaleComesFromTheEnvironment) {
    if (!dutchLocaleGenerated()) GTEST_SKIP() << "SKIPPED: locale nl_NL.UTF-8 is not generated";
    // With an override in place LC_ALL would not decide the outcome.
    setLocaleOverride(std::nullopt);
    setenv("LC_ALL", "nl_NL.UTF-8", 1);
    EXPECT_EQ(Locale_AbbreviatedEnglishCountryRegion(), "NLD");
    // The change must show in the very next call, so the user's locale may not be remembered
    // between calls.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Locale_AbbreviatedEnglishCountryRegion(), "");
    unsetenv("LC_ALL");
}
