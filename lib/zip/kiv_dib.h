#pragma once
// Packed device-independent bitmaps: a header, a colour table and the pixel
// rows padded to 4 bytes.  Measuring a packed DIB's parts, filling a header
// and turning a bitmap into a packed DIB.

#include <QRgb>
#include <cstdint>
#include <span>
#include <vector>

namespace zorv {

class Bitmap;

/// The bytes of one row of `bits` bits, padded to 4 bytes.
uint32_t KivWidthByte(uint32_t bits);
/// Whether the header is a 40-byte BITMAPINFOHEADER (its first field is 40).
bool KivIsWin30DIB(std::span<const uint8_t> header);
/// The colour count: the colours-used field of a 40-byte header when not 0,
/// else 2, 16 or 256 for 1, 4 or 8 bits and 0 for any other bit count.
/// 0 for a header too short to hold its fields.
uint32_t KivDIBitmapColors(std::span<const uint8_t> header);
/// The colour table's bytes: 4 per colour after a 40-byte header, 3 after a core header.
uint32_t KivPaletteSize(std::span<const uint8_t> header);
/// Where the pixel rows begin: the header's size field plus the palette size.
uint32_t KivDIBitmapBits(std::span<const uint8_t> header);
/// Clears 40 bytes and fills a BITMAPINFOHEADER for width, height and a bit
/// count of 1, 4, 8 or 24 (the next one up from `bitsPerPixel`); nothing when
/// `header` is shorter than 40 bytes.
void KivInitBitmapInfoHeader(std::span<uint8_t> header, int32_t width, int32_t height,
                             uint32_t bitsPerPixel);
/// The packed DIB of a bitmap: 1 bit for a two-colour picture, 4 for up to 16
/// indexed colours, 8 for more, 24 otherwise.  With `palette` the picture is
/// first mapped onto those colours (at most 256).  Empty when there is no picture.
std::vector<uint8_t> KivBitmapToDIB(const Bitmap& bitmap,
                                    const std::vector<QRgb>* palette = nullptr);

}  // namespace zorv
