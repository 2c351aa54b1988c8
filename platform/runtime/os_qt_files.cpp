#include "os_qt_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <cerrno>
#include <string_view>

#include "os_files.h"

namespace zorv::os {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

QString decoded(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

bool isQtName(const OsPath& path) {
    const QByteArray bytes = QByteArray::fromStdString(path.bytes());
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

std::optional<QString> qtName(const OsPath& path) {
    if (!isQtName(path)) return std::nullopt;
    return decoded(path.bytes());
}

OsPath fromQtName(const QString& name) {
    return OsPath::fromOs(QFile::encodeName(name).toStdString());
}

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
    if (!name) {
        errno = EILSEQ;
        return false;
    }
    QString where;
    if (!QFile::moveToTrash(*name, &where)) return false;
    inTrash = fromQtName(where);
    return true;
}

std::optional<QByteArray> readResource(const QString& name) {
    if (!name.startsWith(QLatin1String(":/"))) return std::nullopt;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

QStringList resourceEntries(const QString& folder, const QStringList& filters) {
    if (!folder.startsWith(QLatin1String(":/"))) return {};
    return QDir(folder).entryList(filters, QDir::Files, QDir::Name);
}

}  // namespace zorv::os
