/*
 * Checks locale items looked up by number under a forced locale, which each test lifts again at
 * its end so that it does not carry over.
 */
#include "platform/os/locale_info.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace zorv;

TEST(OsLocaleInfo, ItemsOfTheCLocaleAndUnknownItems) {
    setLocaleOverride("C");
    EXPECT_EQ(localeItem(0x38), "January");
    EXPECT_EQ(localeItem(0x4F), "Dec");
    EXPECT_EQ(localeItem(0x7), "");
    EXPECT_EQ(localeItem(0x50), "");
    EXPECT_EQ(localeItem(0), "");
    setLocaleOverride(std::nullopt);
}

TEST(OsLocaleInfo, CurrencySymbolWithoutItsPlaceMark) {
    const locale_t nl = newlocale(LC_ALL_MASK, "nl_NL.UTF-8", nullptr);
    if (!nl) GTEST_SKIP() << "SKIPPED: locale nl_NL.UTF-8 is not generated";
    freelocale(nl);
    setLocaleOverride("nl_NL.UTF-8");
    // The euro sign comes back as its single cp1252 byte, not as UTF-8.
    EXPECT_EQ(localeItem(0x14), "\x80");
    EXPECT_EQ(localeItem(0x15), "EUR");
    setLocaleOverride(std::nullopt);
}
