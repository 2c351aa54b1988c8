/*
 * Translates between OsPath, which can hold any bytes, and the QString names Qt's file classes
 * take. A name whose bytes do not survive the trip through QString is refused rather than altered:
 * isQtName makes that test, and qtName, setFileName and moveToTrash rest on it. For such a name
 * moveToTrash falls back to moving the file into the home trash itself. The resource readers at
 * the end accept only names that begin with ":/", Qt's prefix for compiled-in data.
 */
#include "os_qt_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <cerrno>
#include <ctime>
#include <string_view>

#include "os_files.h"

namespace zorv::os {
namespace {

// U+FFFD in UTF-8, the character that stands in a decoded name for bytes that could not be
// decoded.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decoding may lose bytes, so different names can give the same text; use the result for display
// or comparison unless isQtName holds.
QString decoded(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The user's own trash (XDG_DATA_HOME/Trash, else ~/.local/share/Trash), for
// a name Qt cannot take: the info file records the path percent-encoded,
// so every byte of it is kept.  A file on another file system is not moved.
bool moveToHomeTrash(const OsPath& path, OsPath& inTrash) {
    OsPath data = getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored just like an unset one.
    if (data.empty() || data.bytes().front() != '/') {
        const OsPath home = getenv("HOME");
        if (home.empty()) {
            errno = ENOENT;
            return false;
        }
        data = home / OsPath::fromOs(".local/share");
    }
    const OsPath trash = data / OsPath::fromOs("Trash");
    const OsPath files = trash / OsPath::fromOs("files");
    const OsPath info = trash / OsPath::fromOs("info");
    if (!create_directories(files, 0700) || !create_directories(info, 0700)) return false;

    // The record needs the full path, since the working folder of whoever restores the file is
    // unknown.
    const OsPath full = absolute(path);
    std::string base = full.bytes().substr(full.bytes().rfind('/') + 1);
    // A path that ends in "/" leaves no last part to name the entry by.
    if (base.empty()) {
        errno = EINVAL;
        return false;
    }
    // The slash is exempt from encoding, so "/tmp/a b" is recorded as "/tmp/a%20b".
    const QByteArray encoded = QByteArray::fromStdString(full.bytes()).toPercentEncoding("/");
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record =
        "[Trash Info]\nPath=" + encoded.toStdString() + "\nDeletionDate=" + when + "\n";

    // The info file is made first, and only where none is: it claims the name.
    for (int n = 1; n < 10000; ++n) {
        // Names already claimed get a number: "a.txt", then "a.txt.2", "a.txt.3" and so on up to
        // 9999.
        const std::string entry = n == 1 ? base : base + "." + std::to_string(n);
        const OsPath infoFile = info / OsPath::fromOs(entry + ".trashinfo");
        const int fd = open(infoFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a claimed name is worth another number; any other error would meet the next one
            // too.
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written =
            ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        ::close(fd);
        const OsPath target = files / OsPath::fromOs(entry);
        if (!written || exists(target) || rename(full, target) != 0) {
            // errno is read before unlink can overwrite it; a short write sets none, so EIO stands
            // for it. Removing the info file gives the claimed name back.
            const int saved = written ? errno : EIO;
            unlink(infoFile);
            errno = saved;
            return false;
        }
        inTrash = target;
        return true;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

bool isQtName(const OsPath& path) {
    const QByteArray bytes = QByteArray::fromStdString(path.bytes());
    // A lone byte 0xE9, for example, decodes to U+FFFD and encodes back as three other bytes, so
    // the comparison fails.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

std::optional<QString> qtName(const OsPath& path) {
    if (!isQtName(path)) return std::nullopt;
    return decoded(path.bytes());
}

OsPath fromQtName(const QString& name) {
    return OsPath::fromOs(QFile::encodeName(name).toStdString());
}

// Takes a name back from text Qt has shown, where U+FFFD may stand for lost bytes. When another
// entry of the folder looks the same, the text does not tell which was meant and the result is
// nullopt.
std::optional<OsPath> fromShownQtName(const QString& name) {
    const OsPath path = fromQtName(name);
    const std::string& bytes = path.bytes();
    // Each part that shows U+FFFD, in the folder the parts before it name.
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('/', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string_view part(bytes.data() + start, end - start);
        if (part.find(kReplacement) != std::string_view::npos) {
            const QString shown = decoded(part);
            // A first part without a folder before it is looked up in the working folder.
            const OsPath folder = OsPath::fromOs(start == 0 ? "." : bytes.substr(0, start));
            for (const OsPath& entry : directory_entries(folder))
                if (entry.bytes() != part && decoded(entry.bytes()) == shown) return std::nullopt;
        }
        start = end + 1;
    }
    return path;
}

bool setFileName(QFile& file, const OsPath& path) {
    const std::optional<QString> name = qtName(path);
    // A refused name clears the file's name, so a former one cannot be opened by mistake.
    file.setFileName(name.value_or(QString()));
    return name.has_value();
}
bool setFileName(QSaveFile& file, const OsPath& path) {
    const std::optional<QString> name = qtName(path);
    file.setFileName(name.value_or(QString()));
    return name.has_value();
}

QUrl fileUrl(const OsPath& path) {
    // Latin-1 holds every byte as one character: the text functions keep the bytes.
    const QByteArray clean =
        QDir::cleanPath(QString::fromLatin1(QByteArray::fromStdString(path.bytes()))).toLatin1();
    return QUrl::fromEncoded("file://" + clean.toPercentEncoding("/"), QUrl::StrictMode);
}

bool moveToTrash(const OsPath& path, OsPath& inTrash) {
    const std::optional<QString> name = qtName(path);
    // Qt would look for the altered name, so a name it cannot hold is moved by its bytes.
    if (!name) return moveToHomeTrash(path, inTrash);
    QString where;
    if (!QFile::moveToTrash(*name, &where)) return false;
    inTrash = fromQtName(where);
    return true;
}

std::optional<QByteArray> readResource(const QString& name) {
    // Without this test QFile would open an ordinary file of that name.
    if (!name.startsWith(QLatin1String(":/"))) return std::nullopt;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

QStringList resourceEntries(const QString& folder, const QStringList& filters) {
    if (!folder.startsWith(QLatin1String(":/"))) return {};
    // Lists files only, sorted by name; subfolders are left out.
    return QDir(folder).entryList(filters, QDir::Files, QDir::Name);
}

}  // namespace zorv::os
