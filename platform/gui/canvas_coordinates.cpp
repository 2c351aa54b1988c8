/*
 * Converts between canvas and Qt coordinates by mirroring Y against the canvas height, and uses
 * this to read or set a widget's lower-left corner. Both origin functions go through screen
 * coordinates, so the widget need not be a direct child of the canvas owner.
 */
#include "platform/gui/canvas_coordinates.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zorv {
namespace {

// The canvas of `owner` on the screen (the primary screen when null).
QRect canvasOnScreen(const QWidget* owner) {
    if (owner) return {owner->mapToGlobal(QPoint(0, 0)), owner->size()};
    if (const QScreen* s = QGuiApplication::primaryScreen()) return s->geometry();
    return {};
}

// `w`'s rectangle on the screen.
QRect onScreen(const QWidget* w) {
    const QPoint topLeft =
        w->isWindow() || !w->parentWidget() ? w->pos() : w->parentWidget()->mapToGlobal(w->pos());
    return {topLeft, w->size()};
}

}  // namespace

QPoint canvasToWidget(QPoint p, int canvasHeight) {
    return {p.x(), canvasHeight - p.y()};
}

QPoint widgetToCanvas(QPoint p, int canvasHeight) {
    return {p.x(), canvasHeight - p.y()};
}

QPoint canvasPixelToWidget(QPoint p, int canvasHeight) {
    // Pixels are rows, not edges, hence the extra 1: at height 100, canvas row 0 is widget row 99,
    // while canvasToWidget puts point 0 at 100.
    return {p.x(), canvasHeight - 1 - p.y()};
}

QPoint widgetPixelToCanvas(QPoint p, int canvasHeight) {
    return {p.x(), canvasHeight - 1 - p.y()};
}

QPoint canvasOrigin(const QWidget* w, const QWidget* canvasOwner) {
    const QRect canvas = canvasOnScreen(canvasOwner);
    const QRect r = onScreen(w);
    // Top plus height is the edge below the last pixel row; QRect::bottom() would be one less. A
    // widget 20 high at y 70 in a canvas 100 high gives 90, so its origin has y 10.
    const QPoint lowerLeft(r.left() - canvas.left(), r.top() + r.height() - canvas.top());
    return widgetToCanvas(lowerLeft, canvas.height());
}

void setCanvasOrigin(QWidget* w, QPoint origin, const QWidget* canvasOwner) {
    const QRect canvas = canvasOnScreen(canvasOwner);
    const QPoint lowerLeft = canvasToWidget(origin, canvas.height());
    // move() takes the top-left corner, so the current height is subtracted; a later resize would
    // keep the top edge and shift the origin.
    const QPoint topLeftOnScreen(canvas.left() + lowerLeft.x(),
                                 canvas.top() + lowerLeft.y() - w->height());
    if (w->isWindow() || !w->parentWidget())
        w->move(topLeftOnScreen);
    else
        w->move(w->parentWidget()->mapFromGlobal(topLeftOnScreen));
}

}  // namespace zorv
