#pragma once
// One box of a box window: a rectangle with a fill, its edges and a text,
// placed in units or in pixels.

#include <memory>
#include <string>

#include "platform/gui/brush.h"
#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/gui/pen.h"

namespace zorv {

/// The colour with this number: 0 black, 1 blue, 2 green, 4 red, 6 yellow, 7 white
/// (3 cyan and 5 magenta); black for any other number.
Color BoxColor(int number);
/// The standard brush with this number: 2 and 3 greys of the header bands, 4 the light
/// fill of new boxes; white for any other number.
Brush BoxStdBrush(int number);

struct BoxWindowItem {
    BoxWindowItem();

    std::string cDrawMode;
    std::string cName;
    std::string cStatus;
    bool lUnitsNotPixels = true;
    bool lUpperNotLowerOrigin = true;
    float rOriginX = 0;
    float rOriginY = 0;
    float rBoxWidth = 1;
    float rBoxHeight = 1;
    Pen pBoxPen;
    Brush bBoxBrush;
    std::string cText;
    Font fTextFont;
    float rTextFontHeight = 0;
    Color cTextColor;

    /// The item's fields as labelled lines, "<.>" ending each line.
    std::string ClassInfo() const;
};

using BoxWindowItemPtr = std::shared_ptr<BoxWindowItem>;

/// True when the text holds nothing but spaces, tabs, carriage returns and line feeds.
bool IsBlankText(const std::string& text);

}  // namespace zorv
