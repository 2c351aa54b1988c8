/*
 * Reads the volume number out of a path and builds the path of another volume of the same set.
 * Both public functions split off the extension and test it before the digits of the stem, so
 * DATA001.z02 counts as volume 2. Only splitVolumePath looks at the disk, to settle names that fit
 * both forms.
 */
#include "platform/zipdll/split_volume_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv::zipdll {
namespace {

struct PathParts {
    std::string_view base;  // everything before the extension
    std::string_view ext;   // with its dot; "" when none
};

// A dot before the last separator belongs to a directory, so "a.b/c" has no extension.
PathParts split(std::string_view path) {
    const size_t sep = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
        return {path, {}};
    return {path.substr(0, dot), path.substr(dot)};
}

bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// ".z01", ".Z12", ".z100"
bool isZipSplitExt(std::string_view ext) {
    // Two digits or more must follow the letter, so ".zip" and ".z1" do not count.
    return ext.size() >= 4 && (ext[1] == 'z' || ext[1] == 'Z') && digits(ext.substr(2));
}

bool stemHasNumber(const PathParts& p) {
    const size_t sep = p.base.find_last_of("/\\");
    const std::string_view stem = sep == std::string_view::npos ? p.base : p.base.substr(sep + 1);
    return stem.size() >= 3 && digits(stem.substr(stem.size() - 3));
}

// The path is turned to forward slashes and UTF-8 for the file system call; the caller's string
// keeps its form.
bool exists(const std::string& ansiPath) {
    std::string path = ansiPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return os::is_regular_file(pathToUtf8(path));
}

std::string zipSplitName(std::string_view base, bool upper, uint32_t n) {
    char number[16];
    std::snprintf(number, sizeof number, "%02u", n);
    return std::string(base) + (upper ? ".Z" : ".z") + number;
}

}  // namespace

uint32_t splitVolumeNumber(std::string_view path) {
    const PathParts p = split(path);
    // At most nine digits are converted, so the value fits in 32 bits.
    if (isZipSplitExt(p.ext))
        return static_cast<uint32_t>(std::stoul(std::string(p.ext.substr(2)).substr(0, 9)));
    if (stemHasNumber(p))
        return static_cast<uint32_t>(std::stoul(std::string(p.base.substr(p.base.size() - 3))));
    return 0;
}

std::string splitVolumePath(std::string_view path, uint32_t n, bool last) {
    const PathParts p = split(path);
    if (isZipSplitExt(p.ext)) {
        const bool upper = p.ext[1] == 'Z';
        return last ? std::string(p.base) + (upper ? ".ZIP" : ".zip")
                    : zipSplitName(p.base, upper, n);
    }
    // New extensions follow the case of the old one: DATA.ZIP leads to DATA.Z01.
    const bool upper = p.ext.size() >= 2 && std::isupper(static_cast<unsigned char>(p.ext[1]));
    // PHOTO123.zip may be the last volume after PHOTO123.z01, so that file is looked for first. If
    // it is absent, volume 2 of DATA001.ZIP is DATA002.ZIP, and `last` makes no difference.
    if (stemHasNumber(p) && !exists(zipSplitName(p.base, upper, 1))) {
        char number[16];
        std::snprintf(number, sizeof number, "%03u", n % 1000);
        return std::string(p.base.substr(0, p.base.size() - 3)) + number + std::string(p.ext);
    }
    return last ? std::string(path) : zipSplitName(p.base, upper, n);
}

}  // namespace zorv::zipdll
