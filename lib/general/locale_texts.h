#pragma once
// Texts of the user's locale: currency, language, month names and country.

#include <cstdint>
#include <string>

namespace zorv {

/// Locale item numbers (LCTYPE).
inline constexpr uint32_t LOCALE_SABBREVCTRYNAME = 0x7;
inline constexpr uint32_t LOCALE_SCURRENCY = 0x14;
inline constexpr uint32_t LOCALE_SINTLSYMBOL = 0x15;
inline constexpr uint32_t LOCALE_SMONTHNAME1 = 0x38;
inline constexpr uint32_t LOCALE_SABBREVMONTHNAME1 = 0x44;
inline constexpr uint32_t LOCALE_SENGLANGUAGE = 0x1001;
inline constexpr uint32_t LOCALE_SENGCOUNTRY = 0x1002;
inline constexpr uint32_t LOCALE_SENGCURRNAME = 0x1007;
inline constexpr uint32_t LOCALE_SMONTHNAME13 = 0x100E;
inline constexpr uint32_t LOCALE_SABBREVMONTHNAME13 = 0x100F;

/// The text of a locale item of the user's locale; "" when the locale has no such item.
std::string Locale_Infomation(uint32_t nLCType);

/// The local currency symbol.
std::string Locale_CurrencySymbol();
/// The ISO 4217 currency code.
std::string Locale_CurrencySymbolISO4217();
/// The English currency name.
std::string Locale_EnglishCurrencyName();
/// The English name of the language.
std::string Locale_EnglishLanguageNameISO639();
/// The native name of a thirteenth month.
std::string Locale_Native13Month();
/// The abbreviated name of a thirteenth month.
std::string Locale_NativeAbbreviated13Month();
/// The native name of January.
std::string Locale_NativeJanuary();
/// The native name of February.
std::string Locale_NativeFebruary();
/// The native name of March.
std::string Locale_NativeMarch();
/// The native name of April.
std::string Locale_NativeApril();
/// The native name of May.
std::string Locale_NativeMay();
/// The native name of June.
std::string Locale_NativeJune();
/// The native name of July.
std::string Locale_NativeJuly();
/// The native name of August.
std::string Locale_NativeAugust();
/// The native name of September.
std::string Locale_NativeSeptember();
/// The native name of October.
std::string Locale_NativeOctober();
/// The native name of November.
std::string Locale_NativeNovember();
/// The native name of December.
std::string Locale_NativeDecember();
/// The abbreviated native name of January.
std::string Locale_NativeAbbreviatedJanuary();
/// The abbreviated native name of February.
std::string Locale_NativeAbbreviatedFebruary();
/// The abbreviated native name of March.
std::string Locale_NativeAbbreviatedMarch();
/// The abbreviated native name of April.
std::string Locale_NativeAbbreviatedApril();
/// The abbreviated native name of May.
std::string Locale_NativeAbbreviatedMay();
/// The abbreviated native name of June.
std::string Locale_NativeAbbreviatedJune();
/// The abbreviated native name of July.
std::string Locale_NativeAbbreviatedJuly();
/// The abbreviated native name of August.
std::string Locale_NativeAbbreviatedAugust();
/// The abbreviated native name of September.
std::string Locale_NativeAbbreviatedSeptember();
/// The abbreviated native name of October.
std::string Locale_NativeAbbreviatedOctober();
/// The abbreviated native name of November.
std::string Locale_NativeAbbreviatedNovember();
/// The abbreviated native name of December.
std::string Locale_NativeAbbreviatedDecember();
/// The English country name.
std::string Locale_EnglishCountryRegion();
/// The three-letter country code ("NLD" selects Dutch texts).
std::string Locale_AbbreviatedEnglishCountryRegion();

}  // namespace zorv
