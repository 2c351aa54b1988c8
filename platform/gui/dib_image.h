#pragma once
// An in-memory image, as the image library the system calls hands out:
// made from the bytes of an image file or from a captured picture, converted
// to 32 bits per pixel, cropped in place and written as BMP, JPEG, PNG or TIFF.

#include <QByteArray>
#include <QImage>
#include <string_view>

namespace zorv {

class DibImage {
public:
    /// The image held by a whole image file's bytes; null when they are no readable image.
    static DibImage fromData(const QByteArray& bytes);
    /// An image of a captured picture; null when the picture is null.
    static DibImage fromImage(const QImage& picture);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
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

    const QImage& image() const { return image_; }

private:
    bool save(std::string_view fileName, const char* format) const;

    QImage image_;
};

}  // namespace zorv
