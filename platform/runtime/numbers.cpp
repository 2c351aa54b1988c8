#include "platform/runtime/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace zorv {

std::string Str(double n, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    if (width < 1) width = 1;
    // Round half away from zero on the decimal value, as the runtime does.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double scale = decimals <= 15 ? kPowers[decimals] : std::pow(10.0, decimals);
    const double whole = n * scale;
    if (decimals <= 15 && std::isfinite(whole) && std::fabs(std::round(whole)) < 1e15) {
        // The rounded value as a whole number of the last decimal: its digits
        // with the point put in are exactly what the slow path prints.
        const double k = std::round(whole);
        uint64_t digits = static_cast<uint64_t>(std::fabs(k));
        char buf[40];
        char* p = buf + sizeof buf;
        int written = 0;
        do {
            if (written == decimals && decimals > 0) *--p = '.';
            *--p = static_cast<char>('0' + digits % 10);
            digits /= 10;
            ++written;
        } while (digits > 0 || written <= decimals);
        if (k < 0) *--p = '-';
        const size_t len = static_cast<size_t>(buf + sizeof buf - p);
        if (len > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
        std::string out(static_cast<size_t>(width) - len, ' ');
        out.append(p, len);
        return out;
    }
    double r = std::isfinite(whole) ? std::round(whole) / scale : n;
    if (r == 0) r = 0;  // no "-0"
    // Room for the 309 digits of the largest double, its sign, point and decimals.
    std::string buf(static_cast<size_t>(decimals) + 320, '\0');
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), r, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return std::string(static_cast<size_t>(width), '*');
    const size_t len = static_cast<size_t>(res.ptr - buf.data());
    if (len > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
    return std::string(static_cast<size_t>(width) - len, ' ') + buf.substr(0, len);
}

std::string NTrim(double n) {
    if (n == 0) return "0";
    char buf[400];
    // Whole numbers without decimals; others in the shortest form that reads back.
    const auto res = std::abs(n) < 1e15 && std::floor(n) == n
                         ? std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed, 0)
                         : std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("*");
}

double Val(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    std::string number;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        if (t[i] == '-') number += '-';
        ++i;
    }
    bool any = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        number += t[i++];
        any = true;
    }
    if (i < t.size() && t[i] == '.') {
        number += t[i++];
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            number += t[i++];
            any = true;
        }
    }
    if (!any) return 0;
    double v = 0;
    std::from_chars(number.data(), number.data() + number.size(), v);
    return v;
}

}  // namespace zorv
