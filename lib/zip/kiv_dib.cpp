/*
 * Measures packed DIBs from their raw header bytes and builds one from a bitmap. The measuring
 * functions read little-endian fields at fixed offsets and tell the two header layouts apart by
 * the first field. KivBitmapToDIB has KivInitBitmapInfoHeader fill a header, then asks
 * KivPaletteSize about that same header, so the colour table it lays out matches what a later
 * reader will compute. No state is shared between calls.
 */
#include "lib/zip/kiv_dib.h"

#include <QImage>
#include <algorithm>

#include "platform/gui/bitmap.h"
#include "platform/runtime/byte_order.h"

namespace zorv {
namespace {

// Serves both as the header's length and as the value its first field must hold.
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kCoreHeader = 12;

// Stores the low byte first whatever the host's byte order; the caller must ensure that `at + 4`
// bytes exist, as nothing is checked here.
void put32(std::span<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(std::span<uint8_t> b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t colorsOfBits(uint32_t bits) {
    switch (bits) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

}  // namespace

uint32_t KivWidthByte(uint32_t bits) {
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes. The 64-bit sum keeps the + 31 from wrapping.
    return static_cast<uint32_t>((uint64_t{bits} + 31) / 32 * 4);
}

bool KivIsWin30DIB(std::span<const uint8_t> header) {
    // Needs just 4 bytes, so a true result does not promise a full 40-byte header;
    // KivDIBitmapColors checks the length again before reading further.
    return header.size() >= 4 && readLe32(header.data()) == kInfoHeader;
}

uint32_t KivDIBitmapColors(std::span<const uint8_t> header) {
    if (KivIsWin30DIB(header)) {
        if (header.size() < kInfoHeader) return 0;
        const uint32_t used = readLe32(header.data() + 32);
        return used != 0 ? used : colorsOfBits(readLe16(header.data() + 14));
    }
    // A first field other than 40 leads here, and the bit count is then read from offset 10
    // instead of 14.
    if (header.size() < kCoreHeader) return 0;
    return colorsOfBits(readLe16(header.data() + 10));
}

uint32_t KivPaletteSize(std::span<const uint8_t> header) {
    // The count may come straight from the header's 32-bit field, so the product is formed in 64
    // bits and capped instead of wrapping.
    const uint64_t bytes = uint64_t{KivDIBitmapColors(header)} * (KivIsWin30DIB(header) ? 4 : 3);
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

uint32_t KivDIBitmapBits(std::span<const uint8_t> header) {
    if (header.size() < 4) return 0;
    return static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{readLe32(header.data())} + KivPaletteSize(header), UINT32_MAX));
}

void KivInitBitmapInfoHeader(std::span<uint8_t> header, int32_t width, int32_t height,
                             uint32_t bitsPerPixel) {
    if (header.size() < kInfoHeader) return;
    // The fields not set below stay 0, among them colours-used at offset 32, which makes
    // KivDIBitmapColors derive the count from the bits.
    std::fill(header.begin(), header.begin() + kInfoHeader, 0);
    const uint16_t bits = bitsPerPixel <= 1   ? 1
                          : bitsPerPixel <= 4 ? 4
                          : bitsPerPixel <= 8 ? 8
                                              : 24;
    put32(header, 0, kInfoHeader);
    put32(header, 4, static_cast<uint32_t>(width));
    put32(header, 8, static_cast<uint32_t>(height));
    put16(header, 12, 1);
    put16(header, 14, bits);
    // A negative width or height counts as 0 in the image size, while the fields at 4 and 8 keep
    // the value given.
    const uint64_t rowBits = uint64_t{static_cast<uint32_t>(std::max(width, 0))} * bits;
    const uint64_t image =
        uint64_t{
            KivWidthByte(static_cast<uint32_t>(std::min<uint64_t>(rowBits, UINT32_MAX - 31)))} *
        static_cast<uint32_t>(std::max(height, 0));
    put32(header, 20, static_cast<uint32_t>(std::min<uint64_t>(image, UINT32_MAX)));
}

std::vector<uint8_t> KivBitmapToDIB(const Bitmap& bitmap, const std::vector<QRgb>* palette) {
    const QImage* source = bitmap.Handle();
    if (!source || source->isNull()) return {};
    QImage img = *source;
    // A palette of more than 256 colours is ignored and the picture keeps its own format, since an
    // index has to fit in one byte.
    if (palette && !palette->empty() && palette->size() <= 256) {
        img =
            img.convertToFormat(QImage::Format_Indexed8,
                                QList<QRgb>(palette->begin(), palette->end()), Qt::ThresholdDither);
    }
    uint32_t bits = 24;
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
        bits = 1;
    else if (img.format() == QImage::Format_Indexed8)
        bits = img.colorCount() <= 2 ? 1 : img.colorCount() <= 16 ? 4 : 8;
    if (bits == 24) img = img.convertToFormat(QImage::Format_RGB32);

    const int width = img.width();
    const int height = img.height();
    std::vector<uint8_t> header(kInfoHeader);
    KivInitBitmapInfoHeader(header, width, height, bits);
    // The table has room for the full depth, not just the colours in use: 5 colours at 4 bits
    // still take 16 * 4 = 64 bytes.
    const uint32_t table = KivPaletteSize(header);
    const uint32_t row = KivWidthByte(static_cast<uint32_t>(width) * bits);
    const uint64_t total =
        uint64_t{kInfoHeader} + table + uint64_t{row} * static_cast<uint32_t>(height);
    if (total > UINT32_MAX) return {};
    // The zero fill is needed: pixels under 8 bits are merged with OR, and row padding, unused
    // colours and each colour's fourth byte are not written later.
    std::vector<uint8_t> dib(static_cast<size_t>(total), 0);
    std::copy(header.begin(), header.end(), dib.begin());

    const QList<QRgb> colors = img.colorTable();
    for (uint32_t i = 0; i < table / 4 && i < static_cast<uint32_t>(colors.size()); ++i) {
        uint8_t* q = dib.data() + kInfoHeader + i * 4;
        q[0] = static_cast<uint8_t>(qBlue(colors[static_cast<int>(i)]));
        q[1] = static_cast<uint8_t>(qGreen(colors[static_cast<int>(i)]));
        q[2] = static_cast<uint8_t>(qRed(colors[static_cast<int>(i)]));
    }
    uint8_t* pixels = dib.data() + kInfoHeader + table;
    for (int y = 0; y < height; ++y) {
        // Rows are stored from the bottom up.
        uint8_t* out = pixels + static_cast<size_t>(height - 1 - y) * row;
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                const QRgb c = img.pixel(x, y);
                out[x * 3] = static_cast<uint8_t>(qBlue(c));
                out[x * 3 + 1] = static_cast<uint8_t>(qGreen(c));
                out[x * 3 + 2] = static_cast<uint8_t>(qRed(c));
                continue;
            }
            // pixelIndex hides the different bit orders of Mono and MonoLSB, so the packing below
            // can put the leftmost pixel in the highest bits for both. At 4 bits, x = 3 goes to
            // the low half of byte 1; at 1 bit, x = 10 goes to byte 1, shifted left by 5.
            const auto index = static_cast<uint8_t>(img.pixelIndex(x, y));
            if (bits == 8)
                out[x] = index;
            else if (bits == 4)
                out[x / 2] |= static_cast<uint8_t>(x % 2 ? index & 0x0F : (index & 0x0F) << 4);
            else
                out[x / 8] |= static_cast<uint8_t>((index & 1) << (7 - x % 8));
        }
    }
    return dib;
}

}  // namespace zorv
