#include "platform/sql/source_values.h"

#include <cmath>
#include <cstdio>

namespace zorv::sql {

namespace {
constexpr int32_t julianOf18991230 = 2415019;
}

std::string isoDate(Date d)
{
    if (d.isNull()) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return buf;
}

std::string accessDateText(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3e6) return {};
    const double whole = std::trunc(days);
    const Date d = Date::fromJulian(julianOf18991230 + static_cast<int32_t>(whole));
    if (d.isNull() || d.year() < 1 || d.year() > 9999) return {};
    std::string text = isoDate(d);
    long secs = std::lround(std::fabs(days - whole) * 86400.0);
    if (secs >= 86400) secs = 86399;
    if (secs > 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
        text += buf;
    }
    return text;
}

Date parseIsoDate(std::string_view text)
{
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
