#include "lib/viewer/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace zorv {

namespace {

// `n` in fixed notation from its shortest exact digits: 1e308 is 1 and 308
// zeros, not the double's binary expansion.
std::string shortestFixed(double n) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::scientific);
    const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    const size_t e = s.find('e');
    int exponent = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    std::string out, digits;
    for (char c : s.substr(0, e)) {
        if (c == '-')
            out += c;
        else if (c != '.')
            digits += c;
    }
    if (exponent < 0) {
        out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
        return out;
    }
    const auto whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) return out.append(digits).append(whole - digits.size(), '0');
    return out.append(digits, 0, whole).append(1, '.').append(digits, whole);
}

// The fixed decimal text `fixed` ("-12.345", "7") with exactly `decimals`
// decimals, rounded half away from zero on the text; no minus for a zero.
std::string roundFixed(std::string_view s, int decimals) {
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

// A number as a file stores it as text ("-12.50", "1.5E+3", " 7") in fixed
// notation, every digit kept, without leading zeros ("0.5", "-1500"); ""
// when it is no plain decimal number or its exponent is out of reach.
std::string exactFixed(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    std::string digits;
    int point = -1;  // digits before the point
    size_t i = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c == '.' && point < 0)
            point = static_cast<int>(digits.size());
        else
            break;
    }
    if (digits.empty()) return {};
    if (point < 0) point = static_cast<int>(digits.size());
    if (i < t.size()) {
        if (t[i] != 'e' && t[i] != 'E') return {};
        int exponent = 0;
        const char* from = t.data() + i + 1;
        if (from < t.data() + t.size() && *from == '+') {
            ++from;
            if (from < t.data() + t.size() && *from == '-') return {};  // one sign only
        }
        const auto r = std::from_chars(from, t.data() + t.size(), exponent);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || exponent > 400 ||
            exponent < -400)
            return {};
        point += exponent;
    }
    // the point at `point` of `digits`, padded with zeros on either side
    if (point < 0) {
        digits.insert(0, static_cast<size_t>(-point), '0');
        point = 0;
    }
    if (static_cast<size_t>(point) > digits.size()) digits.resize(static_cast<size_t>(point), '0');
    std::string whole = digits.substr(0, static_cast<size_t>(point));
    std::string frac = digits.substr(static_cast<size_t>(point));
    const size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? "0" : whole.substr(first);
    std::string out = negative ? "-" + whole : whole;
    if (!frac.empty()) out.append(1, '.').append(frac);
    return out;
}

// `fixed` right-aligned in `length` with `decimals` decimals, losing
// decimals until it fits; the whole number when even that is wider.
std::string fitDeclared(std::string_view fixed, int length, int decimals) {
    const size_t width = length > 0 ? static_cast<size_t>(length) : 1;
    std::string text;
    for (int d = decimals < 0 ? 0 : decimals; d >= 0; --d) {
        text = roundFixed(fixed, d);
        if (text.size() <= width) return std::string(width - text.size(), ' ') + text;
    }
    return text;  // even the whole number is wider than the column
}

}  // namespace

std::string declaredNumberText(double n, int length, int decimals) {
    if (!std::isfinite(n)) return {};
    return fitDeclared(shortestFixed(n), length, decimals);
}

std::string declaredNumberText(std::string_view stored, int length, int decimals) {
    const std::string fixed = exactFixed(stored);
    return fixed.empty() ? std::string() : fitDeclared(fixed, length, decimals);
}

std::string storedNumberText(std::string_view stored) {
    std::string fixed = exactFixed(stored);
    const size_t point = fixed.find('.');
    if (point != std::string::npos) {
        // trailing zeros of the decimals say nothing of the value
        while (fixed.back() == '0') fixed.pop_back();
        if (fixed.back() == '.') fixed.pop_back();
    }
    if (fixed == "-0") fixed = "0";
    return fixed;
}

bool keepsDeclaredLayout(std::string_view t, int length, int decimals) {
    if (length <= 0 || decimals < 0 || t.empty() || t.size() > static_cast<size_t>(length))
        return false;
    // one pass: this runs for every number cell of an export
    const bool negative = t.front() == '-';
    int wholeDigits = 0, fracDigits = -1, significant = 0;
    bool leadingZero = false;
    for (size_t i = negative ? 1 : 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.') {
            if (fracDigits >= 0 || wholeDigits == 0) return false;
            fracDigits = 0;
            continue;
        }
        if (c < '0' || c > '9') return false;
        if (fracDigits >= 0) {
            ++fracDigits;
        } else {
            if (wholeDigits == 1 && leadingZero) return false;  // leading zeros go
            leadingZero = wholeDigits == 0 && c == '0';
            ++wholeDigits;
        }
        if (significant > 0 || c != '0') ++significant;
    }
    if (wholeDigits == 0) return false;
    if (fracDigits < 0 ? decimals != 0 : decimals == 0 || fracDigits != decimals) return false;
    return !negative || significant > 0;  // minus zero is written without its sign
}

std::string shortestNumberText(double n) {
    if (!std::isfinite(n)) return {};
    if (n == 0) return "0";  // also for -0
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    // Count the significant digits of the shortest form.
    int digits = 0;
    bool leading = true;
    for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (leading && *p == '0') continue;
        leading = false;
        ++digits;
    }
    if (digits <= 15) return shortestFixed(n);
    return std::string(buf, r.ptr);
}

std::string numberWithin(double n, int width, int decimals) {
    if (!std::isfinite(n)) return {};
    const size_t w = width > 0 ? static_cast<size_t>(width) : 1;
    std::string text =
        decimals >= 0 ? declaredNumberText(n, width, decimals) : shortestNumberText(n);
    if (text.size() > w) {
        // exponent form: the shortest digits, then fewer until it fits
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::scientific);
        text.assign(buf, r.ptr);
        for (int precision = 16; text.size() > w && precision >= 0; --precision) {
            r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::scientific, precision);
            text.assign(buf, r.ptr);
        }
    }
    if (text.size() < w) text.insert(0, w - text.size(), ' ');
    return text;
}

std::string isoDateText(Date d) {
    std::string out;
    appendIsoDate(out, d);
    return out;
}

void appendIsoDate(std::string& out, Date d) {
    if (d.isNull()) return;
    const int y = d.year(), m = d.month(), day = d.day();
    if (y < 0 || y > 9999) {
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day);
        out.append(buf, static_cast<size_t>(n));
        return;
    }
    const char text[10] = {static_cast<char>('0' + y / 1000),
                           static_cast<char>('0' + y / 100 % 10),
                           static_cast<char>('0' + y / 10 % 10),
                           static_cast<char>('0' + y % 10),
                           '-',
                           static_cast<char>('0' + m / 10),
                           static_cast<char>('0' + m % 10),
                           '-',
                           static_cast<char>('0' + day / 10),
                           static_cast<char>('0' + day % 10)};
    out.append(text, sizeof text);
}

}  // namespace zorv
