/*
 * Converts template measures to pixels with fixed base units and picks the Qt font for a template
 * font. Because neither the base units nor the font size depends on the screen's resolution, a
 * layout gets the same pixel sizes on every display.
 */
#include "platform/gui/dialog_units.h"

#include <cmath>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// Rounded as the platform's MulDiv rounds.
int mulDiv(int value, int mul, int div) {
    // Halves round away from zero: 5 horizontal units give 5 * 6 / 4 = 7.5, so 8 pixels, and -5
    // gives -8.
    return static_cast<int>(std::lround(static_cast<double>(value) * mul / div));
}

}  // namespace

int dluToPixelsX(int units) {
    return mulDiv(units, kBaseUnitX, 4);
}
int dluToPixelsY(int units) {
    return mulDiv(units, kBaseUnitY, 8);
}

QRect dluToPixels(int x, int y, int cx, int cy) {
    // Place and size are rounded separately: x = 1 and cx = 1 give 2 + 2 = 4 for the right edge,
    // while 2 units converted at once give 3.
    return {dluToPixelsX(x), dluToPixelsY(y), dluToPixelsX(cx), dluToPixelsY(cy)};
}

QString mappedFontFamily(std::string_view faceName) {
    const std::string face = Upper(AllTrim(faceName));
    if (face == "MS SHELL DLG" || face == "MS SHELL DLG 2" || face == "MS SANS SERIF" ||
        face == "MICROSOFT SANS SERIF" || face == "ARIAL")
        return QStringLiteral("Liberation Sans");
    if (face == "COURIER NEW" || face == "COURIER") return QStringLiteral("Liberation Mono");
    return pathToQString(faceName);
}

QFont mappedFont(const FontSpec& spec) {
    QFont f(mappedFontFamily(spec.name));
    // Points are 1/72 inch, so 8 points at 96 dpi are 10.67, rounded to 11 pixels.
    f.setPixelSize(mulDiv(spec.pointSize, 96, 72));
    f.setBold(spec.bold);
    f.setStyleHint(mappedFontFamily(spec.name) == QLatin1String("Liberation Mono")
                       ? QFont::TypeWriter
                       : QFont::SansSerif);
    return f;
}

}  // namespace zorv
