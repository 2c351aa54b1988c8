/*
 * Checks how dialog units become pixels and how Windows font names become fonts on this machine.
 * Both use fixed measures, so a window has the same layout whatever the screen or desktop font.
 */
#include "platform/gui/dialog_units.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace zorv {
namespace {

TEST(DialogUnits, ConvertWithFixedBaseUnits) {
    const struct {
        // One unit is 1.5 pixels across and 1.625 down, with halves rounded up: 3 units give 4.5,
        // so 5, and 473 units down give 768.625, so 769.
        int units, x, y;
    } cases[] = {{0, 0, 0}, {4, 6, 7},       {8, 12, 13},    {1, 2, 2},
                 {3, 5, 5}, {424, 636, 689}, {473, 710, 769}};
    for (const auto& c : cases) {
        EXPECT_EQ(dluToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(dluToPixelsY(c.units), c.y) << c.units;
    }
    // Each of the four numbers is converted by itself: 12 units high is 19.5, so 20.
    EXPECT_EQ(dluToPixels(4, 8, 220, 12), QRect(6, 13, 330, 20));
}

TEST(DialogUnits, MapsTheWindowsFacesToTheShippedFonts) {
    const struct {
        const char* face;
        const char* family;
    } cases[] = {
        {"MS Shell Dlg", "Liberation Sans"},         {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"}, {"ms sans serif", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},          {"Liberation Serif", "Liberation Serif"},
    };
    // Case doesn't matter, and a face without a mapping keeps its own name.
    for (const auto& c : cases)
        EXPECT_EQ(mappedFontFamily(c.face), QLatin1String(c.family)) << c.face;
}

TEST(DialogUnits, FontsAreSizedAt96DpiAndResolveToInstalledFamilies) {
    const QFont f = mappedFont({"Microsoft Sans Serif", 9, true});
    // 9 points at 96 dpi are 9 * 96 / 72 = 12 pixels; 8 points are 10.67, rounded to 11.
    EXPECT_EQ(f.pixelSize(), 12);
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(mappedFont({"Courier New", 8, false}).pixelSize(), 11);
    // The families must exist on the machine, not fall back silently.
    EXPECT_EQ(QFontInfo(mappedFont({"MS Shell Dlg", 8, false})).family(),
              QLatin1String("Liberation Sans"));
    EXPECT_EQ(QFontInfo(mappedFont({"Courier New", 8, false})).family(),
              QLatin1String("Liberation Mono"));
}

}  // namespace
}  // namespace zorv
