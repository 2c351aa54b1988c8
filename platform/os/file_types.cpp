/*
 * Maps a file name to a MIME type and looks up that type's description, icon or program. For the
 * program, fileTypeProgram goes through the type's names and the configuration files in order;
 * entriesFor lists the desktop entries a file gives, and programOf turns each into an executable.
 * The first one that is really installed wins.
 */
#include "platform/os/file_types.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"

namespace zorv {
namespace {

QMimeType mimeOf(const std::string& path) {
    // Matching by extension leaves the contents unread, so the file need not exist.
    return QMimeDatabase().mimeTypeForFile(pathToQString(path), QMimeDatabase::MatchExtension);
}

// The desktop entries listed for `mime` in one section of an INI-like file.
QStringList entriesFor(const QString& file, const QString& section, const QString& mime) {
    QFile f;
    os::setFileName(f, os::fromQtName(file));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            // Each header switches the state, so keys of other sections are passed over.
            inSection = line == section;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf('=');
        // The line "application/pdf=a.desktop;b.desktop;" yields two entries, as the empty part
        // after the last semicolon is dropped. The first matching line ends the search.
        if (eq > 0 && line.left(eq).trimmed() == mime)
            return line.mid(eq + 1).split(';', Qt::SkipEmptyParts);
    }
    return {};
}

// The program of a desktop entry's Exec line, as a full path.
QString programOf(const QString& entry, const QStringList& appDirs) {
    for (const QString& dir : appDirs) {
        QFile f;
        os::setFileName(f, os::fromQtName(dir + "/" + entry));
        // An entry missing from this folder may still be in a later one.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.startsWith("Exec=")) continue;
            // Keeps the first word and drops arguments: "Exec=okular %U" gives "okular".
            QString program = line.mid(5).section(' ', 0, 0, QString::SectionSkipEmpty);
            program.remove('"');
            // Empty when the program is not installed, which makes the caller try its next entry.
            return QStandardPaths::findExecutable(program);
        }
    }
    return {};
}

}  // namespace

std::string fileTypeName(const std::string& path) {
    const QMimeType mime = mimeOf(path);
    // The default type stands for an unrecognised name, so it counts as unknown.
    if (!mime.isValid() || mime.isDefault()) return {};
    return fromQString(mime.comment());
}

std::shared_ptr<Icon> fileTypeIcon(const std::string& path, bool large) {
    const QMimeType mime = mimeOf(path);
    if (!mime.isValid()) return nullptr;
    QIcon icon = QIcon::fromTheme(mime.iconName());
    // Themes often lack an icon for the exact type but have one for its family.
    if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull()) return nullptr;
    const int side = large ? 32 : 16;
    return std::make_shared<Icon>(QIcon(icon.pixmap(side, side)));
}

std::string fileTypeProgram(const std::string& path) {
    const QMimeType mime = mimeOf(path);
    if (!mime.isValid() || mime.isDefault()) return {};
    // Defaults from mimeapps.list (user first), then the cache of installed programs.
    QStringList configFiles;
    for (const QString& d :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        configFiles << d + "/mimeapps.list";
    QStringList appDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& d : appDirs) configFiles << d + "/mimeapps.list";
    // Configuration files may list a type under an older alias, so those are tried after the main
    // name.
    QStringList names = QStringList{mime.name()} + mime.aliases();
    for (const QString& name : names) {
        // For each name, every mimeapps.list is read before a cache, so a configured choice beats
        // a program that merely supports the type.
        for (const QString& f : configFiles)
            for (const QString& section :
                 {QStringLiteral("[Default Applications]"), QStringLiteral("[Added Associations]")})
                for (const QString& entry : entriesFor(f, section, name))
                    if (const QString p = programOf(entry, appDirs); !p.isEmpty())
                        return pathFromQString(p);
        for (const QString& d : appDirs)
            for (const QString& entry : entriesFor(d + "/mimeinfo.cache", "[MIME Cache]", name))
                if (const QString p = programOf(entry, appDirs); !p.isEmpty())
                    return pathFromQString(p);
    }
    return {};
}

}  // namespace zorv
