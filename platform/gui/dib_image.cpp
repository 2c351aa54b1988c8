/*
 * Holds a picture as a `QImage` and loads, measures, crops and encodes it. A failed load or an
 * empty crop leaves a null image, which `save` and `write` refuse by returning false. All the
 * saving methods go through `save`, which encodes through `write` before it touches the file.
 */
#include "platform/gui/dib_image.h"

#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {

DibImage DibImage::fromData(const QByteArray& bytes) {
    DibImage d;
    d.image_.loadFromData(bytes);
    return d;
}

DibImage DibImage::fromImage(const QImage& picture) {
    DibImage d;
    // `QImage` shares its pixels until one side changes them, so this is cheap even for a large
    // picture.
    d.image_ = picture;
    return d;
}

QSize DibImage::sizeOfData(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) return {};
    // Many formats carry the size in their header, which spares decoding the pixels.
    const QSize size = reader.size();
    if (size.isValid()) return size;
    // A format that tells its size only when decoded.
    allowLargeImages();
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

DibImage DibImage::blank(QSize size) {
    DibImage d;
    // Only the size is recorded; there are no pixels, so saving such a picture returns false.
    d.size_ = size;
    return d;
}

void DibImage::allowLargeImages() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return;
    // Half of the physical memory in megabytes, the unit Qt's limit uses: 8 GiB gives 4096.
    // Widening to `long long` comes before the product, and the cap below keeps the result within
    // an `int`.
    const long long halfInMb = static_cast<long long>(pages) * pageSize / 2 / (1024 * 1024);
    const int limit = static_cast<int>(std::min<long long>(halfInMb, 1 << 30));
    // The limit holds for every image reader in the process, so it is set only when it exceeds the
    // current number.
    if (limit > QImageReader::allocationLimit()) QImageReader::setAllocationLimit(limit);
}

DibImage DibImage::copy32() const {
    DibImage d;
    // Keeps the alpha channel where there is one; otherwise the fourth byte is unused.
    d.image_ = image_.convertToFormat(image_.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
    return d;
}

void DibImage::crop(int left, int right, int top, int bottom) {
    // `right` and `bottom` lie just outside the part kept: left 10 and right 110 leave 100
    // columns. Equal or reversed edges leave a null image.
    if (right <= left || bottom <= top) {
        image_ = QImage();
        return;
    }
    // Where the rectangle reaches past the picture, `copy` fills in zero pixels instead of
    // shrinking the result.
    image_ = image_.copy(left, top, right - left, bottom - top);
}

bool DibImage::save(std::string_view fileName, const char* format) const {
    if (image_.isNull()) return false;
    // Made whole in memory first: the file is written, under exactly its own
    // name, only once the picture could be encoded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(&buffer, format)) return false;
    // Opening empties an existing file, so a failed encoding above leaves the old one intact.
    auto out = os::ofstream(pathToUtf8(fileName), std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    // Closing writes out what is still buffered, so the check must follow it to catch a full disk.
    out.close();
    return !out.fail();
}

bool DibImage::write(QIODevice* device, const char* format) const {
    if (image_.isNull()) return false;
    QImageWriter writer(device, format);
    return writer.write(image_);
}

bool DibImage::writeBmp(QIODevice* device) const {
    return write(device, "bmp");
}

bool DibImage::writeJpeg(QIODevice* device) const {
    return write(device, "jpeg");
}

bool DibImage::writePng(QIODevice* device) const {
    return write(device, "png");
}

bool DibImage::writeTiff(QIODevice* device) const {
    // Qt reads and writes TIFF through a separate image plugin; without it the writer fails and
    // this returns false.
    return write(device, "tiff");
}

bool DibImage::saveAs(std::string_view fileName) const {
    return save(fileName, "bmp");
}

bool DibImage::saveAsJpeg(std::string_view fileName) const {
    return save(fileName, "jpeg");
}

bool DibImage::saveAsPng(std::string_view fileName) const {
    return save(fileName, "png");
}

bool DibImage::saveAsTiff(std::string_view fileName) const {
    return save(fileName, "tiff");
}

}  // namespace zorv
