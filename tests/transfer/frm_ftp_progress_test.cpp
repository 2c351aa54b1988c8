/*
 * Compares two FTP dialog templates with tables of expected controls, then drives a live progress
 * window through its states. Controls are looked up by id, so their order in the template does not
 * matter. Start shows the window and makes it busy, a close in that state is refused and becomes a
 * stop request, and Stop hides the window while the request stays readable until the next Start.
 * The caption test sets a locale override that lives outside the window, so it has to take it off
 * again.
 */
#include "lib/transfer/frm_ftp_progress.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <QCloseEvent>

#include "lib/general/locale_texts.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/template_library.h"
#include "platform/gui/window_styles.h"
#include "platform/os/locale_info.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

struct Row {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
};

// The size check makes an extra control in the template fail too; the loop looks up the ids in
// `rows` and would miss it. A failed ASSERT leaves this helper, not the test that called it.
void expectRows(const char* name, int cx, int cy, const char* font, const std::vector<Row>& rows) {
    const DialogTemplate* t = TemplateLibrary::find(name);
    ASSERT_TRUE(t) << name;
    EXPECT_EQ(t->cx, cx);
    EXPECT_EQ(t->cy, cy);
    EXPECT_EQ(t->font.name, font);
    EXPECT_EQ(t->font.pointSize, 8);
    EXPECT_TRUE(t->isChild());
    ASSERT_EQ(t->controls.size(), rows.size());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        const ControlTemplate* c = t->control(r.id);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->kind, r.kind);
        EXPECT_EQ(c->text, r.text);
        EXPECT_EQ(c->x, r.x);
        EXPECT_EQ(c->y, r.y);
        EXPECT_EQ(c->cx, r.cx);
        EXPECT_EQ(c->cy, r.cy);
    }
}

TEST(FtpTemplates, EveryRowOfBothForms) {
    using K = ControlKind;
    expectRows("FRMFTPPROGRESS", 278, 60, "MS Shell Dlg",
               {{100, K::ProgressBar, "", 6, 30, 269, 6},
                {101, K::FixedText, "", 6, 6, 267, 21},
                {102, K::FixedText, "", 166, 43, 49, 12},
                {103, K::FixedText, "", 226, 43, 49, 12}});
    // expectRows may have returned early, so the lookup is asserted again before p is
    // dereferenced.
    const DialogTemplate* p = TemplateLibrary::find("FRMFTPPROGRESS");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->control(101)->font, (FontSpec{"MS Sans Serif", 9, false}));
    EXPECT_FALSE(p->control(101)->style & SS_RIGHT);
    EXPECT_TRUE(p->control(102)->style & SS_RIGHT);
    EXPECT_TRUE(p->control(103)->style & SS_RIGHT);

    expectRows("FRMFTPMANUAL", 371, 192, "MS Sans Serif",
               {{100, K::ListView, "", 6, 6, 300, 166},
                {101, K::PushButton, "Verbind", 313, 6, 53, 12},
                {102, K::PushButton, "Verwijder", 313, 24, 53, 12},
                {103, K::PushButton, "Upload", 313, 43, 53, 12},
                {104, K::PushButton, "Download", 313, 61, 53, 12},
                {105, K::ComboBox, "", 313, 80, 53, 72},
                {106, K::PushButton, "TestVersie", 313, 160, 53, 12},
                {107, K::PushButton, "Einde", 313, 178, 54, 13},
                {108, K::FixedText, "", 6, 178, 300, 12}});
    const DialogTemplate* m = TemplateLibrary::find("FRMFTPMANUAL");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->control(103)->tip, "Klik hier om een bestand te uploaden naar de server");
    EXPECT_EQ(m->control(105)->tip, "Selekteer hier de wijze van sorteren");
    // The combo box type is a value inside a masked field, not a flag of its own, so it is masked
    // and compared for equality.
    EXPECT_EQ(m->control(105)->style & CBS_TYPEMASK, CBS_DROPDOWNLIST);
    EXPECT_TRUE(m->control(100)->style & LVS_REPORT);
}

TEST(FtpProgressWindow, StartStopAndCloseRequests) {
    frmFtpProgress w;
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.busy());
    EXPECT_FALSE(w.FtpStop());
    EXPECT_EQ(w.FtpProgress(), w.control<ProgressBar>(100));
    EXPECT_EQ(w.FtpProgressTimeLeft(), w.control(102));
    EXPECT_EQ(w.FtpProgressBytes(), w.control(103));
    EXPECT_EQ(w.Toelichting("Upload van bestand x"), "Upload van bestand x");
    EXPECT_EQ(w.control(101)->TextValue(), "Upload van bestand x");

    // Texts as an earlier transfer could leave them, so that the empty texts after Start show that
    // Start clears them.
    w.FtpProgressBytes()->TextValue("5/10 Kb");
    w.FtpProgressTimeLeft()->TextValue("45");
    w.Start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.busy());
    EXPECT_EQ(w.FtpProgressBytes()->TextValue(), "");
    EXPECT_EQ(w.FtpProgressTimeLeft()->TextValue(), "");
    // Two close clicks during a transfer: still open, stop requested.
    for (int click = 0; click < 2; ++click) {
        // Refilled on both passes: the empty text below then proves that the second refused close
        // clears it as well.
        w.FtpProgressBytes()->TextValue("7/10 Kb");
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.FtpStop());
        EXPECT_EQ(w.Toelichting(), "FTP wordt afgebroken ...");
        EXPECT_EQ(w.FtpProgressBytes()->TextValue(), "");
    }
    w.Stop();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.FtpStop());  // until the next Start
    w.Start();
    EXPECT_FALSE(w.FtpStop());
    w.Stop();
    // Idle: the close is allowed at once.
    EXPECT_TRUE(w.QueryClose());
}

TEST(FtpProgressWindow, CaptionFollowsTheCountry) {
    const locale_t nl = newlocale(LC_ALL_MASK, "nl_NL.UTF-8", nullptr);
    if (!nl) GTEST_SKIP() << "SKIPPED: locale nl_NL.UTF-8 is not generated";
    freelocale(nl);
    struct Case {
        const char* locale;
        const char* caption;
    };
    for (const Case c : {Case{"nl_NL.UTF-8", "FTP voortgang"}, Case{"C.UTF-8", "FTP progress"}}) {
        SCOPED_TRACE(c.locale);
        setLocaleOverride(c.locale);
        // Built after the override is set, and anew for both cases, so the caption is made under
        // the locale being checked.
        frmFtpProgress w;
        EXPECT_EQ(w.Caption(), c.caption);
        EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so this reset is reached
    // after a failed case too.
    setLocaleOverride(std::nullopt);
}

}  // namespace
}  // namespace zorv
