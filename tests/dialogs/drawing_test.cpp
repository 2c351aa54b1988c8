// Drawing on data windows, text sizes, system brushes and pen accesses.

#include "platform/gui/drawing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

#include "lib/general/message.h"
#include "platform/gui/data_window.h"
#include "platform/gui/scale_owner.h"
#include "platform/gui/surface.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Fully transparent, the value of a surface pixel that nothing has drawn on.
const QColor kNothing(0, 0, 0, 0);

class Canvas : public DataWindow {
public:
    Canvas() : DataWindow(nullptr, "frmTestKind") { resize(300, 200); }
    // Reads the surface's image directly, so most tests need not show the window.
    QColor at(int x, int y) { return Surface().image().pixelColor(x, y); }
    /// Whether any pixel of the rectangle is inked in about `c` (text edges are smoothed).
    bool anyIn(const QRect& r, const QColor& c) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = at(x, y);
                // The three colour differences are added up. Against pure red, (240, 20, 20)
                // differs by 15 + 20 + 20 = 55 and counts, while (230, 20, 20) differs by 65 and
                // does not.
                if (p.alpha() > 100 && std::abs(p.red() - c.red()) +
                                               std::abs(p.green() - c.green()) +
                                               std::abs(p.blue() - c.blue()) <
                                           60)
                    return true;
            }
        return false;
    }
};

// The two factors differ, so a mix-up of the horizontal and the vertical scale would put the lines
// in other places.
class ScaledCanvas : public Canvas, public ScaleOwner {
public:
    double FWS() const override { return 2.0; }
    double FHS() const override { return 1.5; }
};

const Color kRed(255, 0, 0);
const Color kBlue(0, 0, 255);

TEST(Drawing, RectangleCoversItsCornersLessTheRightAndBottomEdges) {
    // Point (10, 20), size 30 by 5: corners (10, 24) and (40, 19); the
    // rectangle takes x 10..39 and y 19..23.
    Canvas w;
    w.DrawRectangle(Point(10, 20), Dimension(30, 5), Pen(kRed), Brush(kBlue));
    // The first eight points lie on the outline or just inside it; the last four lie one pixel
    // outside, one on each side.
    struct Case {
        int x, y;
        QColor expected;
    } cases[] = {
        {10, 19, Qt::red},  {39, 19, Qt::red}, {10, 23, Qt::red},  {39, 23, Qt::red},
        {25, 19, Qt::red},  {25, 23, Qt::red}, {20, 21, Qt::blue}, {38, 22, Qt::blue},
        {40, 21, kNothing}, {9, 21, kNothing}, {20, 24, kNothing}, {20, 18, kNothing},
    };
    for (const Case& c : cases) EXPECT_EQ(w.at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(Drawing, GivenPenAndBrushServeOneCallOnly) {
    Canvas w;
    // This pen and foreground belong to the surface. The calls below bring their own, which must
    // not replace them.
    const Pen surfacePen(Color(0, 128, 0), 0, 1);
    w.Surface().Pen(surfacePen);
    w.Surface().Foreground(Brush(Color(10, 20, 30)));

    w.DrawRectangle(Point(5, 5), Dimension(10, 10), Pen(kRed), Brush(kBlue));
    w.DrawLine(Point(0, 50), Point(100, 50), Pen(kBlue));
    w.DrawText(Point(5, 100), "Tekst", std::nullopt, kRed);
    // Checked after a rectangle, a line and a text, so a pen or brush left behind by one of the
    // three shows up here.
    EXPECT_TRUE(w.Surface().Pen().color() == surfacePen.color());
    EXPECT_TRUE(w.Surface().Foreground().color() == Color(10, 20, 30));

    // Without pen or brush the surface's own draw.
    w.DrawRectangle(Point(50, 150), Dimension(10, 10));
    w.DrawLine(Point(0, 180), Point(100, 180));
    // The left edge has the surface's pen colour and the inside has its foreground.
    EXPECT_EQ(w.at(50, 155), QColor(0, 128, 0));
    EXPECT_EQ(w.at(54, 153), QColor(10, 20, 30));
    EXPECT_EQ(w.at(50, 180), QColor(0, 128, 0));
    // The earlier line at y 50 was drawn with the blue pen given to it, not with the surface's
    // green one.
    EXPECT_EQ(w.at(50, 50), Qt::blue);
}

TEST(Drawing, InvisiblePenLeavesOnlyTheFill) {
    Canvas w;
    // Style 5 is the invisible pen. The fill then reaches the outermost column as well, which is
    // why x 10 is blue here and not left empty.
    w.DrawRectangle(Point(10, 10), Dimension(10, 10), Pen(kRed, 5, 1), Brush(kBlue));
    EXPECT_EQ(w.at(10, 12), Qt::blue);
    EXPECT_FALSE(w.anyIn(QRect(5, 5, 20, 20), Qt::red));
}

TEST(Drawing, TextStandsOnItsPointInTheColourGiven) {
    Canvas w;
    const Font font("Arial", 14);
    w.Surface().Pen(Pen(Color(0, 128, 0)));
    w.DrawText(Point(20, 80), "Hoogte", font, kRed);
    // The expected area is measured with the same font, so the test does not depend on which font
    // the machine puts in the place of Arial.
    const QFontMetrics fm(font.toQFont());
    const int width = fm.horizontalAdvance("Hoogte");
    // The point is the lower left corner of the text: its box runs from y 80 less the font height
    // up to y 79.
    EXPECT_TRUE(w.anyIn(QRect(20, 80 - fm.height(), width, fm.height()), Qt::red));
    // Nothing below the bottom edge, left of the point or past the advance.
    EXPECT_FALSE(w.anyIn(QRect(0, 80, 300, 20), Qt::red));
    EXPECT_FALSE(w.anyIn(QRect(0, 0, 20, 120), Qt::red));
    // Two pixels of room are left past the advance, as smoothed edges may run slightly over it.
    EXPECT_FALSE(w.anyIn(QRect(20 + width + 2, 0, 50, 120), Qt::red));
    EXPECT_FALSE(w.anyIn(QRect(0, 0, 300, 80 - fm.height()), Qt::red));
    // The surface's pen and font are its own again.
    EXPECT_TRUE(w.Surface().Pen().color() == Color(0, 128, 0));
    // With the text's own font put back, the surface again has the window's font.
    EXPECT_EQ(w.Surface().Font().toQFont(), w.font());

    // Without a colour the text takes the surface's pen colour.
    w.DrawText(Point(20, 150), "Groen");
    EXPECT_TRUE(w.anyIn(QRect(20, 120, 100, 30), QColor(0, 128, 0)));
}

TEST(Drawing, DrawingShowsUnderTheControls) {
    Canvas w;
    w.show();
    w.DrawRectangle(Point(200, 150), Dimension(20, 20), Pen(kRed), Brush(kBlue));
    // Grabbing paints the window with its controls into a picture, so this shows that the surface
    // takes part in normal painting and not only in its own image.
    const QImage shown = w.grab().toImage();
    EXPECT_EQ(shown.pixelColor(210, 160), Qt::blue);
    // The surface follows the window's size and keeps what was drawn.
    w.resize(400, 300);
    // The larger surface must hold the old picture at the same place; the line after it lies
    // wholly in the part that was added, beyond x 300 and y 200.
    EXPECT_EQ(w.Surface().size(), QSize(400, 300));
    EXPECT_EQ(w.at(210, 160), Qt::blue);
    w.DrawLine(Point(350, 250), Point(390, 250), Pen(kRed));
    EXPECT_EQ(w.at(370, 250), Qt::red);
}

TEST(Drawing, LineMultiScalesAndPassesOverAbsentPoints) {
    ScaledCanvas w;
    w.Surface().Pen(Pen(kRed));
    // p1 (10, 20), p2 (50, 20), no p3, p4 (50, 60): scaled (20, 30), (100, 30), (100, 90).
    w.DrawLineMulti(Point(10, 20), Point(50, 20), std::nullopt, Point(50, 60));
    EXPECT_EQ(w.at(60, 30), Qt::red);
    EXPECT_EQ(w.at(100, 60), Qt::red);
    EXPECT_EQ(w.at(25, 20), kNothing) << "unscaled points stay empty";
    // The rectangle takes x 21..98 and y 31..88, just inside the two lines drawn at y 30 and x
    // 100. A line from p1 to p4 would have to cross it.
    EXPECT_FALSE(w.anyIn(QRect(21, 31, 78, 58), Qt::red)) << "no line from p1 to p4";

    // Five points: the line goes on to p5.
    w.DrawLineMulti(Point(0, 100), Point(10, 100), Point(10, 120), Point(20, 120), Point(20, 100));
    // The last stretch, from (20, 120) to (20, 100), is scaled to x 40 and y 180 to 150, so y 165
    // is halfway along it.
    EXPECT_EQ(w.at(40, 165), Qt::red);
}

TEST(Drawing, LineMultiNeedsScaleFactors) {
    // The trace looked for below is given in test mode. The setting outlasts the test, so it is
    // switched off again at the end.
    TestVersie(true);
    Canvas w;
    // This canvas is no ScaleOwner, so there are no factors to scale with: nothing is drawn and a
    // trace names FWS.
    w.DrawLineMulti(Point(10, 10), Point(50, 10));
    EXPECT_FALSE(w.anyIn(QRect(0, 0, 100, 30), QColor(Qt::black)));
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find("FWS"), std::string::npos);
    TestVersie(false);
}

TEST(Drawing, ObjectListDrawsRowsAndReportsBadOnes) {
    Canvas w;
    // Three answers are put ready in all, one for each bad row: X, the number 7 and the small t.
    test::ui().answerBox(IDOK);
    test::ui().answerBox(IDOK);
    const Value rows = Value::array({
        Value::array(
            {"T", std::make_shared<Point>(10, 40), "Vak", Value(), std::make_shared<Color>(kRed)}),
        Value::array({"X", std::make_shared<Point>(1, 1)}),
        Value::array({7, std::make_shared<Point>(1, 1)}),
        Value::array({"L", std::make_shared<Point>(0, 60), std::make_shared<Point>(100, 60),
                      std::make_shared<Pen>(kBlue)}),
        Value::array({"R", std::make_shared<Point>(150, 100), std::make_shared<Dimension>(20, 10),
                      Value(), std::make_shared<Brush>(kBlue)}),
        Value::array({"t", std::make_shared<Point>(1, 1), "klein"}),
    });
    test::ui().answerBox(IDOK);
    // DrawObjects returns the window itself, and bad rows do not stop the good ones around them.
    EXPECT_EQ(&w.DrawObjects(rows), &w);

    EXPECT_TRUE(w.anyIn(QRect(10, 20, 60, 20), Qt::red));
    EXPECT_EQ(w.at(50, 60), Qt::blue);
    EXPECT_EQ(w.at(160, 105), Qt::blue);
    // The R row has an empty value in the pen's place, so its outline takes the surface's pen,
    // black here, while the brush given fills it blue.
    EXPECT_EQ(w.at(150, 100), Qt::black);

    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 3u);
    // The messages come in the order of the rows. Type letters are case-sensitive: T draws a text,
    // t is unknown.
    const std::string texts[] = {"Type X niet voorzien.", "Eerste element moet type zijn.",
                                 "Type t niet voorzien."};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i].caption, "Zorv foutmelding");
        EXPECT_EQ(boxes[i].text, texts[i]);
        EXPECT_EQ(boxes[i].owner, w.handle().get());
    }
}

TEST(Drawing, ObjectRowsOfTheWrongKindAreSkipped) {
    TestVersie(true);
    Canvas w;
    test::ui().answerBox(IDOK);
    // Four rows are wrong: no array, a text as the second point, a brush in the pen's place and a
    // number as the text. Only the last row is good.
    const Value rows = Value::array({
        Value("geen rij"),
        Value::array({"L", std::make_shared<Point>(0, 10), Value("20,20")}),
        Value::array({"R", std::make_shared<Point>(0, 10), std::make_shared<Dimension>(5, 5),
                      std::make_shared<Brush>(kBlue)}),
        Value::array({"T", std::make_shared<Point>(0, 10), 12}),
        Value::array({"L", std::make_shared<Point>(0, 30), std::make_shared<Point>(50, 30)}),
    });
    w.DrawObjects(rows);
    // The four bad rows give one box and three traces between them.
    EXPECT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().traces().size(), 3u);
    // The bad rows would have drawn around y 10, within this area of y 0..24; the good line at y
    // 30 lies outside it.
    EXPECT_FALSE(w.anyIn(QRect(0, 0, 60, 25), Qt::black));
    EXPECT_FALSE(w.anyIn(QRect(0, 0, 60, 25), Qt::blue));
    EXPECT_EQ(w.at(25, 30), Qt::black) << "the good row after the bad ones is drawn";
    TestVersie(false);
}

TEST(Drawing, SizeTextFontMeasuresInTheFontGiven) {
    Canvas w;
    const QFont own = w.font();
    struct Case {
        const char* text;
        std::optional<Font> font;
    } cases[] = {
        {"Regel", Font("Courier New", 10)},
        {"Een langere regel met caf\xE9", Font("MS Sans Serif", 12)},
        {"", Font("Arial", 9)},
        {"Eigen lettertype", std::nullopt},
    };
    for (const Case& c : cases) {
        // Without a font the window's own font is the measure.
        const QFontMetrics fm(c.font ? c.font->toQFont() : own);
        const Dimension size = SizeTextFont(w, c.text, c.font);
        // The text is read as Latin-1, so byte E9 counts as one letter. An empty text has width 0
        // but still the full height of the font.
        EXPECT_EQ(size.Width(), fm.horizontalAdvance(QString::fromLatin1(c.text))) << c.text;
        EXPECT_EQ(size.Height(), fm.height()) << c.text;
        // Measuring in another font must leave the window's font as it was.
        EXPECT_EQ(w.font(), own) << c.text;
    }
    // Compares two sizes with each other, so a font that is ignored would show even if the metrics
    // above happened to agree.
    EXPECT_GT(SizeTextFont(w, "Breed", Font("Arial", 20)).Width(),
              SizeTextFont(w, "Breed", Font("Arial", 8)).Width());
}

TEST(Drawing, SysBrushTakesRedGreenBlueFromTheSystemColour) {
    // Index 5 comes twice with different colours, so a colour kept from the first call would fail.
    // The unequal parts of the other rows, such as 200, 100, 50, show an exchange of red and blue.
    struct Case {
        int index;
        QPalette::ColorRole role;
        QColor colour;
    } cases[] = {
        {5, QPalette::Base, QColor(255, 255, 255)},  // window background
        {5, QPalette::Base, QColor(1, 2, 3)},
        {15, QPalette::Button, QColor(200, 100, 50)},  // button face
        {8, QPalette::Text, QColor(9, 8, 7)},          // window text
    };
    const QPalette saved = QApplication::palette();
    for (const Case& c : cases) {
        // Each case starts from the saved palette, so a colour set for one case does not remain in
        // the next.
        QPalette p = saved;
        p.setColor(QPalette::Active, c.role, c.colour);
        QApplication::setPalette(p);
        const Brush b = GetSysBrush(c.index);
        EXPECT_EQ(b.color().Red(), c.colour.red()) << c.index;
        EXPECT_EQ(b.color().Green(), c.colour.green()) << c.index;
        EXPECT_EQ(b.color().Blue(), c.colour.blue()) << c.index;
    }
    // The palette belongs to the whole application, so it must be put back for the tests that
    // follow.
    QApplication::setPalette(saved);
    // An index without a system colour gives black.
    EXPECT_TRUE(GetSysBrush(99).color() == Color(0, 0, 0));
}

TEST(Drawing, PenAccesses) {
    struct Case {
        int style;
        const char* name;
    } cases[] = {
        {0, "SOLID"}, {1, "DASH"},      {2, "DOT"},          {3, "DASHDOT"},
        {4, ""},      {5, "INVISIBLE"}, {6, "INSIDE FRAME"}, {7, ""},
    };
    // Styles 4 and 7 have no name and give an empty text.
    for (const Case& c : cases) EXPECT_EQ(Pen(kRed, c.style).Style(), c.name) << c.style;

    const Pen pen(Color(12, 34, 56), 1, 3);
    EXPECT_TRUE(pen.Color() == Color(12, 34, 56));
    // The width comes back as a pair of which only X carries the pen's width; Y stays 0.
    EXPECT_EQ(pen.Width().X(), 3);
    EXPECT_EQ(pen.Width().Y(), 0);
}

}  // namespace
}  // namespace zorv
