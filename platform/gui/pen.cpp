/*
 * Translates a pen's colour, style number and width into a QPen; numbers without a case, such as 0
 * and 6, draw solid.
 */
#include "platform/gui/pen.h"

namespace zorv {

QPen Pen::toQPen() const {
    Qt::PenStyle style = Qt::SolidLine;
    switch (style_) {
        case 1:
            style = Qt::DashLine;
            break;
        case 2:
            style = Qt::DotLine;
            break;
        case 3:
            style = Qt::DashDotLine;
            break;
        case 4:
            style = Qt::DashDotDotLine;
            break;
        case 5:
            style = Qt::NoPen;
            break;
        default:
            break;
    }
    QPen pen(color_.toQColor(), width_ < 1 ? 1 : width_, style);
    // A cosmetic pen keeps its width whatever scale the painter uses.
    pen.setCosmetic(true);
    return pen;
}

}  // namespace zorv
