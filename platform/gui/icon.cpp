#include "platform/gui/icon.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include "platform/runtime/cp1252.h"

namespace zorv {

Icon::Icon(std::string_view resourceName) {
    const QString wanted = pathToQString(resourceName);
    const QDir dir(QStringLiteral(":/icons"));
    for (const QString& file : dir.entryList(QDir::Files)) {
        const QFileInfo info(file);
        if (info.completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0) {
            // Read as the format its suffix names: a reader left to detect the
            // format loads every image plugin to ask it first.
            QImageReader reader(dir.filePath(file), info.suffix().toLower().toLatin1());
            reader.setAutoDetectImageFormat(false);
            icon_ = QIcon(QPixmap::fromImage(reader.read()));
            return;
        }
    }
}

}  // namespace zorv
