/*
 * Reads a bitmap file into memory, decodes it and hands the image to the Bitmap base through
 * setHandle. The constructor reports failures by message only, so a caller must test Handle() to
 * know whether an image is held. Size and Destroy work on that same handle.
 */
#include "lib/dialogs/file_bitmap.h"

#include <QBuffer>
#include <QImageReader>
#include <iterator>

#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {

FileBitmap::FileBitmap(const Value& cFileNm) {
    ZORV_ROUTINE("FILEBITMAP:INIT");
    const std::string name = cFileNm.isString() ? cFileNm.asString() : std::string();
    // Records that a message was already shown: a missing file still goes on to the read below,
    // and must not be reported twice.
    bool told = true;
    if (Empty(cFileNm) || !cFileNm.isString()) {
        ZORV_LINE();
        ToonMelding("E", "Er is geen filenaam opgegeven.");
    } else if (!fileExists(name)) {
        ZORV_LINE();
        ToonMelding("E", "Bestand " + name + " bestaat niet.");
    } else {
        told = false;
    }
    if (name.empty()) return;
    QByteArray bytes;
    if (auto in = os::ifstream(pathToUtf8(name), std::ios::binary); in.is_open())
        bytes = QByteArray::fromStdString(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // Read as a bitmap only: a reader left to detect the format loads every
    // image plugin to ask it first.
    QBuffer buffer(&bytes);
    // The buffer works on `bytes` itself, not on a copy, so the array must outlive the read.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    setHandle(reader.read());
    // A file that exists but cannot be opened also ends here, since its empty bytes decode to no
    // image.
    if (!Handle() && !told) {
        ZORV_LINE();
        ToonMelding("E", "Bestand " + name + " is geen bitmap of kan niet gelezen worden.");
    }
}

Dimension FileBitmap::Size() const {
    const QImage* image = Handle();
    return image ? Dimension(image->width(), image->height()) : Dimension(0, 0);
}

void FileBitmap::Destroy() {
    setHandle(QImage());
}

}  // namespace zorv
