#include "platform/runtime/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zorv {

std::string Str(double n, int width, int decimals)
{
    if (decimals < 0) decimals = 0;
    if (width < 1) width = 1;
    // Round half away from zero on the decimal value, as the runtime does.
    const double scale = std::pow(10.0, decimals);
    double r = std::round(n * scale) / scale;
    if (r == 0) r = 0;  // no "-0"
    char buf[400];
    const int len = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, r);
    if (len < 0 || len > width) return std::string(static_cast<size_t>(width), '*');
    return std::string(buf, static_cast<size_t>(len));
}

std::string NTrim(double n)
{
    if (n == 0) return "0";
    if (std::floor(n) == n && std::fabs(n) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", n);
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", n);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.6f", n);
        s = buf;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

double Val(std::string_view t)
{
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
