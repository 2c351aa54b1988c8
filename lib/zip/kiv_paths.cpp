/*
 * Takes path texts apart and joins them by plain character scans. The extracting functions for
 * name and folder share lastSeparator, and the extension scan uses the same separatesAt test, so
 * they agree on where the last part of a path begins. KivIsDir alone asks the file system.
 */
#include "lib/zip/kiv_paths.h"

#include <sys/stat.h>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the character at `i` separates: "/", "\" or the colon of a leading drive.
bool separatesAt(std::string_view p, size_t i) {
    const char c = p[i];
    // A colon separates only as the second character after a letter: in "C:x" it does, in "ab:c"
    // it does not.
    return c == '/' || c == '\\' || (c == ':' && i == 1 && isLetter(p[0]));
}

// Index of the last separator, or npos.
size_t lastSeparator(std::string_view p) {
    // The test lowers i before the body runs, so index 0 is visited and the unsigned counter does
    // not wrap inside the loop.
    for (size_t i = p.size(); i-- > 0;)
        if (separatesAt(p, i)) return i;
    return std::string_view::npos;
}

std::string slashes(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace

std::string KivExtractFileExt(std::string_view path) {
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == '.') return std::string(path.substr(i));
        // A separator met before a dot means the dot belongs to a folder: "a.b/c" has no
        // extension.
        if (separatesAt(path, i)) return {};
    }
    return {};
}

std::string KivExtractFileName(std::string_view path) {
    const size_t sep = lastSeparator(path);
    std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    const size_t dot = name.rfind('.');
    // Only the last dot cuts: "dir/a.tar.gz" gives "a.tar", while ".profile" gives "".
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::string KivExtractFilePath(std::string_view path) {
    const size_t sep = lastSeparator(path);
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string KivExtractFileDrive(std::string_view path) {
    if (path.size() >= 3 && path[1] == ':' && isLetter(path[0]))
        return std::string(path.substr(0, 2));
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        // The search starts after the two leading backslashes, so it finds the end of the server
        // name; the next one ends the share. "\\srv\pub\x" gives "\\srv\pub".
        const size_t server = path.find('\\', 2);
        if (server == std::string_view::npos) return std::string(path);
        const size_t share = path.find('\\', server + 1);
        return std::string(share == std::string_view::npos ? path : path.substr(0, share));
    }
    return {};
}

std::string KivConcatDir(std::string_view directory, std::string_view name) {
    const std::string dir = slashes(directory);
    const std::string file = slashes(name);
    std::string out;
    // The cases leave one slash at the joint: "a/" with "/b", "a" with "/b" and "a" with "b" all
    // give "a/b". An empty folder adds none, so "b" stays relative.
    if (!file.empty() && file.front() == '/')
        out = !dir.empty() && dir.back() == '/' ? dir + file.substr(1) : dir + file;
    else if (!dir.empty() && dir.back() == '/')
        out = dir + file;
    else if (dir.empty())
        out = file;
    else
        out = dir + "/" + file;
    // The size test keeps the root "/", and the colon test keeps "C:/", which would otherwise
    // shrink to "C:".
    if (out.size() > 1 && out.back() == '/' && out[out.size() - 2] != ':') out.pop_back();
    return out;
}

std::string KivReplaceForwardSlash(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

bool KivIsDir(std::string_view path) {
    struct stat st {};
    return !path.empty() && os::stat(pathToUtf8(path), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace zorv
