// Controls that offer their key-downs to their window first.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "lib/boxwindow/box_window.h"
#include "lib/boxwindow/no_key_combo_box.h"
#include "lib/boxwindow/no_key_sle.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// sendEvent delivers the event before it returns, so callers can check the result on the next line
// and the event may live on the stack.
void press(QWidget& w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &down);
}

TEST(NoKeyComboBox, KeysThatMoveTheFocusNeverReachTheBox) {
    struct Case {
        std::string start;
        int key;
        std::string focus;
        int comboRow;  // from 1
    } cases[] = {
        {"r1c1", Qt::Key_Down, "r2c1", 1},  // the window took it
        {"r2c1", Qt::Key_Down, "r2c1", 2},  // bottom edge: the box moves on
        {"r1c1", Qt::Key_Right, "r1c2", 1},
    };
    // Each case gets its own window with a grid of two rows and two columns, so neither focus nor
    // combo row carries over from the case before.
    for (const Case& c : cases) {
        BoxWindow w(nullptr, "FRMDEMOBOXWINDOW");
        w.resize(400, 300);
        for (int r = 1; r <= 2; ++r)
            for (int col = 1; col <= 2; ++col)
                w.BoxDraw(
                    w.DefaultBoxWindowItem("r" + std::to_string(r) + "c" + std::to_string(col),
                                           static_cast<float>(col), static_cast<float>(r)));
        // Looks the start box up by name, since its place in the list is not assumed. Focus
        // numbers count from 1 and the list from 0, hence i + 1.
        for (size_t i = 0; i < w.NamedBoxItems().size(); ++i)
            if (w.NamedBoxItems()[i].item->cName == c.start)
                w.BoxDrawFocussedNr(static_cast<int64_t>(i + 1));
        auto* combo = w.control<NoKeyComboBox>(100);
        ASSERT_NE(combo, nullptr);
        combo->AddItem("Monday");
        combo->AddItem("Tuesday");
        combo->setCurrentIndex(0);
        // The key is sent to the combo box, not to the window, so a moved focus shows that the
        // combo box passed it on.
        press(*combo, c.key);
        EXPECT_EQ(w.FocusBoxWindowItem()->cName, c.focus) << c.start << " " << c.key;
        EXPECT_EQ(combo->CurrentItemNo(), c.comboRow) << c.start << " " << c.key;
    }
}

// A parent that is both a widget and a key owner. Returning true means the key is taken and the
// field must not act on it; every key is recorded, taken or not.
class SleOwner : public QWidget, public SleKeyOwner {
public:
    std::vector<uint16_t> keys;
    bool OnSleKeyDown(uint16_t keyCode) override {
        keys.push_back(keyCode);
        return keyCode == 37;  // takes Left only
    }
};

TEST(NoKeySle, OwnerDecidesWhetherTheFieldSeesTheKey) {
    SleOwner owner;
    auto* sle = new NoKeySle(&owner);
    sle->setText("abc");
    sle->setCursorPosition(3);
    // Left is taken, so the cursor stays at 3; Home is refused, so the field moves it to 0. The
    // owner receives the virtual key codes 37 and 36, not the Qt key values.
    press(*sle, Qt::Key_Left);
    EXPECT_EQ(sle->cursorPosition(), 3);
    press(*sle, Qt::Key_Home);
    EXPECT_EQ(sle->cursorPosition(), 0);
    EXPECT_EQ(owner.keys, (std::vector<uint16_t>{37, 36}));

    // Under a window without the method the field acts alone.
    QWidget plain;
    auto* alone = new NoKeySle(&plain);
    alone->setText("abc");
    alone->setCursorPosition(3);
    // No owner takes the key here, so Left moves the cursor from 3 to 2.
    press(*alone, Qt::Key_Left);
    EXPECT_EQ(alone->cursorPosition(), 2);
}

}  // namespace
}  // namespace zorv
