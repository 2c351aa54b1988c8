// The behaviour added to every window.

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include "lib/general/message.h"
#include "platform/gui/data_window.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/printer_owner.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// The answer to a close request is the allow flag, which starts false. One window can therefore
// first refuse and then accept, and asked counts how often QueryClose was put to it.
class RefusingDataWindow : public DataWindow {
public:
    RefusingDataWindow() : DataWindow(nullptr, "frmTestKind") {}
    bool allow = false;
    int asked = 0;
    bool QueryClose() override {
        ++asked;
        return allow;
    }
};

// Both a window and a printer owner. The "printer" is an image in memory, so a test can read back
// the pixels that printing left on it.
class PrintingShell : public DialogWindow, public PrinterOwner {
public:
    PrintingShell()
        : DialogWindow(nullptr, "frmTestLijsten", false), page(800, 600, QImage::Format_RGB32) {
        // A QImage made from a size and format starts with undefined pixels. The fill gives the
        // known background that the printing test compares against.
        page.fill(Qt::white);
    }
    QPaintDevice* oPrinter() override { return &page; }
    QImage page;
};

// Registers the shell window for the life of the guard and sets it back to null afterwards.
// Declare it after the shell window: locals are destroyed in reverse order, so the registration
// ends before the window does.
class ShellGuard {
public:
    explicit ShellGuard(WindowPtr w) { AlgShellWindow(std::move(w)); }
    ~ShellGuard() { AlgShellWindow(nullptr); }
};

TEST(WindowMethods, SluitWindowClosesADataWindowThroughQueryClose) {
    RefusingDataWindow w;
    w.show();
    EXPECT_EQ(&w.SluitWindow(), &w);
    EXPECT_TRUE(w.isVisible());
    w.allow = true;
    w.SluitWindow();
    EXPECT_FALSE(w.isVisible());
    // One question per SluitWindow call, the refused one included.
    EXPECT_EQ(w.asked, 2);
}

TEST(WindowMethods, SluitWindowEndsAModalDialog) {
    DialogWindow d(nullptr, "frmTestLijsten");
    // Show does not return until the dialog ends, so the closing call has to be queued beforehand.
    // The zero timer fires once the dialog's event loop runs.
    QTimer::singleShot(0, &d, [&d] { d.SluitWindow(); });
    EXPECT_EQ(d.Show(), 0);
    EXPECT_FALSE(d.isVisible());
}

TEST(WindowMethods, GeenResizeFixesTheFrameAndDropsTheMaximiseBox) {
    DataWindow w(nullptr, "frmTestKind");
    w.show();
    // Taken after show, because this is the size that must become both minimum and maximum.
    const QSize before = w.size();
    EXPECT_EQ(&w.GeenResize(), &w);
    EXPECT_EQ(w.minimumSize(), before);
    EXPECT_EQ(w.maximumSize(), before);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    // In Qt, changing the flags with setWindowFlags hides a visible window, so it has to be on
    // screen again after the maximise button is gone.
    EXPECT_TRUE(w.isVisible());
}

TEST(WindowMethods, OriginToShellTakesOffEveryOwnerBetween) {
    DialogWindow shell(nullptr, "frmTestLijsten", false);
    // The shell's own position must not count: direct is owned by the shell and still ends at
    // exactly 100, 50.
    shell.move(200, 100);
    ShellGuard guard(shell.handle());
    DialogWindow between(shell.handle(), "frmTestLijsten", false);
    between.Origin({20, 10});
    DialogWindow direct(shell.handle(), "frmTestKind", false);
    DialogWindow nested(between.handle(), "frmTestKind", false);

    // Nested has one owner between it and the shell, at 20, 10, and 100, 50 becomes 77, 37: that
    // origin and a further 3 come off on both axes. The text "50" is no number and gives 0 without
    // correction, and 10.7 loses its fraction.
    const struct {
        DialogWindow* dialog;
        Value x, y;
        QPoint expected;
    } cases[] = {
        {&direct, 100, 50, {100, 50}},   {&nested, 100, 50, {77, 37}},
        {&nested, Value(), 50, {0, 37}},  // an omitted coordinate is 0 without the correction
        {&nested, 100, "50", {77, 0}},   {&direct, 10.7, 5, {10, 5}},
    };
    // The same two dialogs are moved repeatedly, so a result may not depend on where the previous
    // case left them.
    for (const auto& c : cases) {
        EXPECT_EQ(&c.dialog->OriginToShell(c.x, c.y), c.dialog);
        EXPECT_EQ(c.dialog->Origin(), c.expected);
    }
}

TEST(WindowMethods, WindowToTopMaximises) {
    DataWindow w(nullptr, "frmTestKind");
    w.show();
    EXPECT_EQ(&w.WindowToTop(), &w);
    EXPECT_TRUE(w.isMaximized());
}

TEST(WindowMethods, UitvoerPrintWindowPrintsOnTheShellWindowsPrinter) {
    PrintingShell shell;
    ShellGuard guard(shell.handle());
    DataWindow w(nullptr, "frmTestKind");
    w.show();
    EXPECT_EQ(&w.UitvoerPrintWindow(), &w);
    // Counts the pixels that are no longer white in the area the window covers from the page's top
    // left corner. The limit of 100 is loose, so fonts and styles may differ between platforms.
    int painted = 0;
    for (int y = 0; y < w.height(); ++y)
        for (int x = 0; x < w.width(); ++x)
            painted += shell.page.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(painted, 100);
    EXPECT_TRUE(test::ui().traces().empty());
}

TEST(WindowMethods, UitvoerPrintWindowWithoutAPrinterGivesADeveloperTrace) {
    // A plain DialogWindow is no PrinterOwner, so this shell has no printer to offer.
    DialogWindow shell(nullptr, "frmTestLijsten", false);
    ShellGuard guard(shell.handle());
    DataWindow w(nullptr, "frmTestKind");
    TestVersie(true);
    w.UitvoerPrintWindow();
    TestVersie(false);
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find("oPrinter"), std::string::npos);
}

}  // namespace
}  // namespace zorv
