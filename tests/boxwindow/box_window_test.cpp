// Box window: drawing items, the kept lists, focus, navigation and the modal loop.

#include "lib/boxwindow/box_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "lib/general/message.h"
#include "platform/gui/drawing.h"
#include "platform/gui/surface.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

/// A box window 400 x 300 pixels that logs its hooks.
class Boxes : public BoxWindow {
public:
    // The size fixes the pixel sums in the tests below: with units of 10 pixels the window is 40
    // units wide and 30 high, and a y counted from the top is turned over against 300.
    Boxes() : BoxWindow(nullptr, "FRMDEMOBOXWINDOW") { resize(400, 300); }
    std::vector<std::string> hooks;
    BoxWindow& OnBoxClick(BoxWindowItemPtr item) override {
        hooks.push_back("click " + item->cName);
        // Passing the click on to the base lets it move the focus too, which the mouse test checks
        // afterwards. The double click below is logged and stops there.
        return BoxWindow::OnBoxClick(item);
    }
    BoxWindow& OnBoxDoubleClick(BoxWindowItemPtr item) override {
        hooks.push_back("double " + item->cName);
        return *this;
    }
    /// Kinds of the kept records, e.g. "RT".
    std::string kinds() const {
        std::string s;
        // The first element of a record is its kind, so a rectangle followed by its text gives
        // "RT". The order is that of the list, which makes the string a check on drawing order as
        // well.
        for (const Value& r : *DrawObjectList().asArray()) s += r.asArray()->front().asString();
        return s;
    }
    /// Texts of the kept "T" records.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // Element 2 of a "T" record is its text and element 1 the point where it starts. Other
        // kinds are skipped before their elements are read as text.
        for (const Value& r : *DrawObjectList().asArray())
            if (r.asArray()->front().asString() == "T") out.push_back((*r.asArray())[2].asString());
        return out;
    }
    // Takes image coordinates, with row 0 at the top, while boxes are kept in canvas coordinates
    // with y counted from the bottom. In the 300 pixel high window canvas y 295 is therefore row
    // 4.
    QColor surfaceAt(int x, int y) { return Surface().image().pixelColor(x, y); }
};

// A number above 0 needs both a rectangle and a name that is not blank: "LaR" gives 1, "LbT" gives
// 0, and the name " \t" gives 0 although its rectangle is drawn. An empty mode draws rectangle and
// text, "La" the four edges, and with "LaR" the rectangle replaces the edges. Blank text leaves no
// "T" record, and lower case "rt" draws nothing, so modes are case-sensitive.
TEST(BoxDraw, ModesDrawTheirRecordsAndNumberOnlyNamedRectangles) {
    struct Case {
        std::string mode, name, text;
        std::string kinds;
        uint32_t number;
    } cases[] = {
        {"", "a", "x", "RT", 1},    {"T", "a", "x", "T", 0},      {"LtLl", "a", "x", "LL", 0},
        {"La", "a", "", "LLLL", 0}, {"LaR", "a", "", "R", 1},     {"LbT", "a", "x", "LT", 0},
        {"R", " \t", "", "R", 0},   {"RT", "a", " \r\n", "R", 1}, {"rt", "a", "x", "", 0},
    };
    for (const Case& c : cases) {
        // Each case needs its own window, because numbers count on and records pile up within one;
        // the expected 1 and the short kind strings hold for a first drawing.
        Boxes w;
        auto item = w.DefaultBoxWindowItem(c.name, 1, 1, 5, 2, c.text);
        EXPECT_EQ(w.BoxDraw(item, c.mode), c.number) << "mode " << c.mode;
        EXPECT_EQ(w.kinds(), c.kinds) << "mode " << c.mode;
    }
}

TEST(BoxDraw, GivenModeIsStoredOnlyInAnItemWithoutOne) {
    Boxes w;
    auto plain = w.DefaultBoxWindowItem("a");
    w.BoxDraw(plain);
    EXPECT_EQ(plain->cDrawMode, "");
    auto textOnly = w.DefaultBoxWindowItem("b", 0, 0, 1, 1, "t");
    w.BoxDraw(textOnly, "T");
    EXPECT_EQ(textOnly->cDrawMode, "T");
    // The item took "T" from the previous call, so "La" is used for this drawing but not stored.
    w.BoxDraw(textOnly, "La");
    EXPECT_EQ(textOnly->cDrawMode, "T");
    // Without a mode the item's own is used.
    w.BoxClear();
    // The list was emptied first because it still held the records of the three earlier drawings;
    // what is left now can come from this call alone.
    w.BoxDraw(textOnly);
    EXPECT_EQ(w.kinds(), "T");
}

// One unit is 10 pixels. With the upper origin the box's top is 1 unit below the window's top and
// its height 5 units, so its lower edge is at 300 - (1 + 5) * 10 = 240. The second box is given in
// pixels from the lower left, so its numbers come through unchanged.
TEST(BoxDraw, UnitsAndUpperOriginBecomeCanvasPixels) {
    Boxes w;
    auto item = w.DefaultBoxWindowItem("a", 1, 1, 5, 5);
    w.BoxDraw(item, "R");
    const BoxWindow::NamedBox& box = w.NamedBoxItems().at(0);
    EXPECT_EQ(box.origin.X(), 10);
    EXPECT_EQ(box.origin.Y(), 240);
    EXPECT_EQ(box.boundingBox, QRect(10, 240, 50, 50));

    auto lower = w.DefaultBoxWindowItem("b", 20, 30, 40, 10);
    lower->lUnitsNotPixels = false;
    lower->lUpperNotLowerOrigin = false;
    w.BoxDraw(lower, "R");
    EXPECT_EQ(w.NamedBoxItems().at(1).boundingBox, QRect(20, 30, 40, 10));
}

// Box "a" covers x 20..49 in image rows 0..19, box "b" x 0..19 in rows 290..299. Each is probed
// once inside, and the two transparent points lie in the same columns at the opposite end of the
// window, so a picture drawn upside down would fail.
TEST(BoxDraw, PixelsLandWithTheOriginAtTheLowerLeft) {
    Boxes w;
    auto item = w.DefaultBoxWindowItem("a", 2, 0, 3, 2);  // upper origin: the top rows
    item->bBoxBrush = Brush(BoxColor(4));
    w.BoxDraw(item, "R");
    auto low = w.DefaultBoxWindowItem("b", 0, 0, 2, 1);
    low->lUpperNotLowerOrigin = false;
    low->bBoxBrush = Brush(BoxColor(2));
    w.BoxDraw(low, "R");
    EXPECT_EQ(w.surfaceAt(25, 5), QColor(255, 0, 0));
    EXPECT_EQ(w.surfaceAt(25, 290), QColor(0, 0, 0, 0));
    EXPECT_EQ(w.surfaceAt(5, 295), QColor(0, 160, 0));
    EXPECT_EQ(w.surfaceAt(5, 5), QColor(0, 0, 0, 0));

    // A repaint from the kept list puts the same pixels back.
    w.Surface();
    // Wipes the pixels behind the window's back while the kept list stays whole. The colours found
    // after Expose can then only have been drawn again from the records.
    const_cast<QImage&>(w.Surface().image()).fill(Qt::transparent);
    w.Expose();
    EXPECT_EQ(w.surfaceAt(25, 5), QColor(255, 0, 0));
    EXPECT_EQ(w.surfaceAt(5, 295), QColor(0, 160, 0));
}

// Names are compared with case, so "a1" becomes a third box. Drawing a second "A1" returns number
// 1 again, but entry 0 now holds the new item and its place, x 5 * 10 = 50. Code that keeps a
// number therefore keeps finding the latest item of that name.
TEST(BoxDraw, SameNameKeepsTheFirstNumberAndHoldsTheLatestItem) {
    Boxes w;
    auto first = w.DefaultBoxWindowItem("A1", 0, 0);
    auto other = w.DefaultBoxWindowItem("B1", 1, 0);
    auto second = w.DefaultBoxWindowItem("A1", 5, 5);
    auto caseDiffers = w.DefaultBoxWindowItem("a1", 6, 6);
    EXPECT_EQ(w.BoxDraw(first), 1u);
    EXPECT_EQ(w.BoxDraw(other), 2u);
    EXPECT_EQ(w.BoxDraw(second), 1u);
    EXPECT_EQ(w.BoxDraw(caseDiffers), 3u);
    ASSERT_EQ(w.NamedBoxItems().size(), 3u);
    EXPECT_EQ(w.NamedBoxItems()[0].item, second);
    EXPECT_EQ(w.NamedBoxItems()[0].origin.X(), 50);
}

// CR, LF and the pairs in either order each count as one break, and empty lines leave no record:
// "ab\n\n\ncd\n" gives two. Spaces around a line go, a leading tab stays.
TEST(BoxDraw, TextBreaksIntoTrimmedLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab\ncd", {"ab", "cd"}},   {"ab\r\ncd", {"ab", "cd"}},     {"ab\n\rcd", {"ab", "cd"}},
        {"ab\rcd", {"ab", "cd"}},   {" ab\ncd", {"ab", "cd"}},      {"\tab", {"\tab"}},
        {"one line", {"one line"}}, {"ab\n\n\ncd\n", {"ab", "cd"}},
    };
    for (const Case& c : cases) {
        Boxes w;
        w.BoxDraw(w.DefaultBoxWindowItem("", 0, 0, 10, 5, c.text), "T");
        EXPECT_EQ(w.texts(), c.lines) << c.text;
    }
}

TEST(BoxDraw, LineFeedLeavesADeveloperTrace) {
    Boxes w;
    TestVersie(true);
    w.BoxDraw(w.DefaultBoxWindowItem("", 0, 0, 10, 5, "ab\ncd"), "T");
    // Switched off before the assertions, since a failing ASSERT leaves the test at once and the
    // developer setting would otherwise still be on for the tests that follow.
    TestVersie(false);
    const auto traces = test::ui().traces();
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces[0].text.find("Chr(10) aangetroffen in"), std::string::npos);
}

TEST(BoxDraw, TextsizeWrapsAtTheBoxWidthAndStopsBelowTheBox) {
    Boxes w;
    const std::string text = "abcdefghijklmnopqrstuvwxyz";
    // Wide enough for a few characters; 50 pixels high: lines start 18 and 4.4
    // pixels above the bottom edge, a third would start below it.
    auto item = w.DefaultBoxWindowItem("", 0, 0, 6, 5, text);
    // The start of a line drops by 18 - 4.4 = 13.6 pixels each time, so a third would start 9.2
    // pixels below the edge. That is why exactly two lines are expected, whatever the length of
    // the text.
    w.BoxDraw(item, "T|textsize");
    const auto lines = w.texts();
    ASSERT_EQ(lines.size(), 2u);
    std::string joined;
    for (const std::string& l : lines) {
        // The box is 6 units or 60 pixels wide, and text starts 5 pixels in from its left edge, so
        // that margin counts towards the width a line may take.
        EXPECT_LE(SizeTextFont(w, l, item->fTextFont).Width() + 5, 60) << l;
        joined += l;
    }
    // Lines continue where the last one stopped and the text is cut short.
    EXPECT_EQ(text.substr(0, joined.size()), joined);
    EXPECT_LT(joined.size(), text.size());

    // Without "textsize" the whole text stands on one line.
    Boxes plain;
    plain.BoxDraw(plain.DefaultBoxWindowItem("", 0, 0, 6, 3, text), "T");
    EXPECT_EQ(plain.texts(), std::vector<std::string>{text});
}

TEST(BoxDraw, TextIsCentredForOneLine) {
    Boxes w;
    auto item = w.DefaultBoxWindowItem("", 1, 0, 5, 4, "x");
    item->lUpperNotLowerOrigin = false;
    // A fixed font height of 10 makes the expected place computable: H is 4 units or 40 pixels,
    // (40 + 10) / 2 = 25, and 40 - 25 = 15.
    item->rTextFontHeight = 10;
    w.BoxDraw(item, "T");
    const auto& record = *w.DrawObjectList().asArray()->front().asArray();
    const auto at = record[1].as<Point>();
    // X + 5, Y + H - ceil((H + h) / 2) = 0 + 40 - 25.
    EXPECT_EQ(at->X(), 15);
    EXPECT_EQ(at->Y(), 15);
}

TEST(BoxDraw, WrongArgumentIsToldAndADefaultBoxDrawn) {
    Boxes w;
    // The answer has to be waiting before the call, because the message box comes up inside
    // BoxDraw.
    test::ui().answerBox(IDOK);
    EXPECT_EQ(w.BoxDraw(nullptr), 0u);
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "BoxWindow message");
    EXPECT_EQ(boxes[0].text, "Parameter should be of BoxWindowItem class.");
    // The null item is replaced by a default one, so a rectangle is kept even though the returned
    // number is 0. That 0 means no numbered box, not that nothing was drawn.
    EXPECT_EQ(w.kinds(), "R");
}

// Spaces, CR and LF are stripped from both ends in any mixture: "\r\n a b \n" becomes "a b". A tab
// stops the stripping, which is why "\tx\t" comes back whole.
TEST(BoxWindow, TrimSpecialKeepsTabsAndInnerBreaks) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"  \r\n ", ""}, {"\r\n a b \n", "a b"}, {"\tx\t", "\tx\t"}, {"a\nb", "a\nb"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(BoxWindow::TrimSpecial(in), out) << in;
}

TEST(BoxWindow, DefaultsAndClassInfo) {
    Boxes w;
    auto item = w.DefaultBoxWindowItem("n", 2, 3, -1, 4, "t");
    // The width was given as -1 and comes back as 1, while the valid height 4 is kept. The
    // ClassInfo text further down shows the corrected width too.
    EXPECT_EQ(item->rBoxWidth, 1);
    EXPECT_EQ(item->rBoxHeight, 4);
    EXPECT_TRUE(item->bBoxBrush.color() == w.bBoxDefStdBrush.color());
    EXPECT_FALSE(w.fTextDefStdFont.toQFont().bold());
    EXPECT_TRUE(w.fTextDefFocusFont.toQFont().bold());
    // The whole text is compared, so the order of the fields and their separators count as well.
    // The draw mode is still empty, as the item has not been drawn.
    EXPECT_EQ(item->ClassInfo(),
              "cDrawMode<9><9><.>cName<9><9><9>n<.>lUnitsNotPixels<9><9>T<.>"
              "lUpperNotLowerOrigin<9>T<.>rOriginX<9><9><9>2<.>rOriginY<9><9><9>3<.>"
              "rBoxWidth<9><9>1<.>rBoxHeight<9><9>4<.>cText<9><9><9>t<.>");
    w.BoxDraw(item);
    const std::string info = w.ClassInfo();
    // A search from position 0 that returns 0 means the text starts with these fields. The counts
    // that follow come from the one drawing above: a rectangle and a text make 2 records, the name
    // makes 1 named box.
    EXPECT_EQ(info.rfind("dwUnitHeight<9><9>10<.>dwUnitWidth<9><9>10<.>", 0), 0u);
    EXPECT_NE(info.find("aDrawObjects<9><9>2<.>aNamedBoxItems<9><9>1<.>"), std::string::npos);
}

// Three messages give two calls. "SU-" leaves nothing even with the developer setting on, "SU"
// leaves a trace, and an empty mode opens a box, which is why an answer is set just before it.
TEST(BoxWindow, MsgModes) {
    Boxes w;
    TestVersie(true);
    w.Msg("SU-", "hidden");
    w.Msg("SU", "trace");
    test::ui().answerBox(IDOK);
    w.Msg("", "shown");
    TestVersie(false);
    const auto calls = test::ui().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].trace);
    EXPECT_NE(calls[0].text.find("trace"), std::string::npos);
    EXPECT_EQ(calls[1].caption, "BoxWindow message");
    EXPECT_EQ(calls[1].text, "shown");
}

/// A 3 x 3 grid of one-unit boxes "r1c1".."r3c3", drawn row by row from the top.
void drawGrid(BoxWindow& w) {
    // Going row by row gives box r, c the number (r - 1) * 3 + c, so "r2c2" is 5. The focus tests
    // use these numbers as starting points. Without text each box adds one record, 9 in all.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            w.BoxDraw(w.DefaultBoxWindowItem("r" + std::to_string(r) + "c" + std::to_string(c),
                                             static_cast<float>(c), static_cast<float>(r)));
}

// Keys 37 to 40 step left, up, right and down by one box. 36 jumps from the third column to the
// first, 33 and 34 over the whole column. At the edge of the grid there is no wrapping: 39 from
// box 6 and 38 from box 1 do nothing, and an unrelated key such as 13 is refused.
TEST(BoxFocus, KeysWalkTheGrid) {
    struct Case {
        int start;
        uint16_t key;
        std::string navKeys;
        std::string expected;  // "" = no move
    } cases[] = {
        {5, 39, "", "r2c3"}, {5, 35, "", "r2c3"}, {7, 33, "", "r1c1"},       {5, 37, "", "r2c1"},
        {5, 38, "", "r1c2"}, {5, 40, "", "r3c2"}, {1, 34, "", "r3c1"},       {6, 36, "", "r2c1"},
        {6, 39, "", ""},     {1, 38, "", ""},     {5, 38, "|PGUP|", "r1c2"}, {5, 40, "|PGUP|", ""},
        {5, 39, "-", ""},    {5, 13, "", ""},
    };
    for (const Case& c : cases) {
        Boxes w;
        drawGrid(w);
        // An empty navKeys in the table leaves the window's own setting alone; "-" stands for
        // setting it to an empty string, which switches off the right step of box 5.
        if (!c.navKeys.empty()) w.cNavKeysToBeUsed = c.navKeys == "-" ? "" : c.navKeys;
        w.BoxDrawFocussedNr(c.start);
        const bool moved = w.NextNamedBoxItem(c.key);
        EXPECT_EQ(moved, !c.expected.empty()) << c.start << " key " << c.key;
        const std::string now = w.FocusBoxWindowItem()->cName;
        // After a refused key the focus must still be on the starting box. Numbers begin at 1 and
        // the list at 0, hence the - 1.
        EXPECT_EQ(now, c.expected.empty() ? w.NamedBoxItems()[c.start - 1].item->cName : c.expected)
            << c.start << " key " << c.key;
    }
}

TEST(BoxFocus, NoFocusNoMoveAndTolerancesSetOnce) {
    Boxes w;
    drawGrid(w);
    // Without a focus the call returns false, yet it has already filled in the tolerances: 2.5 is
    // a quarter of the 10 pixel unit.
    EXPECT_FALSE(w.NextNamedBoxItem(39));
    EXPECT_FLOAT_EQ(w.rXIsSame, 2.5f);
    EXPECT_FLOAT_EQ(w.rYIsSame, 2.5f);
    // Changing the unit width between two calls shows that the tolerances are kept from the first
    // and not worked out again.
    w.dwUnitWidth = 40;
    w.NextNamedBoxItem(39);
    EXPECT_FLOAT_EQ(w.rXIsSame, 2.5f);
}

TEST(BoxFocus, FocusLookMovesAndTheOldBoxGetsTheStandardLook) {
    Boxes w;
    drawGrid(w);
    // Count before any focus, 9 records. The first focus adds one; the second takes that one away
    // and adds two, the old box in its standard look and the new box. The list therefore stands at
    // 9 + 2 and not at 9 + 3.
    const size_t drawn = w.DrawObjectList().asArray()->size();
    w.BoxDrawFocussedNr(1);
    EXPECT_EQ(w.FocusElement(), 1u);
    EXPECT_EQ(w.FocusDrawObjects(), 1u);  // the focused box only, no text
    EXPECT_TRUE(w.NamedBoxItems()[0].item->bBoxBrush.color() == BoxColor(1));
    // Focus pixels: box r1c1 is at x 10..19, canvas y 280..289 (rows 10..19).
    EXPECT_EQ(w.surfaceAt(15, 15), QColor(0, 0, 255));

    w.BoxDrawFocussedNr(2);
    EXPECT_EQ(w.FocusElement(), 2u);
    EXPECT_EQ(w.FocusDrawObjects(), 2u);  // old box again, new box
    EXPECT_EQ(w.DrawObjectList().asArray()->size(), drawn + 2);
    EXPECT_TRUE(w.NamedBoxItems()[0].item->bBoxBrush.color() == w.bBoxDefStdBrush.color());
    EXPECT_EQ(w.surfaceAt(15, 15), w.bBoxDefStdBrush.color().toQColor());
    // Box 2, "r1c2", covers x 20..29 in the same rows, so x 25 tests the new focus where x 15
    // tested the old one.
    EXPECT_EQ(w.surfaceAt(25, 15), QColor(0, 0, 255));

    // Other drawing in between: the next change removes nothing.
    w.BoxDraw(w.DefaultBoxWindowItem("", 10, 10));
    // The unnamed box put a record behind the two of the last focus change, so those are no longer
    // the end of the list. Box 2 is expected to keep its focus colour here.
    w.BoxDrawFocussedNr(3);
    EXPECT_EQ(w.surfaceAt(25, 15), QColor(0, 0, 255));
}

TEST(BoxFocus, NumberOutOfRangeIsToldAndChangesNothing) {
    Boxes empty;
    // A window without named boxes ignores any focus request silently; the message about a missing
    // element belongs to windows that do have boxes.
    empty.BoxDrawFocussedNr(1);
    EXPECT_TRUE(test::ui().boxes().empty());

    Boxes w;
    drawGrid(w);
    w.BoxDrawFocussedNr(4);
    // Just outside both ends of the valid range 1..9. Each wrong number raises its own message, so
    // an answer is set per turn.
    for (int64_t n : {0, 10}) {
        test::ui().answerBox(IDOK);
        w.BoxDrawFocussedNr(n);
    }
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Element 0 does not exist.");
    EXPECT_EQ(boxes[1].text, "Element 10 does not exist.");
    EXPECT_EQ(w.FocusElement(), 4u);
}

// "big" covers canvas x 0..99, y 200..299, so the point 25, 265 lies in both boxes and the lower
// number wins, although "small" was drawn later and on top.
TEST(BoxFocus, MousePicksTheLowerNumberAndIgnoresEmptyPlaces) {
    Boxes w;
    auto big = w.DefaultBoxWindowItem("big", 0, 0, 10, 10);
    auto small = w.DefaultBoxWindowItem("small", 2, 2, 2, 2);
    w.BoxDraw(big);
    w.BoxDraw(small);
    // Small box: canvas x 20..39, y 260..279.
    EXPECT_EQ(w.FindNamedBoxItem(Point(25, 265)), 1u);
    EXPECT_EQ(w.FindNamedBoxItem(Point(150, 100)), 0u);

    // Qt counts y from the top, so canvas y 265 is sent as 300 - 265 = 35. The direct calls below
    // take canvas points and need no turning.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(25, 300 - 265), QPointF(25, 300 - 265),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    w.MouseButtonDoubleClick(Point(25, 265));
    w.MouseButtonDown(Point(150, 100));
    // The press at 150, 100 hits no box, so it adds no entry and leaves the focus where the first
    // click put it.
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"click big", "double big"}));
    EXPECT_EQ(w.FocusBoxWindowItem(), big);
}

/// A box window whose clicks are only noted, so nothing is redrawn by them.
class Picker : public BoxWindow {
public:
    Picker() : BoxWindow(nullptr, "FRMDEMOBOXWINDOW") { resize(400, 300); }
    std::string picked;
    BoxWindow& OnBoxClick(BoxWindowItemPtr item) override {
        picked = item->cName;
        // The base is not called, so a click does not draw the focus look over the red fill that
        // the test measures again at the next size.
        return *this;
    }
    /// The name of the box a left click at this window pixel picks ("" for none).
    std::string clickAt(QPoint p) {
        // Cleared first, so that a click beside the box gives "" and not the name from an earlier
        // click.
        picked.clear();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(this, &press);
        return picked;
    }
    /// The window pixels shown in about this colour.
    QRect shown(const QColor& c) {
        // Grabs the widget as it is painted, so the result is in window pixels and includes
        // whatever a resize does to the picture. The rectangle is the smallest one around all
        // matching pixels, and stays invalid when there are none.
        const QImage image = grab().toImage();
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == c) r |= QRect(x, y, 1, 1);
        return r;
    }
};

TEST(BoxDraw, FillEdgesAndClickAreaCoincideAlsoAfterAResize) {
    Picker w;
    w.show();
    // A filled box without outline, and green edges drawn around the same place.
    auto box = w.DefaultBoxWindowItem("doel", 7, 9, 6, 3);
    box->bBoxBrush = Brush(BoxColor(4));
    w.BoxDraw(box, "R");
    // Drawn once, the box keeps its canvas pixels; the edges take the same ones.
    const QRect pixels = w.NamedBoxItems().at(0).boundingBox;
    const auto edge = [&w, pixels](const char* mode) {
        auto lines =
            w.DefaultBoxWindowItem("", pixels.x(), pixels.y(), pixels.width(), pixels.height());
        lines->lUnitsNotPixels = false;
        lines->lUpperNotLowerOrigin = false;
        lines->pBoxPen = Pen(BoxColor(2), 0, 1);
        w.BoxDraw(lines, mode);
    };
    const QColor red(255, 0, 0), green = BoxColor(2).toQColor();

    for (const QSize size : {QSize(400, 300), QSize(430, 357), QSize(380, 260)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        w.resize(size);
        // Lets the resize and the repaint it causes be handled before the picture is taken.
        QApplication::processEvents();
        // The place of the fill is measured and not computed, so all checks below follow it at
        // each window size; its size must stay 60 by 30.
        const QRect fill = w.shown(red);
        ASSERT_TRUE(fill.isValid());
        EXPECT_EQ(fill.size(), QSize(60, 30));
        // The click area is exactly the filled pixels: inside picks, one pixel out does not.
        const int midX = fill.center().x(), midY = fill.center().y();
        EXPECT_EQ(w.clickAt(fill.topLeft()), "doel");
        EXPECT_EQ(w.clickAt(fill.bottomRight()), "doel");
        EXPECT_EQ(w.clickAt(QPoint(midX, fill.top() - 1)), "");
        EXPECT_EQ(w.clickAt(QPoint(midX, fill.bottom() + 1)), "");
        EXPECT_EQ(w.clickAt(QPoint(fill.left() - 1, midY)), "");
        EXPECT_EQ(w.clickAt(QPoint(fill.right() + 1, midY)), "");

        // The bottom and left edges lie on the box's own bottom row and left column;
        // the top and right edges just outside it, where the next box begins (each
        // line takes both its end points).
        struct EdgeCase {
            const char* mode;
            QRect expected;
        };
        // A horizontal edge is 61 pixels long and a vertical one 31, one more than the fill,
        // because both end points are drawn. The extra pixel sticks out at the right and at the
        // top.
        const EdgeCase edges[] = {
            {"Lb", QRect(fill.left(), fill.bottom(), fill.width() + 1, 1)},
            {"Ll", QRect(fill.left(), fill.top() - 1, 1, fill.height() + 1)},
            {"Lt", QRect(fill.left(), fill.top() - 1, fill.width() + 1, 1)},
            {"Lr", QRect(fill.right() + 1, fill.top() - 1, 1, fill.height() + 1)},
        };
        for (const EdgeCase& e : edges) {
            SCOPED_TRACE(e.mode);
            const size_t kept = w.DrawObjectList().asArray()->size();
            edge(e.mode);
            EXPECT_EQ(w.shown(green), e.expected);
            // Taken out of the list again: a repaint erases it.
            w.DrawObjectList().asArray()->resize(kept);
            w.Expose();
            EXPECT_FALSE(w.shown(green).isValid());
        }
    }
}

TEST(BoxFocus, ArrowKeyOnTheWindowMovesTheFocus) {
    Boxes w;
    drawGrid(w);
    w.BoxDrawFocussedNr(5);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&w, &right);
    EXPECT_EQ(w.FocusBoxWindowItem()->cName, "r2c3");
    // Takes the numeric key code directly, unlike the Qt event above, and returns true because the
    // focus moved back from "r2c3".
    EXPECT_TRUE(w.OnComboKeyDown(37));
    EXPECT_EQ(w.FocusBoxWindowItem()->cName, "r2c2");
}

// Help is asked for when the key is released, and Alt does not prevent it.
TEST(BoxFocus, F1AsksTheWindowForHelpUnlessShiftOrCtrlIsHeld) {
    struct HelpBoxes : Boxes {
        std::vector<HelpInfo> asked;
        void HelpRequest(const HelpInfo& info) override { asked.push_back(info); }
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool asks;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, true},     {Qt::Key_F1, Qt::AltModifier, true},
        {Qt::Key_F1, Qt::ShiftModifier, false}, {Qt::Key_F1, Qt::ControlModifier, false},
        {Qt::Key_F2, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        HelpBoxes w;
        QKeyEvent up(QEvent::KeyRelease, c.key, c.mods);
        QApplication::sendEvent(&w, &up);
        ASSERT_EQ(w.asked.size(), c.asks ? 1u : 0u) << c.key << " " << c.mods;
        // Nothing was recorded in the refused cases, so there is no first element to look at.
        if (!c.asks) continue;
        const auto& info = w.asked.front();
        EXPECT_EQ(info.cbSize, 28u);
        EXPECT_EQ(info.iContextType, 1);
        EXPECT_EQ(info.iCtrlId, 0);
        EXPECT_EQ(info.hItemHandle, &w);
        EXPECT_EQ(info.dwContextId, 0u);
        EXPECT_EQ(info.mousePos.X(), 0);
        EXPECT_EQ(info.mousePos.Y(), 0);
    }
}

TEST(BoxModal, LoopRunsUntilCloseAndReenablesOnlyMarkedWindows) {
    QWidget other;
    other.show();
    QWidget alreadyOff;
    alreadyOff.setEnabled(false);
    alreadyOff.show();
    Boxes w;
    bool otherWasDisabled = false;
    bool clickDropped = false;
    // ShowModal returns only when the loop ends, so the checks during the loop have to run from a
    // timer queued beforehand. The close at the end of this function is what lets the test go on.
    QTimer::singleShot(0, [&] {
        otherWasDisabled = !other.isEnabled() && other.property("ModalDW").toInt() == 1;
        struct Probe : QObject {
            bool got = false;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::MouseButtonPress) got = true;
                return false;
            }
        } probe;
        other.setEnabled(true);  // so only the loop's filter can stop the click
        // Qt runs filters set on the application before those on the widget, so this probe sees
        // the press only if it was let through.
        other.installEventFilter(&probe);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&other, &press);
        clickDropped = !probe.got;
        other.removeEventFilter(&probe);
        // Puts back the disabled state that the loop had set, so that finding the window enabled
        // afterwards proves that closing restored it.
        other.setEnabled(false);
        w.close();
    });
    w.ShowModal();
    EXPECT_TRUE(otherWasDisabled);
    EXPECT_TRUE(clickDropped);
    EXPECT_FALSE(w.Modal());
    EXPECT_TRUE(other.isEnabled());
    EXPECT_FALSE(other.property("ModalDW").isValid());
    // This window was disabled before the loop began, so it must not be switched on at the end.
    EXPECT_FALSE(alreadyOff.isEnabled());
}

TEST(BoxModal, ItsOwnDialogsMenusAndListsStayUsable) {
    Boxes w;
    QWidget other;
    other.show();
    // A drop-down list of the window, open before the window goes modal.
    auto* combo = new QComboBox(&w);  // owned by the window
    combo->addItems({"Monday", "Tuesday", "Wednesday"});
    w.show();
    combo->showPopup();
    // The list opens in a top-level window of its own, so it could be taken for a foreign window
    // and be disabled; the check that it differs from the box window makes sure this case is
    // really tested.
    QWidget* list = combo->view()->window();
    ASSERT_NE(list, &w);
    ASSERT_TRUE(list->isVisible());

    bool listUsable = false, listClicked = false, boxClicked = false, menuChosen = false,
         otherRightClick = false, otherLeftClick = false;
    QTimer::singleShot(0, [&] {
        listUsable = list->isEnabled() && !list->property("ModalDW").isValid();
        struct Reached : QObject {
            bool got = false;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::MouseButtonPress) got = true;
                return false;
            }
        } reached;
        // The filter notes the press and returns false, so the list still handles the click as
        // usual.
        combo->view()->viewport()->installEventFilter(&reached);
        const QModelIndex tuesday = combo->model()->index(1, 0);
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {},
                          combo->view()->visualRect(tuesday).center());
        listClicked = reached.got;
        combo->view()->viewport()->removeEventFilter(&reached);

        QMessageBox box(QMessageBox::Information, "BoxWindow message", "tekst", QMessageBox::Ok,
                        &w);
        // Shown without a loop of its own, as exec would wait here for an answer and the click on
        // the next lines would not be sent.
        box.show();
        QObject::connect(&box, &QMessageBox::buttonClicked, [&] { boxClicked = true; });
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);

        QMenu menu(&w);
        QAction* demo = menu.addAction("Demo 1");
        QObject::connect(demo, &QAction::triggered, [&] { menuChosen = true; });
        // Returns at once, like the message box above, and gives the menu its layout, from which
        // the click position is then read.
        menu.popup(w.mapToGlobal(QPoint(10, 10)));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(demo).center());

        struct Probe : QObject {
            std::vector<Qt::MouseButton> got;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::MouseButtonPress)
                    got.push_back(static_cast<QMouseEvent*>(e)->button());
                return false;
            }
        } probe;
        other.setEnabled(true);
        other.installEventFilter(&probe);
        // Right before left, so the recorded list must be exactly one right press. The left one is
        // tested separately, so that a failure tells which button went wrong.
        for (Qt::MouseButton b : {Qt::RightButton, Qt::LeftButton}) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), b, b,
                              Qt::NoModifier);
            QApplication::sendEvent(&other, &press);
        }
        other.removeEventFilter(&probe);
        otherRightClick = probe.got == std::vector<Qt::MouseButton>{Qt::RightButton};
        otherLeftClick =
            std::find(probe.got.begin(), probe.got.end(), Qt::LeftButton) != probe.got.end();
        other.setEnabled(false);
        w.close();
    });
    w.ShowModal();
    EXPECT_TRUE(listUsable) << "the open list is neither disabled nor marked";
    EXPECT_TRUE(listClicked) << "a click on the list reaches it";
    EXPECT_TRUE(boxClicked) << "its message box takes clicks";
    EXPECT_TRUE(menuChosen) << "its context menu takes clicks";
    EXPECT_TRUE(otherRightClick) << "only the left button is stopped on other windows";
    EXPECT_FALSE(otherLeftClick);
    EXPECT_TRUE(other.isEnabled());
}

TEST(BoxModal, HiddenWindowRunsNoLoopAndStaysModalUntilClose) {
    Boxes w;
    w.lBoxDefUnitsNotPixels = true;
    w.GoModal();  // not visible: nothing happens and it returns at once
    EXPECT_FALSE(w.Modal());
    QWidget other;
    other.show();
    // Closing without a loop having run must leave other windows as they are.
    w.QueryClose();
    EXPECT_TRUE(other.isEnabled());
}

// The two keys point in opposite directions so that the result tells them apart. From "r2c2" a
// dropped Alt+Right followed by Left ends on "r2c1"; had the Alt key worked, Left would only have
// led back to "r2c2".
TEST(BoxModal, AltKeysAreDroppedInTheWindowToo) {
    Boxes w;
    drawGrid(w);
    w.BoxDrawFocussedNr(5);
    QTimer::singleShot(0, [&] {
        QKeyEvent altRight(QEvent::KeyPress, Qt::Key_Right, Qt::AltModifier);
        QApplication::sendEvent(&w, &altRight);
        // Despite its name this event carries the Left key, without Alt.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(&w, &right);
        w.close();
    });
    w.ShowModal();
    EXPECT_EQ(w.FocusBoxWindowItem()->cName, "r2c1");
}

}  // namespace
}  // namespace zorv
