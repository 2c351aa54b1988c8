// Packed DIBs: row widths, header measurements, and bitmaps turned into DIBs
// that Qt's BMP reader reads back to the same pixels.

#include "lib/zip/kiv_dib.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <random>

#include "platform/gui/bitmap.h"

namespace zorv {
namespace {

// Checks the DIB helpers in two ways: against small hand-made headers with known sizes, and by a
// round trip through Qt. For the round trip, picture() makes a repeatable image, TestBitmap wraps
// it as the Bitmap that KivBitmapToDIB takes, and readBack() adds a file header and lets Qt decode
// the result. Pixels are then compared with the source image. The last test gives random bytes to
// the header functions, which must cope with fields that are cut off or absurd.
class TestBitmap : public Bitmap {
public:
    explicit TestBitmap(QImage image) { setHandle(std::move(image)); }
};

// The bit count sits at byte 14 of a 40-byte info header and at byte 10 of a 12-byte core header;
// the count of used colours exists in the info form alone. Each value is stored in a single byte,
// so arguments must stay below 256, and size must be at least 1 because h[0] is written
// unconditionally.
std::vector<uint8_t> header(uint32_t size, uint16_t bits, uint32_t used = 0) {
    std::vector<uint8_t> h(size, 0);
    h[0] = static_cast<uint8_t>(size);
    if (size == 40) {
        h[14] = static_cast<uint8_t>(bits);
        h[32] = static_cast<uint8_t>(used);
    } else if (size >= 12) {
        h[10] = static_cast<uint8_t>(bits);
    }
    return h;
}

TEST(KivDib, RowWidths) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {1, 4}, {32, 4}, {33, 8}, {24 * 3, 12}, {0, 0}, {4294967295u, 536870912u}};
    // Rows are padded to whole 32-bit units: 33 bits need two units, 8 bytes, and 72 bits need
    // three, 12 bytes. The largest input guards the rounding, since adding 31 to it in 32 bits
    // would wrap and give 0.
    for (const auto& [bits, bytes] : cases) EXPECT_EQ(KivWidthByte(bits), bytes) << bits;
}

TEST(KivDib, HeaderMeasurements) {
    struct Case {
        const char* what;
        std::vector<uint8_t> h;
        bool win30;
        uint32_t colors, palette, bits;
    } cases[] = {
        {"info 1 bit", header(40, 1), true, 2, 8, 48},
        {"info 4 bits", header(40, 4), true, 16, 64, 104},
        {"info 8 bits", header(40, 8), true, 256, 1024, 1064},
        {"info 24 bits", header(40, 24), true, 0, 0, 40},
        {"info 100 used", header(40, 24, 100), true, 100, 400, 440},
        {"core 8 bits", header(12, 8), false, 256, 768, 780},
        {"core 4 bits", header(12, 4), false, 16, 48, 60},
        {"core 24 bits", header(12, 24), false, 0, 0, 12},
        {"too short", {40, 0}, false, 0, 0, 0},
        {"info cut", {40, 0, 0, 0, 1}, true, 0, 0, 40},
    };
    // A palette entry takes 4 bytes after an info header and 3 after a core header, so 8 bits give
    // 256 * 4 = 1024 or 256 * 3 = 768. KivDIBitmapBits adds the header size: 40 + 1024 = 1064, 12
    // + 768 = 780. A stated colour count gives a palette even at 24 bits. "info cut" holds the
    // size field but no bit count, so it counts no colours and still gives 40; two bytes cannot
    // even hold the size.
    for (const Case& c : cases) {
        EXPECT_EQ(KivIsWin30DIB(c.h), c.win30) << c.what;
        EXPECT_EQ(KivDIBitmapColors(c.h), c.colors) << c.what;
        EXPECT_EQ(KivPaletteSize(c.h), c.palette) << c.what;
        EXPECT_EQ(KivDIBitmapBits(c.h), c.bits) << c.what;
    }
}

TEST(KivDib, InfoHeaderFields) {
    struct Case {
        uint32_t asked;
        uint16_t bits;
        uint32_t image;
    } cases[] = {{1, 1, 4 * 3},  {2, 4, 8 * 3},    {4, 4, 8 * 3},   {5, 8, 12 * 3},
                 {8, 8, 12 * 3}, {16, 24, 32 * 3}, {32, 24, 32 * 3}};
    // The asked depth is raised to 1, 4, 8 or 24, and 32 comes down to 24. The image size follows
    // from the depth chosen: 10 pixels at 4 bits are 40 bits, padded to 8 bytes a row, times 3
    // rows.
    for (const Case& c : cases) {
        // The filler makes a field that was not written show up, as the zero checks below would
        // meet 0xEE, and the four spare bytes reveal a write past the header.
        std::vector<uint8_t> h(44, 0xEE);
        KivInitBitmapInfoHeader(h, 10, 3, c.asked);
        EXPECT_EQ(h[0], 40);
        EXPECT_EQ(h[4], 10);
        EXPECT_EQ(h[8], 3);
        EXPECT_EQ(h[12], 1);
        EXPECT_EQ(h[14] | h[15] << 8, c.bits) << c.asked;
        EXPECT_EQ(h[20] | h[21] << 8, static_cast<int>(c.image)) << c.asked;
        EXPECT_EQ(h[16] | h[24] | h[28] | h[32] | h[36], 0);
        EXPECT_EQ(h[40], 0xEE) << "only 40 bytes";
    }
    // One byte short of a header: the buffer must be left as it was, not partly filled.
    std::vector<uint8_t> small(39, 7);
    KivInitBitmapInfoHeader(small, 1, 1, 1);
    EXPECT_EQ(small[0], 7);
}

// The DIB with a BMP file header in front, read by Qt.
QImage readBack(const std::vector<uint8_t>& dib) {
    // Pixels start after the 14-byte file header, the info header and the palette, for 16 colours
    // at 14 + 40 + 64 = 118. A wrong KivDIBitmapBits would therefore shift the picture read back.
    const uint32_t offset = 14 + KivDIBitmapBits(dib);
    const uint32_t size = 14 + static_cast<uint32_t>(dib.size());
    QByteArray file;
    file.append("BM");
    // Total size, a reserved zero and the pixel offset, each four bytes low byte first; with "BM"
    // they make up the 14 bytes.
    for (uint32_t v : {size, 0u, offset})
        for (int i = 0; i < 4; ++i) file.append(static_cast<char>(v >> (8 * i)));
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    return reader.read();
}

QImage picture(QImage::Format format, int width, int height, int colors) {
    // The seed depends on width and colour count alone, so a failing picture comes out the same on
    // the next run.
    std::mt19937 rng(static_cast<unsigned>(width * 131 + colors));
    QImage img(width, height, format);
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        QList<QRgb> table;
        // 37 is odd, so i * 37 % 256 differs for each index up to 255. No two entries share a
        // colour, and a wrong index shows as a wrong pixel.
        for (int i = 0; i < colors; ++i)
            table << qRgb(i * 37 % 256, i * 91 % 256, 255 - i * 13 % 256);
        img.setColorTable(table);
        // For these formats setPixel takes a palette index, not a colour, hence the remainder by
        // colors, which must not be 0 here.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img.setPixel(x, y, rng() % static_cast<unsigned>(colors));
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img.setPixel(x, y, qRgb(rng() % 256, rng() % 256, rng() % 256));
    }
    return img;
}

TEST(KivDib, BitmapsReadBackToTheSamePixels) {
    struct Case {
        const char* what;
        QImage image;
        uint16_t bits;
        uint32_t colors;
    } cases[] = {
        {"mono 13 wide", picture(QImage::Format_Mono, 13, 5, 2), 1, 2},
        {"16 colours 7 wide", picture(QImage::Format_Indexed8, 7, 4, 16), 4, 16},
        {"5 colours 9 wide", picture(QImage::Format_Indexed8, 9, 3, 5), 4, 16},
        {"200 colours 11 wide", picture(QImage::Format_Indexed8, 11, 6, 200), 8, 256},
        {"true colour 5 wide", picture(QImage::Format_RGB32, 5, 7, 0), 24, 0},
        {"16-bit 3 wide",
         picture(QImage::Format_RGB32, 3, 2, 0).convertToFormat(QImage::Format_RGB16), 24, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> dib = KivBitmapToDIB(TestBitmap(c.image));
        ASSERT_GE(dib.size(), 40u) << c.what;
        EXPECT_EQ(dib[14], c.bits) << c.what;
        EXPECT_EQ(KivDIBitmapColors(dib), c.colors) << c.what;
        // Five colours on 9 pixels use 4 bits: 36 bits pad to 8 bytes, times 3 rows is 24, and
        // with the full 16-entry palette the DIB has 40 + 64 + 24 = 128 bytes.
        const uint32_t rows = KivWidthByte(static_cast<uint32_t>(c.image.width()) * c.bits) *
                              static_cast<uint32_t>(c.image.height());
        EXPECT_EQ(dib.size(), 40 + KivPaletteSize(dib) + rows) << c.what;
        const QImage back = readBack(dib);
        ASSERT_FALSE(back.isNull()) << c.what;
        ASSERT_EQ(back.size(), c.image.size()) << c.what;
        // The mask drops the alpha byte, so the comparison covers colour alone. For the 16-bit
        // picture the expected value is the colour Qt expands from the reduced pixel.
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                ASSERT_EQ(back.pixel(x, y) & 0xFFFFFF, c.image.pixel(x, y) & 0xFFFFFF)
                    << c.what << " " << x << "," << y;
    }
}

TEST(KivDib, SixteenColoursOfTenByTen) {
    const std::vector<uint8_t> dib =
        KivBitmapToDIB(TestBitmap(picture(QImage::Format_Indexed8, 10, 10, 16)));
    // Ten pixels of 4 bits are 40 bits, padded to 8 bytes, so ten rows take 80 bytes.
    EXPECT_EQ(dib.size(), 40u + 64u + 80u);
    EXPECT_EQ(dib[14], 4);
}

TEST(KivDib, APaletteMapsThePictureOntoItsColours) {
    QImage img(6, 2, QImage::Format_RGB32);
    img.fill(qRgb(250, 5, 5));
    img.setPixel(0, 0, qRgb(3, 3, 240));
    const std::vector<QRgb> palette = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
    // Three palette colours already call for 4 bits. None of the picture's colours is in the
    // palette, so each pixel has to go to its nearest entry: (250, 5, 5) to pure red, (3, 3, 240)
    // to pure blue.
    const std::vector<uint8_t> dib = KivBitmapToDIB(TestBitmap(img), &palette);
    EXPECT_EQ(dib[14], 4);
    const QImage back = readBack(dib);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(back.pixel(5, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(KivBitmapToDIB(TestBitmap(QImage())).empty());
}

TEST(KivDib, DamagedHeadersNeverReadPastTheirBytes) {
    std::mt19937 rng(7);
    for (int round = 0; round < 5000; ++round) {
        // Lengths run from 0 to 47, which covers empty input, headers cut at any byte and a few
        // bytes beyond a whole info header.
        std::vector<uint8_t> h(rng() % 48);
        for (auto& b : h) b = static_cast<uint8_t>(rng());
        if (!h.empty() && rng() % 2) h[0] = rng() % 2 ? 40 : 12;
        const uint32_t colors = KivDIBitmapColors(h);
        // A random colour count can be close to 2^32, and four bytes for each would overflow 32
        // bits. The expected product is formed in 64 bits and held at UINT32_MAX.
        EXPECT_EQ(KivPaletteSize(h),
                  std::min<uint64_t>(uint64_t{colors} * (KivIsWin30DIB(h) ? 4 : 3), UINT32_MAX));
        // No value is compared; the call has to return without touching bytes outside h.
        KivDIBitmapBits(h);
    }
}

}  // namespace
}  // namespace zorv
