/*
 * Checks the conversion between Qt's coordinates, with y running down from the top, and canvas
 * coordinates, with y running up from the lower left corner. A widget's origin is its lower left
 * corner, so its height takes part in each conversion.
 */
#include "platform/gui/canvas_coordinates.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace zorv {
namespace {

TEST(CanvasCoordinates, LowerLeftOriginWithYUpward) {
    EXPECT_EQ(canvasToWidget({0, 0}, 100), QPoint(0, 100));
    EXPECT_EQ(canvasToWidget({10, 100}, 100), QPoint(10, 0));
    EXPECT_EQ(widgetToCanvas(canvasToWidget({7, 33}, 80), 80), QPoint(7, 33));
}

TEST(CanvasCoordinates, ChildOriginIsItsLowerLeftCornerInTheParentCanvas) {
    QWidget parent;
    parent.resize(200, 100);
    QWidget child(&parent);
    child.setGeometry(10, 20, 50, 30);  // bottom edge at 50 from the top
    EXPECT_EQ(canvasOrigin(&child, &parent), QPoint(10, 50));
    setCanvasOrigin(&child, {40, 0}, &parent);
    // The top edge is 100 - 0 - 30 = 70, and the size is unchanged.
    EXPECT_EQ(child.geometry(), QRect(40, 70, 50, 30));
    EXPECT_EQ(canvasOrigin(&child, &parent), QPoint(40, 0));
}

TEST(CanvasCoordinates, TopLevelWindowOriginInItsOwnersCanvas) {
    QWidget owner;
    owner.setGeometry(100, 100, 300, 200);
    QWidget w;
    w.resize(80, 40);
    setCanvasOrigin(&w, {20, 10}, &owner);
    // Bottom edges are measured in the owner: y is 100 + 200 - 10 - 40 = 250.
    EXPECT_EQ(w.pos(), QPoint(120, 100 + 200 - 10 - 40));
    EXPECT_EQ(canvasOrigin(&w, &owner), QPoint(20, 10));
}

}  // namespace
}  // namespace zorv
