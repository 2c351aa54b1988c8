#pragma once
// Qt's file classes over an OsPath (see os_files.h), and the files built into
// the program, which are not in the file system.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "os_path.h"

class QDir;
class QFile;
class QFileInfo;
class QSaveFile;

namespace zorv::os {

/// The name as Qt's file classes take it, and the file classes over it.
QString qtName(const OsPath& path);
/// A name from Qt's file classes in the file system's spelling.
OsPath fromQtName(const QString& name);
void setFileName(QFile& file, const OsPath& path);
void setFileName(QSaveFile& file, const OsPath& path);
QFileInfo fileInfo(const OsPath& path);
QDir dir(const OsPath& path);

/// Moves a file to the trash; `inTrash` is where it went (relative when the
/// trash is a folder of the working folder).
bool moveToTrash(const OsPath& path, OsPath& inTrash);

/// A file built into the program (":/..."), which is not in the file system.
std::optional<QByteArray> readResource(const QString& name);
/// The names in a resource folder matching `filters`, sorted.
QStringList resourceEntries(const QString& folder, const QStringList& filters = {});

}  // namespace zorv::os
