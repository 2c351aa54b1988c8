#pragma once
// Dialog units to pixels with fixed base units, and the fonts templates name
// mapped to the fonts this system ships with.

#include <QFont>
#include <QRect>

#include "platform/gui/dialog_template.h"

namespace zorv {

/// Horizontal and vertical dialog base units of the dialog font (8 point at 96 dpi).
inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;

/// Horizontal dialog units in pixels (a base unit is four units wide).
int dluToPixelsX(int units);
/// Vertical dialog units in pixels (a base unit is eight units high).
int dluToPixelsY(int units);
/// A rectangle in dialog units, in pixels.
QRect dluToPixels(int x, int y, int cx, int cy);

/// The installed family that stands in for a template's face name: the
/// Windows sans-serif dialog faces map to Liberation Sans, "Courier New" to
/// Liberation Mono; any other name is kept.
QString mappedFontFamily(std::string_view faceName);
/// The Qt font for a template font (point sizes at 96 dpi, as pixel sizes).
QFont mappedFont(const FontSpec& spec);

}  // namespace zorv
