#pragma once
// An in-memory image, as the image library the system calls hands out:
// made from the bytes of an image file or from a captured picture, converted
// to 32 bits per pixel, cropped in place and written as BMP, JPEG, PNG or TIFF.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <string_view>

namespace zorv {

class DibImage {
public:
    /// The image held by a whole image file's bytes; null when they are no readable image.
    static DibImage fromData(const QByteArray& bytes);
    /// An image of a captured picture; null when the picture is null.
    static DibImage fromImage(const QImage& picture);
    /// The pixel size that the header of an image file's bytes gives,
    /// without decoding the image; invalid when it cannot be read.
    static QSize sizeOfData(const QByteArray& bytes);
    /// A blank image of that size (it holds no pixels: only its size counts).
    static DibImage blank(QSize size);
    /// Lets images as large as half the machine's memory be decoded
    /// (Qt refuses larger ones than a small fixed limit by default).
    static void allowLargeImages();

    bool isNull() const { return image_.isNull() && !size_.isValid(); }
    int width() const { return image_.isNull() ? size_.width() : image_.width(); }
    int height() const { return image_.isNull() ? size_.height() : image_.height(); }
    /// Bits per pixel.
    int bitCount() const { return image_.depth(); }
    /// A copy of the same picture at 32 bits per pixel.
    DibImage copy32() const;
    /// Keeps the part from `left` up to `right` and from `top` up to `bottom`
    /// (pixels); the image becomes null when nothing is left.
    void crop(int left, int right, int top, int bottom);

    /// Writes a BMP file; file names are Windows-1252.  FALSE when it could not be written.
    bool saveAs(std::string_view fileName) const;
    bool saveAsJpeg(std::string_view fileName) const;
    bool saveAsPng(std::string_view fileName) const;
    bool saveAsTiff(std::string_view fileName) const;
    /// Writes the image into an open device; FALSE when the writer fails.
    bool writeBmp(QIODevice* device) const;
    bool writeJpeg(QIODevice* device) const;
    bool writePng(QIODevice* device) const;
    bool writeTiff(QIODevice* device) const;

    const QImage& image() const { return image_; }

private:
    bool save(std::string_view fileName, const char* format) const;
    bool write(QIODevice* device, const char* format) const;

    QImage image_;
    QSize size_;  // of a blank image
};

}  // namespace zorv
