/*
 * Tests the helpers that enable windows, make a field read-only and ask for the modifier keys. The
 * window tests build real windows and read the state back from Qt. The key tests put a fake
 * provider in place of the keyboard through KeysGuard, so that they do not depend on keys held
 * down while they run.
 */
#include "lib/dialogs/window_functions.h"

#include <gtest/gtest.h>

#include <QTest>
#include <set>

#include "platform/gui/data_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/window_styles.h"

namespace zorv {
namespace {

class FakeKeys : public KeyStateProvider {
public:
    // Holds the key codes that count as pressed; any code outside the set is reported as up.
    explicit FakeKeys(std::set<int> down) : down_(std::move(down)) {}
    bool isDown(int vk) const override { return down_.count(vk) > 0; }

private:
    std::set<int> down_;
};

// Installs the fake for one scope and hands its ownership to the provider setting. The destructor
// takes it out again, also when a test leaves early, so no later test meets these keys.
class KeysGuard {
public:
    explicit KeysGuard(std::set<int> down) {
        setKeyStateProvider(std::make_unique<FakeKeys>(std::move(down)));
    }
    ~KeysGuard() { setKeyStateProvider(nullptr); }
};

// Mode "ALL" switches the other windows the opposite way: enabling a disables b and c, and
// disabling a enables them. With another mode, "all" in lower case included, b and c keep the
// state they started with.
TEST(MaakModal, EnablesOrDisablesTheWindowAndWithAllTheOthersOppositely) {
    DataWindow a(nullptr, "frmTestKind"), b(nullptr, "frmTestKind"), c(nullptr, "frmTestKind");
    const struct {
        bool enable;
        const char* mode;
        bool startOthers;
        bool a, others;
    } cases[] = {
        {true, "ALL", true, true, false},
        {false, "ALL", false, false, true},
        {true, "all", false, true, false},  // not "ALL": the others stay as they are
        {false, "", true, false, true},
    };
    for (const auto& k : cases) {
        b.setEnabled(k.startOthers);
        c.setEnabled(k.startOthers);
        // The window starts in the opposite state, so the check on it cannot pass unless the call
        // changed it.
        a.setEnabled(!k.enable);
        MaakModal(&a, k.enable, k.mode);
        EXPECT_EQ(a.isEnabled(), k.a) << k.mode << k.enable;
        EXPECT_EQ(b.isEnabled(), k.others) << k.mode << k.enable;
        EXPECT_EQ(c.isEnabled(), k.others) << k.mode << k.enable;
    }
    // A handle is accepted as well as a pointer, and the mode may be left out.
    MaakModal(a.handle(), true);
    EXPECT_TRUE(a.isEnabled());
    MaakModal(WindowPtr(), true, "ALL");  // no window: nothing happens
}

// Given a control, "ALL" works among the controls beside it: 103 is disabled, while the window
// around them stays enabled. Were it disabled too, the enabled control could not be used.
TEST(MaakModal, ForAChildTheLevelIsItsSiblings) {
    DataWindow w(nullptr, "frmTestLijsten");
    QWidget* first = w.control(100)->widget();
    MaakModal(first, true, "ALL");
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(w.control(103)->widget()->isEnabled());
    EXPECT_TRUE(w.isEnabled());
}

// Besides refusing input, the field loses its tab stop, in the style as well as in Qt's focus
// policy. A click can still give it the focus. The function returns the field it was given, so
// calls can be chained.
TEST(MaakReadOnly, MakesTheFieldReadOnlyAndSkipsItWithTab) {
    DataWindow w(nullptr, "frmTestLijsten");
    w.show();
    auto* field = w.control<SingleLineEdit>("sleVeld");
    field->TextValue("vast");
    EXPECT_EQ(&MaakReadOnly(*field), field);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_FALSE(field->GetStyle() & WS_TABSTOP);
    EXPECT_EQ(field->focusPolicy(), Qt::ClickFocus);
    QTest::keyClicks(field, "x");
    EXPECT_EQ(field->TextValue(), "vast");
}

TEST(ModifierKeys, AskTheKeyStateProvider) {
    const struct {
        std::set<int> down;
        bool alt, ctrl, shift;
    } cases[] = {
        {{}, false, false, false},
        {{VK_MENU}, true, false, false},
        {{VK_LCONTROL}, false, true, false},
        {{VK_RCONTROL}, false, true, false},
        {{VK_SHIFT}, false, false, true},
        {{VK_CONTROL}, false, false, false},  // only the left and right keys are asked
        {{VK_MENU, VK_LCONTROL, VK_SHIFT}, true, true, true},
    };
    for (const auto& c : cases) {
        // Lives for one row, so the next row starts from its own set of keys.
        KeysGuard keys(c.down);
        EXPECT_EQ(IsKeyAltOn(), c.alt);
        EXPECT_EQ(IsKeyCtrlOn(), c.ctrl);
        EXPECT_EQ(IsKeyShiftOn(), c.shift);
    }
}

}  // namespace
}  // namespace zorv
