#include "lib/dialogs/file_bitmap.h"

#include <QFile>
#include <QImageReader>

#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"

namespace zorv {

FileBitmap::FileBitmap(const Value& cFileNm) {
    ZORV_ROUTINE("FILEBITMAP:INIT");
    const std::string name = cFileNm.isString() ? cFileNm.asString() : std::string();
    if (Empty(cFileNm) || !cFileNm.isString()) {
        ZORV_LINE();
        ToonMelding("E", "Er is geen filenaam opgegeven.");
    } else if (!fileExists(name)) {
        ZORV_LINE();
        ToonMelding("E", "Bestand " + name + " bestaat niet.");
    }
    if (name.empty()) return;
    // Read as a bitmap only: a reader left to detect the format loads every
    // image plugin to ask it first.
    QFile file;
    os::setFileName(file, pathToUtf8(name));
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    setHandle(reader.read());
}

Dimension FileBitmap::Size() const {
    const QImage* image = Handle();
    return image ? Dimension(image->width(), image->height()) : Dimension(0, 0);
}

void FileBitmap::Destroy() {
    setHandle(QImage());
}

}  // namespace zorv
