#include "platform/gui/icon.h"

#include <QDir>
#include <QFileInfo>

#include "platform/runtime/cp1252.h"

namespace zorv {

Icon::Icon(std::string_view resourceName) {
    const QString wanted = toQString(resourceName);
    const QDir dir(QStringLiteral(":/icons"));
    for (const QString& file : dir.entryList(QDir::Files)) {
        if (QFileInfo(file).completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0) {
            icon_ = QIcon(QPixmap(dir.filePath(file)));
            return;
        }
    }
}

}  // namespace zorv
