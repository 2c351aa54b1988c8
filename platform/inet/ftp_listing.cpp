/*
 * Turns single lines of a server's folder listing into FtpListEntry values, without keeping any
 * state between lines. One entry point reads MLSD facts, the other looks at the first character
 * and hands the line to a DOS or a Unix reader. Each reader gives up on the whole line at the
 * first field it cannot accept, so a caller gets a complete entry or nothing. Both entry points
 * drop "." and "..". The name test is separate: the parsers do not apply it, so a returned name
 * may still fail it.
 */
#include "platform/inet/ftp_listing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

namespace zorv::inet {
namespace {

std::string_view trimLineEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// An empty text is not a number, so a missing field fails here like a malformed one.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::optional<int64_t> number(std::string_view s) {
    // Eighteen digits stay below the int64_t maximum of about 9.2e18, so the loop cannot overflow;
    // longer texts are refused, not cut.
    if (!allDigits(s) || s.size() > 18) return std::nullopt;
    int64_t n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// Nothing is checked here: the caller must have shown that the range lies inside `s` and holds
// digits.
int digits(std::string_view s, size_t pos, size_t count) {
    int n = 0;
    for (size_t i = pos; i < pos + count; ++i) n = n * 10 + (s[i] - '0');
    return n;
}

std::string clock(int h, int m, int s) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

// Compares without regard to case, but folds `a` alone, so `b` must be given in lower case.
bool lower(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// Splits off the next field separated by blanks; the rest stays in `s`.
std::string_view nextField(std::string_view& s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    const size_t end = s.find(' ');
    std::string_view field = s.substr(0, end);
    // The blank that ended the field stays in `s`; the next call skips it, together with any
    // padding.
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    return field;
}

// Months count from 1, so 0 can mean "not a month" and serve as false.
int monthOf(std::string_view m) {
    static constexpr std::array<const char*, 12> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    for (size_t i = 0; i < names.size(); ++i)
        if (lower(m, names[i])) return static_cast<int>(i) + 1;
    return 0;
}

std::optional<FtpListEntry> unixLine(std::string_view s, Date today) {
    // perms links owner group size month day year-or-time name; owner and
    // group may be missing, so the month is searched after a number.
    struct Field {
        size_t begin, end;
    };
    // Offsets are kept instead of texts because the name is later cut from `s` by position, with
    // its inner blanks intact.
    std::vector<Field> fields;
    size_t pos = 0;
    while (fields.size() < 9 && pos < s.size()) {
        while (pos < s.size() && s[pos] == ' ') ++pos;
        if (pos >= s.size()) break;
        const size_t end = std::min(s.find(' ', pos), s.size());
        fields.push_back({pos, end});
        pos = end;
    }
    const auto text = [&](size_t i) {
        return s.substr(fields[i].begin, fields[i].end - fields[i].begin);
    };
    if (fields.empty()) return std::nullopt;
    const std::string_view perms = text(0);
    if (perms.size() < 10 || (perms[0] != '-' && perms[0] != 'd' && perms[0] != 'l'))
        return std::nullopt;
    size_t at = 0;
    // With owner and group the month is field 5, with one of them missing field 4. The number
    // required before it is the size; it keeps a group called "mar" after a textual owner from
    // passing as the month. The bound `i + 2` guarantees that day and year exist.
    for (size_t i = 2; i + 2 < fields.size() && i <= 5; ++i)
        if (monthOf(text(i)) && allDigits(text(i - 1))) {
            at = i;
            break;
        }
    // The second test refuses a line that ends with the year or time; it also keeps the later cut
    // at `end + 1` inside `s`.
    if (at == 0 || fields[at + 2].end >= s.size()) return std::nullopt;
    FtpListEntry e;
    const auto size = number(text(at - 1));
    const auto day = number(text(at + 1));
    if (!size || !day || *day < 1 || *day > 31) return std::nullopt;
    e.size = *size;
    const int month = monthOf(text(at));
    const std::string_view yt = text(at + 2);
    int year = 0;
    if (yt.size() == 5 && yt[2] == ':' && allDigits(yt.substr(0, 2)) && allDigits(yt.substr(3))) {
        const int h = digits(yt, 0, 2), m = digits(yt, 3, 2);
        if (h > 23 || m > 59) return std::nullopt;
        e.time = clock(h, m, 0);
        year = today.isNull() ? 1970 : today.year();
        const Date candidate = Date::fromYmd(year, month, static_cast<int>(*day));
        // A line with a time has no year, so this year is tried first. If today is 10 March 2024,
        // "Dec 24" would lie ahead and becomes 2023, while "Mar 11" stays in 2024: the one day of
        // slack allows for a server whose clock is ahead.
        if (!today.isNull() && !candidate.isNull() && candidate > today.addDays(1)) --year;
    } else if (yt.size() == 4 && allDigits(yt)) {
        year = digits(yt, 0, 4);
        e.time = clock(0, 0, 0);
    } else {
        return std::nullopt;
    }
    e.date = Date::fromYmd(year, month, static_cast<int>(*day));
    if (e.date.isNull()) return std::nullopt;
    // The name is everything after the one blank that follows the year or time.
    std::string name(s.substr(fields[at + 2].end + 1));
    if (perms[0] == 'l') {
        // A link is listed as "name -> target"; the target is cut off.
        const size_t arrow = name.find(" -> ");
        if (arrow != std::string::npos) name.resize(arrow);
    }
    e.name = name;
    e.directory = perms[0] == 'd';
    return e;
}

std::optional<FtpListEntry> dosLine(std::string_view s) {
    // MM-DD-YY  HH:MM(AM|PM)  <DIR>|size  name
    std::string_view d = nextField(s);
    std::string_view t = nextField(s);
    std::string_view kind = nextField(s);
    // The length is tested before any indexing: 8 is MM-DD-YY, 10 has a four-digit year. Fields
    // missing from a short line are empty and fail here or below.
    if (d.size() != 8 && d.size() != 10) return std::nullopt;
    if (d[2] != '-' || d[5] != '-' || !allDigits(d.substr(0, 2)) || !allDigits(d.substr(3, 2)) ||
        !allDigits(d.substr(6)))
        return std::nullopt;
    if (t.size() != 7 || t[2] != ':' || !allDigits(t.substr(0, 2)) || !allDigits(t.substr(3, 2)))
        return std::nullopt;
    const std::string_view ampm = t.substr(5);
    if (!lower(ampm, "am") && !lower(ampm, "pm")) return std::nullopt;
    int year = digits(d, 6, d.size() - 6);
    // Two-digit years pivot at 70: 69 becomes 2069, 70 becomes 1970.
    if (d.size() == 8) year += year < 70 ? 2000 : 1900;
    FtpListEntry e;
    e.date = Date::fromYmd(year, digits(d, 0, 2), digits(d, 3, 2));
    int h = digits(t, 0, 2);
    const int m = digits(t, 3, 2);
    if (e.date.isNull() || h < 1 || h > 12 || m > 59) return std::nullopt;
    // Hour 12 counts as 0 before the PM shift: 12:05AM gives 00:05, 12:05PM gives 12:05 and
    // 01:05PM gives 13:05.
    if (h == 12) h = 0;
    if (lower(ampm, "pm")) h += 12;
    e.time = clock(h, m, 0);
    if (kind == "<DIR>") {
        e.directory = true;
    } else {
        // Any other marker in angle brackets is not a number, so its line is refused.
        const auto size = number(kind);
        if (!size) return std::nullopt;
        e.size = *size;
    }
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    e.name = std::string(s);
    return e;
}

}  // namespace

bool usableName(std::string_view name) {
    if (name.empty()) return false;
    // Bytes from 0x80 up pass, which keeps UTF-8 names usable.
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::optional<FtpListEntry> parseMlsdLine(std::string_view line) {
    line = trimLineEnd(line);
    // The first blank ends the facts, so the name may itself hold blanks, ";" or "=".
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view facts = line.substr(0, blank);
    FtpListEntry e;
    e.name = std::string(line.substr(blank + 1));
    bool typed = false;
    while (!facts.empty()) {
        const size_t semi = facts.find(';');
        const std::string_view fact = facts.substr(0, semi);
        // Works with or without a ";" after the last fact; unknown facts are passed over.
        facts.remove_prefix(semi == std::string_view::npos ? facts.size() : semi + 1);
        const size_t eq = fact.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = fact.substr(0, eq), value = fact.substr(eq + 1);
        if (lower(key, "type")) {
            if (lower(value, "file")) {
                typed = true;
            } else if (lower(value, "dir")) {
                typed = true;
                e.directory = true;
            } else {
                return std::nullopt;  // cdir, pdir and links of other kinds
            }
        } else if (lower(key, "size")) {
            const auto n = number(value);
            if (!n) return std::nullopt;
            e.size = *n;
        } else if (lower(key, "modify")) {
            // Digits after the first 14 characters, such as a fraction of a second, are ignored.
            if (value.size() < 14 || !allDigits(value.substr(0, 14))) return std::nullopt;
            std::tm tm{};
            tm.tm_year = digits(value, 0, 4) - 1900;
            tm.tm_mon = digits(value, 4, 2) - 1;
            tm.tm_mday = digits(value, 6, 2);
            tm.tm_hour = digits(value, 8, 2);
            tm.tm_min = digits(value, 10, 2);
            tm.tm_sec = digits(value, 12, 2);
            if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
                tm.tm_min > 59 || tm.tm_sec > 60)
                return std::nullopt;
            // The server's time is UTC; shown as local time.
            const time_t t = timegm(&tm);
            // Date and time must both come from the converted value: 23:30 UTC is 01:30 on the
            // next day in a zone two hours ahead.
            std::tm local{};
            if (!localtime_r(&t, &local)) return std::nullopt;
            e.date = Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
            e.time = clock(local.tm_hour, local.tm_min, local.tm_sec);
        }
    }
    if (!typed) return std::nullopt;
    // Done after the loop because the facts may come in any order, with the size before or after
    // the type.
    if (e.directory) e.size = 0;
    if (e.name == "." || e.name == "..") return std::nullopt;
    return e;
}

std::optional<FtpListEntry> parseListLine(std::string_view line, Date today) {
    line = trimLineEnd(line);
    if (line.empty()) return std::nullopt;
    std::optional<FtpListEntry> e;
    // Unix lines begin with a type letter or "-", DOS lines with the month's digits. The emptiness
    // test above must come first, as `front()` needs a character.
    if (std::isdigit(static_cast<unsigned char>(line.front())))
        e = dosLine(line);
    else
        e = unixLine(line, today);
    if (e && (e->name == "." || e->name == "..")) return std::nullopt;
    return e;
}

}  // namespace zorv::inet
