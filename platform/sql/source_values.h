#pragma once
// Values as the data sources hand them over: dates as ISO text.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/date.h"
#include "platform/sql/data_source.h"

namespace zorv::sql {

/// "YYYY-MM-DD", or "" for the empty date.
std::string isoDate(Date d);
/// An Access date (days since 1899-12-30, time as fraction) as "YYYY-MM-DD",
/// with " HH:MM:SS" when it has a time of day; "" when out of range.
std::string accessDateText(double days);
/// The year, month and day of a dBASE date field; false when it holds no valid date.
bool dbfDate(std::string_view raw, int& y, int& m, int& d);
/// "YYYY-MM-DD" of a valid date.
std::string ymdText(int y, int m, int d);
/// "YYYY-MM-DD" of a date cell (YYYYMMDD as a whole number).
inline std::string cellDateText(const Cell& c) {
    return ymdText(static_cast<int>(c.integer / 10000), static_cast<int>(c.integer / 100 % 100),
                   static_cast<int>(c.integer % 100));
}
/// "YYYY-MM-DD HH:MM:SS" of a date-time cell (seconds since midnight in `number`).
std::string cellDateTimeText(const Cell& c);
/// "YYYY-MM-DD" of a date cell, "YYYY-MM-DD HH:MM:SS" of a date-time cell.
inline std::string cellDateOrTimeText(const Cell& c) {
    return c.kind == Cell::Kind::DateTime ? cellDateTimeText(c) : cellDateText(c);
}
/// A currency value (ten-thousandths) as exact decimal text with four decimals.
inline std::string currencyText(int64_t scaled) {
    const bool negative = scaled < 0;
    const uint64_t v = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string digits = std::to_string(v);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    digits.insert(digits.size() - 4, 1, '.');
    return negative ? "-" + digits : digits;
}
/// Whether every byte is below 0x80 (the same text in UTF-8 and in every single-byte code page).
bool isAscii(std::string_view text);
/// UTF-8 text as Windows-1252, without conversion work for plain ASCII.
std::string ansiFromUtf8(std::string_view utf8);
/// The date at the start of an ISO text ("YYYY-MM-DD..."); the empty date when it is none.
Date parseIsoDate(std::string_view text);

}  // namespace zorv::sql
