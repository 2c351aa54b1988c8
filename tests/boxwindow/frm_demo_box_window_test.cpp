// The box window demonstration: its pictures, status line and hooks.

#include "lib/boxwindow/frm_demo_box_window.h"

#include <gtest/gtest.h>

#include "lib/boxwindow/no_key_combo_box.h"
#include "lib/general/message.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Hours are fractions, so the part after the point times 60 gives the minutes: 8.2 is 8 hours and
// 0.2 * 60 = 12 minutes, 9.95 gives 57. The second half feeds whole slot records to Demo_4Stat and
// compares the sentence made from them.
TEST(DemoBoxWindow, TimeTextsAndSlotDescriptions) {
    const std::pair<double, std::string> times[] = {
        {8.2, "08:12"},
        {9.95, "09:57"},
        {21.5, "21:30"},
        {0, "00:00"},
        {7.25, "07:15"},
        // Minutes that round up to 60 carry into the hour.
        {8.9999, "09:00"},
        {23.999, "24:00"}};
    for (const auto& [h, text] : times) EXPECT_EQ(frmDemoBoxWindow::Demo_4StrTime(h), text) << h;

    frmDemoBoxWindow w;
    // Builds a record with fixed columns: the code in 0-19, the begin hour in 20-29, the end hour
    // in 30-39 and the court in 40-49. DemoFourSchedule cuts cStatus at the same offsets, so a
    // change of layout touches both tests.
    const auto slot = [](const std::string& code, double from, double to, int court) {
        std::string s = code;
        s.resize(20, ' ');
        s += Str(from, 10, 3) + Str(to, 10, 3);
        std::string c = "Court " + std::to_string(court);
        c.resize(10, ' ');
        return s + c;
    };
    const std::pair<std::string, std::string> cases[] = {
        {slot("MS   M201", 8.2, 9.95, 1), "Court 1 08:12-09:57 Mens Singles Match 201"},
        {slot("Free", 7.4, 8.9, 2), "Court 2 07:24-08:54 Free"},
        {slot("LD35+M302 PLAYED", 10, 11.5, 12),
         "Court 12 10:00-11:30 Ladies Doubles 35+ Match 302 PLAYED"},
        {slot("XS17-M101", 9, 10, 3), "Court 3 09:00-10:00 ??  Singles 17- Match 101"},
    };
    for (const auto& [record, text] : cases) {
        EXPECT_EQ(w.Demo_4Stat(record), text);
        // Demo_4Stat both returns the text and puts it in the status line.
        EXPECT_EQ(w.StatusText(), text);
    }
}

TEST(DemoBoxWindow, DemoOneHasNoNavigationAndAClickRedrawsTheFirstBox) {
    frmDemoBoxWindow w;
    w.Demo_1();
    EXPECT_EQ(w.FocusElement(), 0u);
    ASSERT_EQ(w.NamedBoxItems().size(), 2u);  // TestBoxItem1 and TestBoxItem_2
    // These are Windows virtual key codes: 37 to 40 are the arrows, 33 to 36 Page Up, Page Down,
    // End and Home. With no focused box, none of them finds a next one.
    for (uint16_t key : {37, 38, 39, 40, 33, 34, 35, 36}) EXPECT_FALSE(w.NextNamedBoxItem(key));
    const QRect first = w.NamedBoxItems()[0].boundingBox;
    // Two pixels in from the corner, so that the click falls within the box and not on its edge.
    w.MouseButtonDown(Point(first.x() + 2, first.y() + 2));
    EXPECT_EQ(w.FocusElement(), 0u);  // drawn in text-only mode: no rectangle, no number
    // The item is replaced although the focus number stays 0, so the two must be asked separately.
    // The spelling of the name is compared literally.
    EXPECT_EQ(w.FocusBoxWindowItem()->cName, "Changend Item 1");
    EXPECT_EQ(w.FocusBoxWindowItem()->cDrawMode, "T|textsize");
    EXPECT_EQ(w.StatusText(), "Clicked on Changend Item 1");
}

TEST(DemoBoxWindow, DemoTwoStartsAtA1AndMovesRight) {
    frmDemoBoxWindow w;
    w.Demo_2();
    EXPECT_EQ(w.FocusBoxWindowItem()->cName, "A1");
    // 39 is the Right arrow. The key goes straight to the handler, which returns true because the
    // focus moved.
    EXPECT_TRUE(w.OnComboKeyDown(39));
    EXPECT_EQ(w.FocusBoxWindowItem()->cName, "B1");
    EXPECT_EQ(w.StatusText(), "Changed to B1");
}

TEST(DemoBoxWindow, DemoFourSchedule) {
    frmDemoBoxWindow w;
    w.Demo_4();
    ASSERT_NE(w.cbFake(), nullptr);
    EXPECT_EQ(w.cbFake()->count(), 7);
    const auto& boxes = w.NamedBoxItems();
    ASSERT_FALSE(boxes.empty());
    // Every slot starts before 22 hours; court 1 begins at 8.2 hours in slots of 1.75.
    int court1 = 0;
    for (const auto& b : boxes) {
        const double begin = Val(b.item->cStatus.substr(20, 10));
        EXPECT_LT(begin, 22.0);
        if (AllTrim(b.item->cStatus.substr(40, 10)) == "Court 1") ++court1;
    }
    // The last start is 8.2 + 7 * 1.75 = 20.45; one more slot would start at 22.2, past the limit
    // of 22.
    EXPECT_EQ(court1, 8);  // 8.2, 9.95, ... 20.45
    EXPECT_EQ(w.FocusElement(), 1u);

    // A focus move puts the previous slot back in its status colour.
    const auto first = boxes[0].item;
    w.OnComboKeyDown(39);
    EXPECT_NE(w.FocusElement(), 1u);
    const bool free = first->cStatus.find("Free") != std::string::npos;
    const bool played = first->cStatus.find("PLAYED") != std::string::npos;
    // Free is tested before PLAYED, and a free slot takes the colour of a standard brush where the
    // other two take a box colour.
    const Color expected = free ? BoxStdBrush(4).color() : played ? BoxColor(2) : BoxColor(4);
    EXPECT_TRUE(first->bBoxBrush.color() == expected);

    // A double click on a free slot says nothing; on a match it tells what to do.
    for (const auto& b : boxes) {
        // Clearing in each round makes the count below that of this one double click. The answer
        // is set beforehand, and only for slots that will show a box.
        test::ui().clear();
        const bool isFree = b.item->cStatus.find("Free") != std::string::npos;
        if (!isFree) test::ui().answerBox(IDOK);
        w.OnBoxDoubleClick(b.item);
        EXPECT_EQ(test::ui().boxes().size(), isFree ? 0u : 1u);
        if (!isFree) {
            EXPECT_EQ(test::ui().boxes()[0].text.rfind("Switch to \r\n", 0), 0u);
        }
    }
}

TEST(DemoBoxWindow, NewDayRedrawsTheSchedule) {
    frmDemoBoxWindow w;
    w.Demo_4();
    test::ui().answerBox(IDOK);
    // Qt counts rows from 0, so this is the third of the seven days. The select handler is then
    // called directly with the combo box as its source.
    w.cbFake()->setCurrentIndex(2);
    w.ListBoxSelect(ControlEvent(*w.cbFake()));
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "New day will be filled.");
    EXPECT_EQ(w.FocusElement(), 1u);
}

TEST(DemoBoxWindow, InfoAndClassInfo) {
    frmDemoBoxWindow w;
    test::ui().answerBox(IDOK);
    w.DemoInfo();
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "BoxWindow message");
    // rfind with start position 0 can match only at the beginning, so this checks how the text
    // starts and leaves the rest free.
    EXPECT_EQ(
        test::ui().boxes()[0].text.rfind("BoxWindow demo\r\n\r\nThis is a demo of BoxWindow.", 0),
        0u);
    TestVersie(true);
    w.DemoClassInfo();
    // Switched off again before the checks, so a failing ASSERT cannot leave the test mode on for
    // later tests.
    TestVersie(false);
    ASSERT_FALSE(test::ui().traces().empty());
    EXPECT_NE(test::ui().traces().back().text.find("dwUnitHeight"), std::string::npos);
}

}  // namespace
}  // namespace zorv
