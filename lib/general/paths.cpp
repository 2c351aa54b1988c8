/*
 * Splits path texts at their last separator and answers questions about folders through the file
 * system. The splitting functions work on the text alone; CurDriveDir returns folders ending in
 * "/", so that a name can be appended directly, as FileCurDir does.
 */
#include "lib/general/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "lib/general/drives.h"
#include "lib/general/file_ops.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

size_t lastSeparator(std::string_view path) {
    const size_t p = path.find_last_of("/\\");
    return p;
}

}  // namespace

std::string LeesAlleenFileDir(std::string_view cPath) {
    const size_t p = lastSeparator(cPath);
    return p == std::string_view::npos ? std::string() : std::string(cPath.substr(0, p + 1));
}

std::string LeesAlleenFileNm(std::string_view cPath) {
    const size_t p = lastSeparator(cPath);
    return std::string(p == std::string_view::npos ? cPath : cPath.substr(p + 1));
}

std::string LeesAlleenFileExt(std::string_view cPath) {
    // The point is sought in the name only, so "map.old/lijst" has no extension.
    const std::string name = LeesAlleenFileNm(cPath);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CurDriveDir(std::optional<std::string_view> cDrive) {
    if (cDrive) {
        const std::string folder = driveCurrentFolder(*cDrive);
        if (folder.empty()) return {};
        return folder.back() == '/' ? folder : folder + "/";
    }
    const OsPath cwd = os::getcwd();
    if (cwd.empty()) return {};
    std::string dir = pathFromUtf8(cwd);
    // The root folder already ends in "/" and must not get a second one.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool IsDir(std::string_view cPath) {
    if (cPath.empty()) return false;
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return os::stat(pathToUtf8(cPath), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileCurDir(std::string_view cFileNm) {
    // An empty name is refused, as the path tested would otherwise be the folder itself.
    return !cFileNm.empty() && fileExists(CurDriveDir() + std::string(cFileNm));
}

std::string LeesHogereDir(std::string_view cPath) {
    if (!IsDir(cPath)) return {};
    std::string dir(cPath);
    // For "/a/b/" the closing separator goes first and then the last name, which leaves "/a/". The
    // root becomes empty, fails the last test and gives "". The path is not empty here, because
    // IsDir refuses that, so back() is valid.
    if (isPathSeparator(dir.back())) dir.pop_back();
    if (lastSeparator(dir) != std::string::npos)
        while (!dir.empty() && !isPathSeparator(dir.back())) dir.pop_back();
    return IsDir(dir) ? dir : std::string();
}

}  // namespace zorv
