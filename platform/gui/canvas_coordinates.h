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

/// The lower-left corner of `w` in the canvas of `canvasOwner` (the screen when null).
QPoint canvasOrigin(const QWidget* w, const QWidget* canvasOwner);
/// Moves `w` so that its lower-left corner lies at `origin` in the canvas of
/// `canvasOwner` (the screen when null).
void setCanvasOrigin(QWidget* w, QPoint origin, const QWidget* canvasOwner);

}  // namespace zorv
