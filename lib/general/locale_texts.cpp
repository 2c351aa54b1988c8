/*
 * Returns texts of the locale, such as currency, month names and country, by asking localeItem for
 * a fixed item number. The named functions all go through Locale_Infomation and keep nothing, so
 * each call asks again.
 */
#include "lib/general/locale_texts.h"

#include "platform/os/locale_info.h"

namespace zorv {

std::string Locale_Infomation(uint32_t nLCType) {
    return localeItem(nLCType);
}

std::string Locale_CurrencySymbol() {
    return Locale_Infomation(0x14);
}
std::string Locale_CurrencySymbolISO4217() {
    return Locale_Infomation(0x15);
}
std::string Locale_EnglishCurrencyName() {
    return Locale_Infomation(0x1007);
}
std::string Locale_EnglishLanguageNameISO639() {
    return Locale_Infomation(0x1001);
}
// The thirteenth month, which only some calendars have, does not follow December in the numbering:
// 0x43 + 1 is the abbreviated January.
std::string Locale_Native13Month() {
    return Locale_Infomation(0x100E);
}
std::string Locale_NativeAbbreviated13Month() {
    return Locale_Infomation(0x100F);
}
// The full month names are numbered in a row from 0x38 to 0x43, so month m is 0x38 + m - 1: May is
// 0x38 + 4 = 0x3C.
std::string Locale_NativeJanuary() {
    return Locale_Infomation(0x38);
}
std::string Locale_NativeFebruary() {
    return Locale_Infomation(0x39);
}
std::string Locale_NativeMarch() {
    return Locale_Infomation(0x3A);
}
std::string Locale_NativeApril() {
    return Locale_Infomation(0x3B);
}
std::string Locale_NativeMay() {
    return Locale_Infomation(0x3C);
}
std::string Locale_NativeJune() {
    return Locale_Infomation(0x3D);
}
std::string Locale_NativeJuly() {
    return Locale_Infomation(0x3E);
}
std::string Locale_NativeAugust() {
    return Locale_Infomation(0x3F);
}
std::string Locale_NativeSeptember() {
    return Locale_Infomation(0x40);
}
std::string Locale_NativeOctober() {
    return Locale_Infomation(0x41);
}
std::string Locale_NativeNovember() {
    return Locale_Infomation(0x42);
}
std::string Locale_NativeDecember() {
    return Locale_Infomation(0x43);
}
// The abbreviated names follow directly, from 0x44 to 0x4F, each 12 above its full name: May is
// 0x3C + 12 = 0x48.
std::string Locale_NativeAbbreviatedJanuary() {
    return Locale_Infomation(0x44);
}
std::string Locale_NativeAbbreviatedFebruary() {
    return Locale_Infomation(0x45);
}
std::string Locale_NativeAbbreviatedMarch() {
    return Locale_Infomation(0x46);
}
std::string Locale_NativeAbbreviatedApril() {
    return Locale_Infomation(0x47);
}
std::string Locale_NativeAbbreviatedMay() {
    return Locale_Infomation(0x48);
}
std::string Locale_NativeAbbreviatedJune() {
    return Locale_Infomation(0x49);
}
std::string Locale_NativeAbbreviatedJuly() {
    return Locale_Infomation(0x4A);
}
std::string Locale_NativeAbbreviatedAugust() {
    return Locale_Infomation(0x4B);
}
std::string Locale_NativeAbbreviatedSeptember() {
    return Locale_Infomation(0x4C);
}
std::string Locale_NativeAbbreviatedOctober() {
    return Locale_Infomation(0x4D);
}
std::string Locale_NativeAbbreviatedNovember() {
    return Locale_Infomation(0x4E);
}
std::string Locale_NativeAbbreviatedDecember() {
    return Locale_Infomation(0x4F);
}
std::string Locale_EnglishCountryRegion() {
    return Locale_Infomation(0x1002);
}
// HtmlOutFile::FileClose compares this text with "NLD" to choose between Dutch and English, so it
// has to stay the three-letter form.
std::string Locale_AbbreviatedEnglishCountryRegion() {
    return Locale_Infomation(0x7);
}

}  // namespace zorv
