#include "os_qt_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zorv::os {

QString qtName(const OsPath& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.bytes()));
}
OsPath fromQtName(const QString& name) {
    return OsPath::fromOs(QFile::encodeName(name).toStdString());
}
void setFileName(QFile& file, const OsPath& path) {
    file.setFileName(qtName(path));
}
void setFileName(QSaveFile& file, const OsPath& path) {
    file.setFileName(qtName(path));
}
QFileInfo fileInfo(const OsPath& path) {
    return QFileInfo(qtName(path));
}
QDir dir(const OsPath& path) {
    return QDir(qtName(path));
}

bool moveToTrash(const OsPath& path, OsPath& inTrash) {
    QString where;
    if (!QFile::moveToTrash(qtName(path), &where)) return false;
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
