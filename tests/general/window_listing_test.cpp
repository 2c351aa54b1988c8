/*
 * Checks that GetAllChildrenSub lists a window first and then the windows beneath it, level by
 * level, without buttons, group boxes or edit fields. Small Qt widget trees are built and the
 * result is compared by widget pointer. The listing is silent until TestVersie(true), after which
 * the same call also shows the numbered titles in one message box.
 */
#include "lib/general/window_listing.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "lib/general/message.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

std::vector<QWidget*> widgets(const std::vector<WindowPtr>& list) {
    std::vector<QWidget*> out;
    for (const auto& w : list) out.push_back(w->widget());
    return out;
}

TEST(WindowListing, AWindowWithoutChildren) {
    QWidget main;
    const auto list = GetAllChildrenSub(std::make_shared<WidgetWindow>(&main));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->widget(), &main);
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST(WindowListing, WindowsBreadthFirstWithoutControls) {
    QWidget main;
    main.setWindowTitle("Hoofd");
    new QPushButton("OK", &main);
    auto* first = new QDialog(&main);
    first->setWindowTitle("Eerste");
    auto* box = new QGroupBox(&main);
    new QLineEdit(box);
    // A group box is left out but still searched, and it adds no level: inBox comes before
    // grandChild although both lie two parents below main.
    auto* inBox = new QDialog(box);
    inBox->setWindowTitle("In groep");
    auto* grandChild = new QDialog(first);
    grandChild->setWindowTitle("Klein kind");

    const auto window = std::make_shared<WidgetWindow>(&main);
    EXPECT_EQ(widgets(GetAllChildrenSub(window)),
              (std::vector<QWidget*>{&main, first, inBox, grandChild}));
    EXPECT_TRUE(test::ui().calls().empty());

    TestVersie(true);
    // The answer is queued before the call because the box opens inside it.
    test::ui().answerBox(IDOK);
    const auto list = GetAllChildrenSub(window);
    TestVersie(false);
    EXPECT_EQ(list.front(), window);
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Open windows");
    EXPECT_EQ(boxes[0].text, "1\tHoofd\r\n2\tEerste\r\n3\tIn groep\r\n4\tKlein kind\r\n");
}

}  // namespace
}  // namespace zorv
