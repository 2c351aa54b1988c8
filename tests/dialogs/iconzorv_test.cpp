/*
 * Compares icons by the pixels they give at 32 by 32, so a picture that is found but empty or
 * different is noticed too. ICONZORV is checked by itself and as both icons of a dialog window,
 * and Icon is checked for finding resources by name.
 */
#include "lib/dialogs/iconzorv.h"

#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "platform/gui/dialog_window.h"

namespace zorv {
namespace {

TEST(ICONZORV, IsA32By32PictureOfAtMost16Colours) {
    const ICONZORV icon;
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.qicon().pixmap(32, 32).toImage();
    EXPECT_EQ(image.size(), QSize(32, 32));
    std::set<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) colours.insert(image.pixel(x, y));
    // At least three colours rule out a blank picture or one with a single shape on a plain
    // ground.
    EXPECT_GE(colours.size(), 3u);
    EXPECT_LE(colours.size(), 16u);
}

TEST(ICONZORV, TwoInstancesLoadTheSamePictureAndShowOnAWindow) {
    DialogWindow w(nullptr, "frmTestLijsten", false);
    w.Icon(ICONZORV());
    w.IconSm(ICONZORV());
    EXPECT_FALSE(w.Icon().isNull());
    EXPECT_FALSE(w.IconSm().isNull());
    const QImage large = w.Icon().qicon().pixmap(32, 32).toImage();
    EXPECT_EQ(large, w.IconSm().qicon().pixmap(32, 32).toImage());
    // The large icon is also the one Qt has for the window.
    EXPECT_EQ(w.windowIcon().pixmap(32, 32).toImage(), large);
}

TEST(Icon, ResourcesAreFoundByNameIgnoringCase) {
    EXPECT_FALSE(Icon("iconzorv").isNull());
    EXPECT_FALSE(Icon("IconZorv").isNull());
    // An unknown name gives a null icon.
    EXPECT_TRUE(Icon("ICONONBEKEND").isNull());
}

}  // namespace
}  // namespace zorv
