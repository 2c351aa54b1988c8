/*
 * Converts dates and times to and from the packed MS-DOS form and reads a file's modification time
 * in it. A date word holds the years since 1980 in 7 bits, the month in 4 and the day in 5; a time
 * word holds hours in 5 bits, minutes in 6 and half the seconds in 5. The 32-bit form has the date
 * in its upper half, so later local times compare greater.
 */
#include "lib/zip/kiv_dates.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/zip/kiv_paths.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/name_chars.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// Reads up to two characters as a number; a part beyond the end counts as 0, so "13:45" has 0
// seconds.
int partAt(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    std::string part(text.substr(at, 2));
    return std::atoi(part.c_str());
}

// The path of the first entry matching a name with wildcards (sorted by name, case ignored).
std::string firstMatch(const std::string& name) {
    // A plain name passes unchecked; whether it exists shows only in the caller's stat.
    if (name.find_first_of("*?") == std::string::npos) return name;
    const std::string folder = KivExtractFilePath(name);
    const std::string mask = name.substr(folder.size());
    std::vector<std::string> hits;
    for (const OsPath& entry :
         os::directory_entries(pathToUtf8(folder.empty() ? std::string(".") : folder))) {
        const std::string entryName = pathFromUtf8(entry);
        // A leading "." is matched only by a "." of the mask itself.
        if (StartsWith(entryName, ".") && !StartsWith(mask, ".")) continue;
        if (nameMatches(mask, entryName, true)) hits.push_back(entryName);
    }
    if (hits.empty()) return {};
    // Directory order is not fixed, so the hits are sorted; names differing only in case are
    // ordered by their exact text to keep the choice definite.
    std::sort(hits.begin(), hits.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = Upper(a), ub = Upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return folder + hits.front();
}

}  // namespace

uint16_t KivDate2PackedWord(Date date) {
    if (date.isNull() || date.year() < 1980) return 0;
    // 2024-03-15 gives 44 << 9 | 3 << 5 | 15 = 22639.
    return static_cast<uint16_t>((((date.year() - 1980) & 0x7F) << 9) | (date.month() << 5) |
                                 date.day());
}

uint16_t KivTime2PackedWord(std::string_view time) {
    const int h = partAt(time, 0), m = partAt(time, 3), s = partAt(time, 6);
    // 13:45:31 gives 26624 + 1440 + 15 = 28079; halving drops the odd second, so it reads back as
    // 13:45:30.
    return static_cast<uint16_t>((h << 11) + (m << 5) + s / 2);
}

Date KivPackedWord2Date(uint16_t word) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", (word >> 9) + 1980, (word >> 5) & 0x0F,
                  word & 0x1F);
    return SToD(buf);
}

std::string KivPackedWord2Time(uint16_t word) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", word >> 11, (word >> 5) & 0x3F,
                  (word & 0x1F) * 2);
    return buf;
}

uint32_t kivPackLocalTime(time_t moment) {
    std::tm tm{};
    if (!localtime_r(&moment, &tm)) return 0;
    const int year = tm.tm_year + 1900;
    // Seven bits of year reach from 1980 to 1980 + 127 = 2107.
    if (year < 1980 || year > 2107) return 0;
    const uint32_t date =
        static_cast<uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    const uint32_t time =
        static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return date << 16 | time;
}

bool kivUnpackLocalTime(uint32_t packed, time_t& moment) {
    const uint16_t date = static_cast<uint16_t>(packed >> 16);
    const uint16_t time = static_cast<uint16_t>(packed & 0xFFFF);
    const int year = (date >> 9) + 1980, month = (date >> 5) & 0x0F, day = date & 0x1F;
    const int hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
    // The bit fields can hold more than a real moment, such as hour 31, and mktime would carry the
    // excess into the next day instead of failing.
    if (!isValidYmd(year, month, day) || hour > 23 || minute > 59 || second > 59) return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    moment = std::mktime(&tm);
    return moment != static_cast<time_t>(-1);
}

uint32_t KivGetFileDateTime(std::string_view name) {
    const std::string path = firstMatch(std::string(name));
    if (path.empty()) return 0;
    struct stat st {};
    // A directory gives 0, as does a name that matches nothing.
    if (os::stat(pathToUtf8(path), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
    return kivPackLocalTime(st.st_mtim.tv_sec);
}

}  // namespace zorv
