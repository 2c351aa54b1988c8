/*
 * Keeps the desktop's XBEL list of recent files up to date by loading the whole document, changing
 * or adding one bookmark and writing it all back. A file is recognised by its URL, so the same
 * encoding must be used for looking up and for storing. The new text replaces the old list only in
 * the final commit.
 */
#include "platform/os/recent_documents.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"

namespace zorv {

std::string recentDocumentsFile() {
    return pathFromQString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           "/recently-used.xbel";
}

bool addRecentDocument(const std::string& path) {
    const OsPath listPath = pathToUtf8(recentDocumentsFile());
    // The path is made absolute first, so that one file gets the same href whatever the current
    // directory is; a blank becomes %20.
    const QString href = os::fileUrl(os::absolute(pathToUtf8(path))).toString(QUrl::FullyEncoded);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

    QDomDocument doc;
    QFile in;
    os::setFileName(in, listPath);
    // The tests run from left to right: a list that cannot be opened, is not well-formed XML or
    // has another root element is replaced by an empty xbel document.
    if (!in.open(QIODevice::ReadOnly) || !doc.setContent(&in) ||
        doc.documentElement().tagName() != "xbel") {
        doc = QDomDocument();
        doc.appendChild(
            doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
        QDomElement root = doc.createElement("xbel");
        root.setAttribute("version", "1.0");
        root.setAttribute("xmlns:bookmark",
                          "http://www.freedesktop.org/standards/desktop-bookmarks");
        root.setAttribute("xmlns:mime", "http://www.freedesktop.org/standards/shared-mime-info");
        doc.appendChild(root);
    }
    in.close();
    QDomElement root = doc.documentElement();

    QDomElement bookmark;
    for (QDomElement b = root.firstChildElement("bookmark"); !b.isNull();
         b = b.nextSiblingElement("bookmark"))
        if (b.attribute("href") == href) bookmark = b;
    // A new bookmark carries its MIME type and the registering application; an existing one keeps
    // these and its "added" time.
    if (bookmark.isNull()) {
        bookmark = doc.createElement("bookmark");
        bookmark.setAttribute("href", href);
        bookmark.setAttribute("added", now);
        QDomElement info = doc.createElement("info");
        QDomElement meta = doc.createElement("metadata");
        meta.setAttribute("owner", "http://freedesktop.org");
        QDomElement mime = doc.createElement("mime:mime-type");
        mime.setAttribute("type", QMimeDatabase().mimeTypeForFile(pathToQString(path)).name());
        meta.appendChild(mime);
        QDomElement apps = doc.createElement("bookmark:applications");
        QDomElement app = doc.createElement("bookmark:application");
        const QString appName = QCoreApplication::applicationName();
        app.setAttribute("name", appName);
        app.setAttribute("exec", "'" + appName + " %u'");
        app.setAttribute("modified", now);
        app.setAttribute("count", "1");
        apps.appendChild(app);
        meta.appendChild(apps);
        info.appendChild(meta);
        bookmark.appendChild(info);
        root.appendChild(bookmark);
    }
    // These two are set on both paths, new and existing, and from the same moment as "added", so a
    // new entry has three equal times.
    bookmark.setAttribute("modified", now);
    bookmark.setAttribute("visited", now);

    // QSaveFile writes to a temporary file and renames it in commit(). A failed write also makes
    // commit() return false, so its result covers the write above it and the old list stays in
    // place.
    QSaveFile out;
    os::setFileName(out, listPath);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(doc.toByteArray(2));
    return out.commit();
}

}  // namespace zorv
