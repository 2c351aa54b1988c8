#include "platform/gui/dib_image.h"

#include <QImageWriter>

#include "platform/runtime/cp1252.h"

namespace zorv {

DibImage DibImage::fromData(const QByteArray& bytes) {
    DibImage d;
    d.image_.loadFromData(bytes);
    return d;
}

DibImage DibImage::fromImage(const QImage& picture) {
    DibImage d;
    d.image_ = picture;
    return d;
}

DibImage DibImage::copy32() const {
    DibImage d;
    d.image_ = image_.convertToFormat(image_.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
    return d;
}

void DibImage::crop(int left, int right, int top, int bottom) {
    if (right <= left || bottom <= top) {
        image_ = QImage();
        return;
    }
    image_ = image_.copy(left, top, right - left, bottom - top);
}

bool DibImage::save(std::string_view fileName, const char* format) const {
    if (image_.isNull()) return false;
    QImageWriter writer(toQString(fileName), format);
    return writer.write(image_);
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
