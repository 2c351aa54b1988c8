// Each window of the library, filled as its callers fill it, renders offscreen
// with its controls inside it and its button and heading texts unclipped.
// With ZORV_PICTURES_DIR set the pictures are written there as PNG.

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QPixmap>
#include <functional>
#include <memory>

#include "lib/dialogs/choice_list.h"
#include "lib/dialogs/date_range_dialog.h"
#include "lib/dialogs/explanation_window.h"
#include "lib/dialogs/line_input.h"
#include "lib/dialogs/progress_window.h"
#include "lib/dialogs/status_window.h"
#include "lib/dialogs/two_pane_choice.h"
#include "lib/general/message.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/push_button.h"
#include "platform/gui/template_window.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Shows the window, grabs it as a picture and checks size, control positions and text widths. The
// checks are EXPECTs, so one bad control does not hide the next, and name tells which window
// failed.
void checkPicture(GuiWindow& w, const char* name) {
    w.show();
    const QPixmap picture = w.grab();
    EXPECT_FALSE(picture.isNull()) << name;
    EXPECT_EQ(picture.size(), w.size()) << name;
    EXPECT_TRUE(controlsOutside(w).empty()) << name;
    for (Control* c : w.controls()) {
        // A hidden control is not in the picture, so its text cannot be clipped there.
        if (c->widget()->isHidden()) continue;
        const QFontMetrics fm(c->widget()->font());
        const bool button = dynamic_cast<PushButton*>(c) != nullptr;
        // A heading is a one-line fixed text less than three times as wide as its control;
        // anything longer is taken for a paragraph that wraps. On a control 100 wide, a text of
        // 299 is checked and fails, while one of 300 is skipped.
        const bool heading =
            dynamic_cast<FixedText*>(c) && c->TextValue().find('\n') == std::string::npos &&
            fm.horizontalAdvance(QString::fromStdString(c->TextValue())) < 3 * c->widget()->width();
        if (!button && !heading) continue;
        // A button keeps 4 pixels for its edges: one 80 wide may hold a text of at most 76.
        const int room = c->widget()->width() - (button ? 4 : 0);
        // Measures the Qt widget's own text property, not the TextValue used to pick out headings.
        // A widget without that property gives an empty text and passes.
        EXPECT_LE(fm.horizontalAdvance(c->widget()->property("text").toString()), room)
            << name << " " << c->name();
    }
    // Comes after the checks, which do not stop the function, so a window that fails them still
    // gets its picture written.
    if (const char* dir = std::getenv("ZORV_PICTURES_DIR")) {
        QDir().mkpath(dir);
        picture.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
}

TEST(WindowPictures, EveryWindowRendersWithItsControlsInside) {
    // Pairs of a shown text and a code; the two-pane window below gets its preset as such a code
    // between bars.
    const Value colours = Value::array(
        {Value::array({"Rood", "R"}), Value::array({"Groen", "G"}), Value::array({"Blauw", "B"})});
    {
        // Each window has a block of its own, so it is destroyed before the next one is built.
        frmVoortgang w;
        w.ZetInhoud("Capt", "Herindexeren bestanden");
        w.ZetInhoud("ML", "KLANTEN.DBF");
        w.ZetInhoud("ML+", "ORDERS.DBF");
        w.WachtOpEinde(5);
        checkPicture(w, "frmVoortgang");
        w.Einde();
    }
    {
        frmVoortgangSl w(nullptr, 1);
        w.ZetInhoud("Capt", "Verwijderen bestanden");
        w.ZetInhoud("Regel", "50% KLANTEN.DBF");
        checkPicture(w, "frmVoortgangSl");
    }
    {
        frmToelichting w;
        w.ZetInhoud("Vul hier de naam in.<.><.>De naam mag niet leeg zijn.");
        checkPicture(w, "frmToelichting");
    }
    {
        frmKeuzeLijst w;
        w.ZetInhoud("Kies formaat", "Kies het formaat waarin foto.bmp moet worden opgeslagen.",
                    Value::array({Value::array({"BMP formaat", "BMP"}),
                                  Value::array({"JPEG formaat", "JPG"})}),
                    2);
        checkPicture(w, "frmKeuzeLijst");
    }
    {
        // Test mode is on from before the constructor until after the picture, so the window is
        // built, filled and drawn in it. Without the reset below, the two windows that follow
        // would be drawn in test mode too.
        TestVersie(true);
        frmKeuzeTweeLuik w;
        w.ZetInhoud("Kleuren", "Kies de kleuren<.>in volgorde", colours, "|B|");
        checkPicture(w, "frmKeuzeTweeLuik");
        TestVersie(false);
    }
    {
        frmLeesRegel w;
        w.Caption("Zoek waarde");
        // The content and the mode go in before ZetInhoud, which gets no arguments here and so has
        // to find them already set.
        w.cRegelInhoud = "Amsterdam";
        w.ZetMode("Br(150)");
        w.ZetInhoud();
        checkPicture(w, "frmLeesRegel");
    }
    {
        frmDatumVanTot w;
        // The period is set through the fields before ZetInhoud, whose arguments carry just the
        // caption and the explanation.
        w.dVanaf = Date::fromYmd(2024, 1, 1);
        w.dTotEnMet = Date::fromYmd(2024, 1, 7);
        w.ZetInhoud("Periode", "Kies de periode van het overzicht.");
        checkPicture(w, "frmDatumVanTot");
    }
}

}  // namespace
}  // namespace zorv
