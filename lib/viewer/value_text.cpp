#include "lib/viewer/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace zorv {

namespace {

// The shortest exact decimal text of `n` (fixed notation) with exactly
// `decimals` decimals, rounded half away from zero on that text, so that a
// number read from decimal text is written from the same digits.
std::string withDecimals(double n, int decimals) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    const size_t point = s.find('.');
    std::string whole(s.substr(0, point));
    std::string frac(point == std::string_view::npos ? std::string_view() : s.substr(point + 1));
    const auto d = static_cast<size_t>(decimals);
    if (frac.size() > d) {
        const bool up = frac[d] >= '5';
        frac.resize(d);
        if (up) {
            std::string digits = whole + frac;
            size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i == 0)
                digits.insert(0, 1, '1');
            else
                ++digits[i - 1];
            whole = digits.substr(0, digits.size() - d);
            frac = digits.substr(digits.size() - d);
        }
    }
    frac.resize(d, '0');
    std::string out = whole + (d > 0 ? "." + frac : std::string());
    if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(0, 1, '-');
    return out;
}

}  // namespace

std::string declaredNumberText(double n, int length, int decimals) {
    if (!std::isfinite(n)) return {};
    const size_t width = length > 0 ? static_cast<size_t>(length) : 1;
    std::string text;
    for (int d = decimals < 0 ? 0 : decimals; d >= 0; --d) {
        text = withDecimals(n, d);
        if (text.size() <= width) return std::string(width - text.size(), ' ') + text;
    }
    return text;  // even the whole number is wider than the column
}

std::string shortestNumberText(double n) {
    if (!std::isfinite(n)) return {};
    if (n == 0) return "0";  // also for -0
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    // Count the significant digits of the shortest form.
    int digits = 0;
    bool leading = true;
    for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (leading && *p == '0') continue;
        leading = false;
        ++digits;
    }
    if (digits <= 15) r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string isoDateText(Date d) {
    if (d.isNull()) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return buf;
}

}  // namespace zorv
