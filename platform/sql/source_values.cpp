/*
 * Converts dates and texts between the forms found in data files and the program's own: ISO text,
 * Date values and Windows-1252. The functions share no state, and the parsers refuse bad input
 * with false or a null Date.
 */
#include "platform/sql/source_values.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime/cp1252.h"

namespace zorv::sql {

namespace {
constexpr int32_t julianOf18991230 = 2415019;
}

// Digits are filled in from the right, so year 987 gives "0987". Month and day must lie within 0
// to 99.
std::string ymdText(int y, int m, int d) {
    std::string t = "0000-00-00";
    for (int i = 3; i >= 0; --i, y /= 10) t[i] = static_cast<char>('0' + y % 10);
    t[5] = static_cast<char>('0' + m / 10), t[6] = static_cast<char>('0' + m % 10);
    t[8] = static_cast<char>('0' + d / 10), t[9] = static_cast<char>('0' + d % 10);
    return t;
}

std::string isoDate(Date d) {
    if (d.isNull()) return {};
    return ymdText(d.year(), d.month(), d.day());
}

bool dbfDate(std::string_view raw, int& y, int& m, int& d) {
    if (raw.size() != 8) return false;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (raw[i] < '0' || raw[i] > '9') return false;
        v[i] = raw[i] - '0';
    }
    // The parts are stored before the calendar check: "20240231" returns false but leaves 2024, 2
    // and 31 behind.
    y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], m = v[4] * 10 + v[5], d = v[6] * 10 + v[7];
    return isValidYmd(y, m, d);
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string ansiFromUtf8(std::string_view utf8) {
    return isAscii(utf8) ? std::string(utf8) : utf8ToAnsi(utf8);
}

std::string accessDateText(double days) {
    // Tested before the cast below, which is undefined for values outside int32_t.
    if (!std::isfinite(days) || std::fabs(days) > 3e6) return {};
    const double whole = std::trunc(days);
    const Date d = Date::fromJulian(julianOf18991230 + static_cast<int32_t>(whole));
    if (d.isNull() || d.year() < 1 || d.year() > 9999) return {};
    std::string text = isoDate(d);
    // The fraction counts forward even before the epoch: -1.25 is 1899-12-29 06:00:00.
    long secs = std::lround(std::fabs(days - whole) * 86400.0);
    // Rounding can reach 86400, which would print as 24:00:00.
    if (secs >= 86400) secs = 86399;
    if (secs > 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60,
                      secs % 60);
        text += buf;
    }
    return text;
}

std::string cellDateTimeText(const Cell& c) {
    std::string text = cellDateText(c);
    long secs = std::lround(c.number);
    // Seconds outside the day become midnight.
    if (secs < 0 || secs >= 86400) secs = 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
    return text + buf;
}

Date parseIsoDate(std::string_view text) {
    // Text after the tenth character is ignored, so a date followed by a time also parses.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return {};
    int parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8}, lens[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (size_t k = starts[i]; k < starts[i] + lens[i]; ++k) {
            if (text[k] < '0' || text[k] > '9') return {};
            parts[i] = parts[i] * 10 + (text[k] - '0');
        }
    return Date::fromYmd(parts[0], parts[1], parts[2]);
}

}  // namespace zorv::sql
