#pragma once
// Values as the data sources hand them over: dates as ISO text.

#include <string>
#include <string_view>

#include "platform/runtime/date.h"

namespace zorv::sql {

/// "YYYY-MM-DD", or "" for the empty date.
std::string isoDate(Date d);
/// An Access date (days since 1899-12-30, time as fraction) as "YYYY-MM-DD",
/// with " HH:MM:SS" when it has a time of day; "" when out of range.
std::string accessDateText(double days);
/// A dBASE date field ("YYYYMMDD") as "YYYY-MM-DD"; "" when it holds no valid date.
std::string dbfDateText(std::string_view raw);
/// Whether every byte is below 0x80 (the same text in UTF-8 and in every single-byte code page).
bool isAscii(std::string_view text);
/// UTF-8 text as Windows-1252, without conversion work for plain ASCII.
std::string ansiFromUtf8(std::string_view utf8);
/// The date at the start of an ISO text ("YYYY-MM-DD..."); the empty date when it is none.
Date parseIsoDate(std::string_view text);

}  // namespace zorv::sql
