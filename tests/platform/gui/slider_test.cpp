// The slider: range, position as text.

#include "platform/gui/slider.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(Slider, RangeAndPositionText) {
    QWidget parent;
    Slider slider(&parent);
    slider.Range(0, 9);
    slider.ThumbPosition(9);
    EXPECT_EQ(slider.TextValue(), "9");
    slider.TextValue("4");
    EXPECT_EQ(slider.ThumbPosition(), 4);
    // No text, no number, a number with a letter behind it, and one above the range. Only the
    // upper bound is asserted, so where the thumb ends up within it stays open.
    for (const char* bad : {"", "x", "4x", "12"}) {
        slider.TextValue(bad);
        EXPECT_LE(slider.ThumbPosition(), 9) << bad;
    }
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);
}

}  // namespace
}  // namespace zorv
