/*
 * Turns a name or mask into rows describing what is on disk. Directory splits the pattern and
 * takes one of two ways: a plain name is looked up directly, while a mask reads the whole folder
 * and filters by name and then by attributes. Both ways build their rows with makeRow, so the
 * attribute letters come in one fixed order on which callers rely when they compare them as text.
 */
#include "lib/general/directory_rows.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "lib/general/paths.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/name_chars.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// Lets unique_ptr close the folder on each way out of Directory.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

DirRow makeRow(const std::string& name, const struct stat& st) {
    DirRow row;
    row.name = name;
    const bool dir = S_ISDIR(st.st_mode);
    row.size = dir ? 0 : static_cast<uint64_t>(st.st_size);
    std::tm tm{};
    const std::time_t t = st.st_mtim.tv_sec;
    localtime_r(&t, &tm);
    row.date = Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    row.time = buf;
    // Letters are added in the order D, H, R: a hidden folder is "DH", a hidden read-only file
    // "HR".
    if (dir) row.attributes += 'D';
    // The length test keeps "." from counting as hidden, and ".." is exempt by name.
    if (name.size() > 1 && name[0] == '.' && name != "..") row.attributes += 'H';
    if (!dir && (st.st_mode & S_IWUSR) == 0) row.attributes += 'R';
    return row;
}

bool wanted(const DirRow& row, std::string_view attributes) {
    const bool dir = Contains(row.attributes, "D");
    if (dir && !Contains(attributes, "D")) return false;
    const bool hidden = Contains(row.attributes, "H");
    if (hidden && !Contains(attributes, "H") && !Contains(attributes, "S")) return false;
    return true;
}

}  // namespace

bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool maskMatches(std::string_view mask, std::string_view name) {
    // "*.*" is handled before the matcher so that names without a dot, such as README, fit as
    // well.
    if (mask == "*.*" || mask == "*") return true;
    return nameMatches(mask, name, true);
}

std::vector<DirRow> Directory(std::string_view cPattern, std::string_view cAttributes) {
    std::vector<DirRow> rows;
    const std::string folder = LeesAlleenFileDir(cPattern);
    const std::string mask = LeesAlleenFileNm(cPattern);
    // A pattern that ends in its folder part names nothing, so the list is empty.
    if (mask.empty()) return rows;
    const std::string attrs = Upper(cAttributes);

    // Bypasses wanted, so a hidden entry is found by its exact name; only the folder test remains.
    // stat follows links, so a link to a folder counts as a folder.
    if (!hasWildcards(mask)) {
        struct stat st {};
        if (os::stat(pathToUtf8(std::string(cPattern)), &st) != 0) return rows;
        DirRow row = makeRow(mask, st);
        if (S_ISDIR(st.st_mode) && !Contains(attrs, "D")) return rows;
        rows.push_back(std::move(row));
        return rows;
    }

    const OsPath osFolder = pathToUtf8(folder.empty() ? std::string(".") : folder);
    std::unique_ptr<DIR, DirCloser> dir(os::opendir(osFolder));
    if (!dir) return rows;
    while (const auto e = os::readdir(dir.get())) {
        const std::string name = pathFromUtf8(e->name);
        if (!maskMatches(mask, name)) continue;
        struct stat st {};
        const OsPath full = osFolder / e->name;
        // stat fails on a link whose target is gone; lstat then describes the link itself, so it
        // is still listed. An entry that vanished since readdir fails both and is skipped.
        if (os::stat(full, &st) != 0 && os::lstat(full, &st) != 0) continue;
        DirRow row = makeRow(name, st);
        if (wanted(row, attrs)) rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(), [](const DirRow& a, const DirRow& b) {
        const std::string ua = Upper(a.name), ub = Upper(b.name);
        // Names equal but for case can coexist here; comparing the raw names then gives them a
        // fixed order.
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return rows;
}

}  // namespace zorv
