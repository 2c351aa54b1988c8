// The library's UI service opens the library's own windows.

#include "lib/dialogs/dialogs_ui.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "lib/dialogs/choice_list.h"
#include "lib/dialogs/progress_window.h"
#include "lib/dialogs/question.h"
#include "lib/dialogs/status_lines.h"
#include "lib/dialogs/status_window.h"
#include "lib/general/message.h"
#include "platform/gui/canvas_coordinates.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/multi_line_edit.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Puts the library's service in place for one test; the recording one comes back after.
class WithDialogsUi : public ::testing::Test {
protected:
    // The service that was in place is kept in recording_ and handed back in TearDown, so the
    // other tests find their recording service again.
    void SetUp() override { recording_ = setUi(std::make_unique<DialogsUi>()); }
    void TearDown() override { setUi(std::move(recording_)); }

private:
    std::unique_ptr<UiService> recording_;
};

// Only visible windows count. A progress window deletes itself after closing, so a closed one may
// still be among the top-level widgets for a while.
std::vector<frmVoortgang*> progressWindows() {
    std::vector<frmVoortgang*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<frmVoortgang*>(w); p && p->isVisible()) out.push_back(p);
    return out;
}

TEST_F(WithDialogsUi, ProgressModesOfToonMeldingOpenTheProgressWindow) {
    ToonMelding("VRT-005-Kop", "regel<.>twee");
    ToonMelding("VRT-Logged Info", "tekst");
    auto windows = progressWindows();
    ASSERT_EQ(windows.size(), 2u);
    // The order of the top-level widgets is not fixed, so the two windows are told apart by
    // caption.
    frmVoortgang* counting = windows[0]->Caption() == "Kop" ? windows[0] : windows[1];
    frmVoortgang* waiting = counting == windows[0] ? windows[1] : windows[0];
    // The mark <.> in the text becomes a carriage return and line feed.
    EXPECT_EQ(counting->findings()->TextValue(), "regel\r\ntwee");
    EXPECT_EQ(counting->statusLine()->TextValue(), "5 Klik op kruisje om venster af te sluiten.");
    // In VRT-005-Kop the middle part gives the seconds and the last part the caption; VRT-Logged
    // Info has no number, so its countdown stays 0.
    EXPECT_EQ(counting->countdown(), 5);
    EXPECT_EQ(waiting->Caption(), "Logged Info");
    EXPECT_EQ(waiting->countdown(), 0);
    EXPECT_TRUE(waiting->workDone());
    // The window deletes itself once closed.
    QPointer<frmVoortgang> tick(counting);
    // Six ticks are one more than the countdown of 5. The pointer is tested before each tick
    // because the window may be gone by then.
    for (int i = 0; i < 6 && tick && tick->isVisible(); ++i) tick->Timer();
    EXPECT_TRUE(!tick || !tick->isVisible());
    waiting->SluitWindow();
    EXPECT_TRUE(progressWindows().empty());
}

TEST_F(WithDialogsUi, TheChoiceListOfLeesKeuze) {
    DialogWindow owner(nullptr, "frmTestLijsten", false);
    owner.resize(600, 500);
    owner.show();
    // The handler must be in place before LeesKeuze is called, since that call does not return
    // until the list is closed.
    test::whenModal([&owner](GuiWindow& w) {
        auto* list = dynamic_cast<frmKeuzeLijst*>(&w);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Caption(), "Kies verbinding");
        EXPECT_EQ(list->control<FixedText>("ftToelichting")->TextValue(), "Maak een keuze");
        EXPECT_EQ(canvasOrigin(list, &owner), QPoint(40, 40));
        // Item numbers count from 1 and setCurrentIndex counts from 0: start value 3 is Club,
        // index 1 is Werk, and the answer is therefore 2.
        EXPECT_EQ(list->options()->CurrentItemNo(), 3);
        list->options()->setCurrentIndex(1);
        test::click(w, "pbSelekteer");
    });
    const Value rows = Value::array({"Thuis", "Werk", "Club"});
    EXPECT_EQ(LeesKeuze("Kies verbinding", "Maak een keuze", rows, 3, owner.handle()), Value(2));
}

TEST_F(WithDialogsUi, StatusCallsBecomeNestedStatusLines) {
    ui().status("Zoeken *.txt", "/tmp/");
    ASSERT_EQ(statusLevelCount(), 1u);
    EXPECT_EQ(statusLevelWindow(1)->Caption(), "Zoeken *.txt");
    EXPECT_EQ(statusLevelWindow(1)->line()->TextValue(), "/tmp/");
    // A new title opens a level below the current one, and the same title again only replaces its
    // line. Going back to the title of level 1 drops level 2.
    ui().status("Verwijderen bestanden", "50% a.txt");
    ui().status("Verwijderen bestanden", "100% b.txt");
    ASSERT_EQ(statusLevelCount(), 2u);
    EXPECT_EQ(statusLevelWindow(2)->line()->TextValue(), "100% b.txt");
    ui().status("Zoeken *.txt", "/tmp/sub/");
    EXPECT_EQ(statusLevelCount(), 1u);
    EXPECT_EQ(statusLevelWindow(1)->line()->TextValue(), "/tmp/sub/");
    // An empty text closes the level with that title; for a title that has no level nothing
    // changes.
    ui().status("Onbekend", "");
    EXPECT_EQ(statusLevelCount(), 1u);
    ui().status("Zoeken *.txt", "");
    EXPECT_EQ(statusLevelCount(), 0u);
}

}  // namespace
}  // namespace zorv
