#include "platform/gui/icon.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"

namespace zorv {

Icon::Icon(std::string_view resourceName) {
    const QString wanted = pathToQString(resourceName);
    for (const QString& file : os::resourceEntries(QStringLiteral(":/icons"))) {
        const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
        const QString base = dot < 0 ? file : file.left(dot);
        if (base.compare(wanted, Qt::CaseInsensitive) == 0) {
            // Read as the format its suffix names: a reader left to detect the
            // format loads every image plugin to ask it first.
            std::optional<QByteArray> bytes = os::readResource(QStringLiteral(":/icons/") + file);
            if (!bytes) return;
            QBuffer buffer(&*bytes);
            QImageReader reader(&buffer,
                                (dot < 0 ? QString() : file.mid(dot + 1)).toLower().toLatin1());
            reader.setAutoDetectImageFormat(false);
            icon_ = QIcon(QPixmap::fromImage(reader.read()));
            return;
        }
    }
}

}  // namespace zorv
