/*
 * Gives a new box its default look, turns its fields into text, and tests texts for blankness. The
 * constructor takes its pen, fill and text colours from the two number lookups, whose default
 * branches answer any number without a case, so callers need no range check. ClassInfo sends its
 * logic and number fields through the two local helpers.
 */
#include "lib/boxwindow/box_window_item.h"

#include "platform/runtime/numbers.h"

namespace zorv {

// Number 0, which the constructor uses, has no case and reaches black through the default.
Color BoxColor(int number) {
    switch (number) {
        case 1:
            return Color(0, 0, 255);
        case 2:
            return Color(0, 160, 0);
        case 3:
            return Color(0, 200, 200);
        case 4:
            return Color(255, 0, 0);
        case 5:
            return Color(200, 0, 200);
        case 6:
            return Color(255, 255, 0);
        case 7:
            return Color(255, 255, 255);
        default:
            return Color(0, 0, 0);
    }
}

Brush BoxStdBrush(int number) {
    switch (number) {
        case 2:
            return Brush(Color(160, 160, 160));
        case 3:
            return Brush(Color(208, 208, 208));
        case 4:
            return Brush(Color(236, 236, 236));
        default:
            return Brush(Color(255, 255, 255));
    }
}

BoxWindowItem::BoxWindowItem()
    : pBoxPen(BoxColor(0), 5, 1),
      bBoxBrush(BoxStdBrush(4)),
      fTextFont("Arial", 8),
      cTextColor(BoxColor(0)) {}

namespace {

std::string logic(bool b) {
    return b ? "T" : "F";
}

std::string number(float f) {
    return NTrim(static_cast<double>(f));
}

}  // namespace

// Leaves out cStatus, the pen, brush, font, font height and text colour, so a field added to the
// struct appears here only when it is added by hand.
std::string BoxWindowItem::ClassInfo() const {
    return "cDrawMode<9><9>" + cDrawMode + "<.>" + "cName<9><9><9>" + cName + "<.>" +
           "lUnitsNotPixels<9><9>" + logic(lUnitsNotPixels) + "<.>" + "lUpperNotLowerOrigin<9>" +
           logic(lUpperNotLowerOrigin) + "<.>" + "rOriginX<9><9><9>" + number(rOriginX) + "<.>" +
           "rOriginY<9><9><9>" + number(rOriginY) + "<.>" + "rBoxWidth<9><9>" + number(rBoxWidth) +
           "<.>" + "rBoxHeight<9><9>" + number(rBoxHeight) + "<.>" + "cText<9><9><9>" + cText +
           "<.>";
}

bool IsBlankText(const std::string& text) {
    // An empty text also gives npos and so counts as blank.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace zorv
