#pragma once
// Canvas coordinates: origin at the lower-left corner, Y growing upward.
// Qt's widget coordinates have their origin at the top left.

#include <QPoint>
#include <QRect>

class QWidget;

namespace zorv {

/// A point of a canvas of the given height in widget coordinates.
QPoint canvasToWidget(QPoint canvasPoint, int canvasHeight);
/// A point in widget coordinates as a canvas point.
QPoint widgetToCanvas(QPoint widgetPoint, int canvasHeight);

/// The pixel of a canvas of the given height that holds canvas pixel `p`, in
/// widget coordinates: canvas row 0 is the widget's bottom row.  The one rule
/// for what is drawn on a canvas and where clicks on it land.
QPoint canvasPixelToWidget(QPoint p, int canvasHeight);
/// The canvas pixel of a widget pixel (the same rule the other way).
QPoint widgetPixelToCanvas(QPoint p, int canvasHeight);

/// The lower-left corner of `w` in the canvas of `canvasOwner` (the screen when null).
QPoint canvasOrigin(const QWidget* w, const QWidget* canvasOwner);
/// Moves `w` so that its lower-left corner lies at `origin` in the canvas of
/// `canvasOwner` (the screen when null).
void setCanvasOrigin(QWidget* w, QPoint origin, const QWidget* canvasOwner);

}  // namespace zorv
