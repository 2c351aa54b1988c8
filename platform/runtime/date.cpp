/*
 * Converts calendar dates to Julian day numbers and back, and dates to text and back. A Date holds
 * just the day number, with 0 as the empty date, so year, month and day are worked out by civil on
 * each call. DToC and CToD follow the changeable pattern, while DToS and SToD have a fixed layout.
 * Both parsers finish in Date::fromYmd, which turns impossible days into the empty date.
 */
#include "platform/runtime/date.h"

#include <cctype>

namespace zorv {
namespace {

std::string& pattern() {
    static std::string p = "DD/MM/YYYY";
    return p;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

// Civil calendar from the Julian day number (Fliegel and Van Flandern).
void civil(int32_t jd, int& y, int& m, int& d) {
    int64_t l = jd + 68569;
    const int64_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const int64_t j = 80 * l / 2447;
    d = static_cast<int>(l - 2447 * j / 80);
    // j counts months from March as 1, so 11 and 12 are January and February. Then l is 1 and
    // moves them to month 1 or 2 of the next year. Day 2451545 arrives here with j = 11 and gives
    // 1 January 2000.
    l = j / 11;
    m = static_cast<int>(j + 2 - 12 * l);
    y = static_cast<int>(100 * (n - 49) + i + l);
}

}  // namespace

bool isValidYmd(int year, int month, int day) {
    // The month is checked before daysInMonth runs, because that function uses it as an array
    // index.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

Date Date::fromYmd(int year, int month, int day) {
    if (!isValidYmd(year, month, day)) return {};
    // a is 1 for January and February, which then count as months 10 and 11 of the year before, so
    // that a leap day falls at the year's end. 1 January 2000 gives y = 6799, m = 10 and day
    // number 2451545.
    const int64_t a = (14 - month) / 12;
    const int64_t y = year + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    Date d;
    d.julian_ =
        static_cast<int32_t>(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
    return d;
}

Date Date::fromJulian(int32_t julian) {
    Date d;
    d.julian_ = julian > 0 ? julian : 0;
    return d;
}

int Date::year() const {
    if (isNull()) return 0;
    int y, m, d;
    civil(julian_, y, m, d);
    return y;
}

int Date::month() const {
    if (isNull()) return 0;
    int y, m, d;
    civil(julian_, y, m, d);
    return m;
}

int Date::day() const {
    if (isNull()) return 0;
    int y, m, d;
    civil(julian_, y, m, d);
    return d;
}

int Date::dow() const {
    if (isNull()) return 0;
    // Day 2451545 gives 2451546 % 7 = 6, hence 7, a Saturday.
    return static_cast<int>((julian_ + 1) % 7) + 1;
}

Date Date::addDays(int32_t days) const {
    if (isNull()) return {};
    // A result of zero or less becomes the empty date.
    return fromJulian(julian_ + days);
}

std::string dateFormat() {
    return pattern();
}

void setDateFormat(std::string_view p) {
    pattern() = std::string(p);
}

std::string DToC(Date date) {
    const std::string& p = pattern();
    std::string out = p;
    if (date.isNull()) {
        for (char& c : out)
            if (c == 'D' || c == 'M' || c == 'Y') c = ' ';
        return out;
    }
    int y, m, d;
    civil(date.julian(), y, m, d);
    // Each run of one field letter is filled right to left with that field's digits.
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        size_t j = i;
        while (j < p.size() && p[j] == c) ++j;
        int v = c == 'D' ? d : c == 'M' ? m : c == 'Y' ? y : -1;
        if (v >= 0)
            for (size_t k = j; k > i; --k) {
                // A run shorter than the number keeps its last digits, so "YY" shows 2024 as "24";
                // a longer one gets leading zeros.
                out[k - 1] = static_cast<char>('0' + v % 10);
                v /= 10;
            }
        i = j;
    }
    return out;
}

Date CToD(std::string_view text) {
    const std::string& p = pattern();
    int y = 0, m = 0, d = 0, yDigits = 0;
    size_t t = 0;
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        size_t j = i;
        while (j < p.size() && p[j] == c) ++j;
        if (c == 'D' || c == 'M' || c == 'Y') {
            while (t < text.size() && text[t] == ' ') ++t;
            int v = 0, n = 0;
            // Fields take up to their width in digits; a year takes up to four.
            const size_t width = c == 'Y' ? 4 : j - i;
            while (t < text.size() && n < static_cast<int>(width) &&
                   std::isdigit(static_cast<unsigned char>(text[t]))) {
                v = v * 10 + (text[t++] - '0');
                ++n;
            }
            // The blank text DToC makes for the empty date ends here and so reads back as empty.
            if (n == 0) return {};
            if (c == 'D') d = v;
            if (c == 'M') m = v;
            if (c == 'Y') {
                y = v;
                // The number of digits typed decides about the century, not the value: "45"
                // becomes 2045, but "0045" stays year 45.
                yDigits = n;
            }
        } else {
            // One non-digit of any kind passes as separator, and it may be absent: under
            // DD/MM/YYYY both "31-12-1999" and "31121999" are read.
            if (t < text.size() && !std::isdigit(static_cast<unsigned char>(text[t]))) ++t;
        }
        i = j;
    }
    if (yDigits <= 2) y += y < 50 ? 2000 : 1900;  // two-digit years: 1950 to 2049
    return Date::fromYmd(y, m, d);
}

std::string DToS(Date date) {
    if (date.isNull()) return std::string(8, ' ');
    int y, m, d;
    civil(date.julian(), y, m, d);
    std::string out(8, '0');
    for (int i = 3, v = y; i >= 0; --i, v /= 10) out[i] = static_cast<char>('0' + v % 10);
    out[4] = static_cast<char>('0' + m / 10);
    out[5] = static_cast<char>('0' + m % 10);
    out[6] = static_cast<char>('0' + d / 10);
    out[7] = static_cast<char>('0' + d % 10);
    return out;
}

Date SToD(std::string_view text) {
    // Longer texts are accepted, but only the first eight characters count.
    if (text.size() < 8) return {};
    int v[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    size_t t = 0;
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < widths[f]; ++k, ++t) {
            if (!std::isdigit(static_cast<unsigned char>(text[t]))) return {};
            v[f] = v[f] * 10 + (text[t] - '0');
        }
    return Date::fromYmd(v[0], v[1], v[2]);
}

}  // namespace zorv
