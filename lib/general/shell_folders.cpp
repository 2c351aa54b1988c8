/*
 * Looks up the user's special folders through Qt and swaps the documents folder for the "MyDocs/"
 * prefix and back. A lookup goes from folder number to Qt location to a cleaned path, which must
 * be an existing directory at the end. No result is kept here between calls. PadCompress and
 * PadExpand get the documents folder through GetMyDocuments and return the path unchanged when
 * there is none.
 */
#include "lib/general/shell_folders.h"

#include <QDir>
#include <QStandardPaths>

#include "lib/general/paths.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr std::string_view kPrefix = "MyDocs/";
constexpr std::string_view kWindowsPrefix = "MyDocs\\";

bool location(int32_t nFolder, QStandardPaths::StandardLocation* out) {
    switch (nFolder) {
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY:
            *out = QStandardPaths::DesktopLocation;
            return true;
        case CSIDL_PERSONAL:
            *out = QStandardPaths::DocumentsLocation;
            return true;
        case CSIDL_MYMUSIC:
            *out = QStandardPaths::MusicLocation;
            return true;
        case CSIDL_MYVIDEO:
            *out = QStandardPaths::MoviesLocation;
            return true;
        case CSIDL_FONTS:
            *out = QStandardPaths::FontsLocation;
            return true;
        case CSIDL_TEMPLATES:
            *out = QStandardPaths::TemplatesLocation;
            return true;
        case CSIDL_APPDATA:
            *out = QStandardPaths::GenericConfigLocation;
            return true;
        case CSIDL_LOCAL_APPDATA:
            *out = QStandardPaths::GenericDataLocation;
            return true;
        case CSIDL_INTERNET_CACHE:
            *out = QStandardPaths::GenericCacheLocation;
            return true;
        case CSIDL_MYPICTURES:
            *out = QStandardPaths::PicturesLocation;
            return true;
        case CSIDL_PROFILE:
            *out = QStandardPaths::HomeLocation;
            return true;
        default:
            // `out` stays untouched here, so the caller must test the result before using it.
            return false;
    }
}

// The documents folder when there is one (with "/"), else "".
std::string documentsOrEmpty() {
    const std::string docs = GetMyDocuments();
    // A length of 1 is the "/" that stands for no folder; passed on, it would make PadCompress
    // replace a plain slash.
    return docs.size() > 1 ? docs : std::string();
}

}  // namespace

std::string GetShellFolder(int32_t nFolder, bool lCreate) {
    QStandardPaths::StandardLocation where{};
    if (!location(nFolder, &where)) return {};
    QString path = QStandardPaths::writableLocation(where);
    if (path.isEmpty()) return {};
    const OsPath folder = os::fromQtName(QDir::cleanPath(path));
    if (lCreate) os::create_directories(folder);
    // Settles both modes: a failed creation ends in "" here as well.
    if (!os::is_directory(folder)) return {};
    // The loop below stops at length 1, so the root folder keeps its "/".
    std::string out = pathFromUtf8(folder);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string GetMyDocuments() {
    const std::string docs = GetShellFolder(CSIDL_PERSONAL, false);
    // An empty result becomes "/", and a root folder does not become "//".
    return docs == "/" ? docs : docs + "/";
}

std::string PadCompress(std::string_view cPath) {
    const std::string docs = documentsOrEmpty();
    if (docs.empty()) return std::string(cPath);
    // With documents in "/home/u/Docs/", the path "/home/u/Docs/a.txt" becomes "MyDocs/a.txt".
    return StrTran(cPath, docs, kPrefix);
}

std::string PadExpand(std::string_view cPath) {
    // Other paths return before the folder is looked up on disk.
    if (!StartsWith(cPath, kPrefix) && !StartsWith(cPath, kWindowsPrefix))
        return std::string(cPath);
    const std::string docs = documentsOrEmpty();
    if (docs.empty()) return std::string(cPath);
    return StrTran(StrTran(cPath, kPrefix, docs), kWindowsPrefix, docs);
}

}  // namespace zorv
