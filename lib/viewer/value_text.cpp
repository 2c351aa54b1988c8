#include "lib/viewer/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/runtime/numbers.h"

namespace zorv {

std::string declaredNumberText(double n, int length, int decimals) {
    if (!std::isfinite(n)) return {};
    for (int d = decimals < 0 ? 0 : decimals; d >= 0; --d) {
        std::string text = Str(n, length, d);
        if (text.find('*') == std::string::npos) return text;
    }
    char buf[400];
    const int len = std::snprintf(buf, sizeof buf, "%.0f", n);
    return len > 0 ? std::string(buf, static_cast<size_t>(len)) : std::string();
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
