#pragma once
// Qt's file classes over an OsPath (see os_files.h), and the files built into
// the program, which are not in the file system.  Qt turns the bytes of a
// name that is not valid UTF-8 into U+FFFD, which names another file: such a
// name never reaches Qt, and a name from Qt that holds U+FFFD is taken only
// when no such name can be meant.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "os_path.h"

class QFile;
class QSaveFile;
class QUrl;

namespace zorv::os {

/// Whether Qt's file classes take the name as it is (it is valid UTF-8).
bool isQtName(const OsPath& path);
/// The name as Qt's file classes take it; nothing when they cannot (isQtName).
std::optional<QString> qtName(const OsPath& path);
/// A name from Qt's file classes in the file system's spelling.
OsPath fromQtName(const QString& name);
/// A name that a Qt dialog or file model shows, in the file system's
/// spelling; nothing when a part of it that shows U+FFFD may stand for a
/// name on disk that is not UTF-8 (Qt shows those the same).
std::optional<OsPath> fromShownQtName(const QString& name);
/// Sets the file's name; false, with the name left empty, when Qt cannot take it.
bool setFileName(QFile& file, const OsPath& path);
bool setFileName(QSaveFile& file, const OsPath& path);
/// The file: address of a path from the root, byte for byte ("." and ".."
/// resolved as text).
QUrl fileUrl(const OsPath& path);

/// Moves a file to the trash; `inTrash` is where it went (relative when the
/// trash is a folder of the working folder).  A name Qt cannot take goes to
/// the user's own trash under its exact bytes.
bool moveToTrash(const OsPath& path, OsPath& inTrash);

/// A file built into the program (":/..."), which is not in the file system.
std::optional<QByteArray> readResource(const QString& name);
/// The names in a resource folder matching `filters`, sorted.
QStringList resourceEntries(const QString& folder, const QStringList& filters = {});

}  // namespace zorv::os
