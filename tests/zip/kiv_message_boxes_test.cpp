// The zip package's boxes, the input box and its dialog driven through its
// controls, window centring, the file dialogs with their texts, and full-row
// selection in list views.

#include "lib/zip/kiv_message_boxes.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <functional>

#include "lib/zip/kiv_input_dlg.h"
#include "lib/zip/kiv_list_view.h"
#include "lib/zip/kiv_open_dialog_ex.h"
#include "lib/zip/kiv_save_as_dialog_ex.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_view.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"
#include "platform/ui/qt_ui.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(KivMessageBoxes, TypesCaptionsAndReplies) {
    // Making the second button the default adds 256 to the type and the third adds 512, so 19
    // becomes 275 or 531 and 21 becomes 277. The yes/no/cancel box hands its answer through, even
    // 0 for no box, while the retry box turns it into a truth value that holds for IDRETRY alone.
    struct Case {
        const char* what;
        std::function<Value()> call;
        int answer;
        const char* caption;
        uint32_t type;
        Value result;
    } cases[] = {
        {"stop", [] { return Value(KivMessageStop("Bad disk")); }, IDOK, "Stop !", 16, IDOK},
        {"stop, own caption", [] { return Value(KivMessageStop("x", "KivZipFile")); }, IDOK,
         "KivZipFile", 16, IDOK},
        {"alert", [] { return Value(KivMessageAlert("x")); }, IDOK, "Attention", 48, IDOK},
        {"info", [] { return Value(KivMessageInfo("x")); }, IDOK, "Information", 64, IDOK},
        {"yes/no/cancel", [] { return Value(KivMessageYesNoCancel("x")); }, IDYES, "Choose", 19,
         IDYES},
        {"yes/no/cancel, No default", [] { return Value(KivMessageYesNoCancel("x", {}, 2)); }, IDNO,
         "Choose", 275, IDNO},
        {"yes/no/cancel, third", [] { return Value(KivMessageYesNoCancel("x", {}, 3)); }, IDCANCEL,
         "Choose", 531, IDCANCEL},
        {"yes/no/cancel, no box", [] { return Value(KivMessageYesNoCancel("x")); }, 0, "Choose", 19,
         0},
        {"retry", [] { return Value(KivMessageRetryCancel("x")); }, IDRETRY, "Confirm", 21, true},
        {"retry cancelled", [] { return Value(KivMessageRetryCancel("x", {}, 2)); }, IDCANCEL,
         "Confirm", 277, false},
        {"retry closed", [] { return Value(KivMessageRetryCancel("x")); }, 0, "Confirm", 21, false},
    };
    for (const Case& c : cases) {
        // Drops the boxes of the previous case, so that the count of one and front() below speak
        // about this call.
        test::ui().clear();
        // The answer has to be queued before the call, which returns with it at once.
        test::ui().answerBox(c.answer);
        EXPECT_EQ(c.call(), c.result) << c.what;
        ASSERT_EQ(test::ui().boxes().size(), 1u) << c.what;
        const UiCall box = test::ui().boxes().front();
        EXPECT_EQ(box.caption, c.caption) << c.what;
        EXPECT_EQ(box.style, c.type) << c.what;
        EXPECT_EQ(box.owner, nullptr) << c.what;
    }
    test::ui().answerBox(IDOK);
    // An empty value as text gives an empty string, and a number as caption is turned into its
    // digits.
    KivMessageInfo(Value(), Value(12));
    EXPECT_EQ(test::ui().boxes().back().text, "");
    EXPECT_EQ(test::ui().boxes().back().caption, "12");
}

TEST(KivMessageBoxes, InputBoxTrimsOnOkAndKeepsTheDefaultOnCancel) {
    // The blanks round the typed text and round the default let the two ways out be told apart: OK
    // trims what was typed, while Cancel returns the default with its blanks.
    test::ui().answerLine(std::string("  typed  "));
    EXPECT_EQ(KivInputBox("Password", "Enter password:", "  old  ", true, "OK", "Abort", {}, true),
              "typed");
    // The default reaches the service untrimmed, so the user sees it exactly as the caller gave
    // it.
    const UiCall call = test::ui().callsOf(UiCall::Kind::LineInput).front();
    EXPECT_EQ(call.caption, "Password");
    EXPECT_EQ(call.prompt, "Enter password:");
    EXPECT_EQ(call.text, "  old  ");
    EXPECT_EQ(call.labels, (std::vector<std::string>{"OK", "Abort"}));
    EXPECT_TRUE(call.centre);
    EXPECT_TRUE(call.masked);
    // No value stands for Cancel, which differs from an empty line that was confirmed.
    test::ui().answerLine(std::nullopt);
    EXPECT_EQ(KivInputBox("C", "P", "  old  ", false, "Ok", "Cancel"), "  old  ");
    EXPECT_FALSE(test::ui().callsOf(UiCall::Kind::LineInput).back().masked);
}

// Shows the input box through the production service and drives the dialog.
std::string askForReal(std::string_view start, bool masked,
                       std::function<void(KivInputDlg&)> driver) {
    // Has to be set up before KivInputBox, because that call does not return until the dialog is
    // closed. The driver is captured by value, so the callback owns its copy.
    test::whenModal([driver](GuiWindow& w) {
        auto* dlg = dynamic_cast<KivInputDlg*>(&w);
        // A failed ASSERT leaves just this lambda, not askForReal, and keeps the driver from
        // running on a null dialog.
        ASSERT_NE(dlg, nullptr);
        driver(*dlg);
    });
    // setUi hands back the service it replaces. It is kept here and put back below, since the
    // other tests read their calls from the recording service.
    auto recording = setUi(std::make_unique<QtUi>());
    const std::string answer =
        KivInputBox("Caption here", "Your name:", start, true, "Fine", "Stop", {}, masked);
    setUi(std::move(recording));
    return answer;
}

TEST(KivInputDlg, DrivenThroughItsControls) {
    // The OK path: labels, caption and start text must have arrived in the real controls before
    // anything is typed.
    const std::string typed = askForReal(" start ", false, [](KivInputDlg& d) {
        EXPECT_EQ(d.Caption(), "Caption here");
        EXPECT_EQ(d.Prompt(), "Your name:");
        EXPECT_EQ(d.control<PushButton>("OkPB")->TextValue(), "Fine");
        EXPECT_EQ(d.control<PushButton>("CancelPB")->TextValue(), "Stop");
        EXPECT_EQ(d.valueText()->TextValue(), " start ");
        EXPECT_EQ(d.valueText()->echoMode(), QLineEdit::Normal);
        // Without this the typed text would mix with the start text.
        d.valueText()->clear();
        QTest::keyClicks(d.valueText(), "  Jan  ");
        test::click(d, "OkPB");
    });
    EXPECT_EQ(typed, "Jan");
    // Cancel after typing must give back the start text with its trailing blank, neither the typed
    // word nor a trimmed copy.
    EXPECT_EQ(askForReal("keep ", true,
                         [](KivInputDlg& d) {
                             EXPECT_EQ(d.valueText()->echoMode(), QLineEdit::Password);
                             QTest::keyClicks(d.valueText(), "secret");
                             test::click(d, "CancelPB");
                         }),
              "keep ");
    EXPECT_EQ(askForReal("x", false,
                         [](KivInputDlg& d) {
                             // Moves the cursor behind the x and drops any selection, so that the
                             // y is appended and does not replace it.
                             QTest::keyClick(d.valueText(), Qt::Key_End);
                             QTest::keyClicks(d.valueText(), "y");
                             QTest::keyClick(d.valueText(), Qt::Key_Return);
                         }),
              "xy")
        << "Return presses the default button";
}

TEST(KivInputDlg, BuiltFromItsTemplate) {
    KivInputDlg d;
    EXPECT_EQ(d.Caption(), "Caption");
    EXPECT_EQ(d.Prompt(), "Prompt");
    // The controls are reached by their template numbers, and a missing one must stop the test
    // before the lines below use the rest.
    ASSERT_NE(d.control<SingleLineEdit>(100), nullptr);
    EXPECT_EQ(d.control<PushButton>(101)->TextValue(), "Ok");
    EXPECT_EQ(d.control<PushButton>(102)->TextValue(), "Cancel");
    EXPECT_NE(d.control<FixedText>(103), nullptr);
    // The name and the number have to lead to the same object, as other code may use either.
    EXPECT_EQ(d.control<FixedText>("PromptText"), d.control<FixedText>(103));
    d.Input = "given";
    // The cast is to a reference, so a window of another class throws instead of giving null.
    // CancelPB is called directly, without a click.
    test::whenModal([](GuiWindow& w) { dynamic_cast<KivInputDlg&>(w).CancelPB(); });
    // Show reports 2 for Cancel, and Input, set before it, must come through unchanged.
    EXPECT_EQ(d.Show(), 2);
    EXPECT_EQ(d.Input, "given") << "Cancel keeps Input";
}

TEST(KivMessageBoxes, CentringOnTheDesktop) {
    QWidget w;
    // Odd sizes make the rounding visible, because both halves are cut down before they are
    // subtracted. On a desktop 1920 wide a frame of 201 lands at 960 - 100 = 860, while halving
    // the difference of 1719 would give 859.
    w.resize(201, 101);
    ASSERT_TRUE(KivCenterWindow(&w));
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.pos(), QPoint((desk.width() >> 1) - (w.frameGeometry().width() >> 1),
                              (desk.height() >> 1) - (w.frameGeometry().height() >> 1)));
    EXPECT_EQ(w.size(), QSize(201, 101));
    // The casts pick the overload, as a bare nullptr would fit both. Each must answer false for
    // null.
    EXPECT_FALSE(KivCenterWindow(static_cast<QWidget*>(nullptr)));
    EXPECT_FALSE(KivCenterWindow(static_cast<const Window*>(nullptr)));
}

TEST(KivFileDialogs, TextsSeveralFilesAndCancel) {
    KivOpenDialogEx open;
    open.Caption = "Add files";
    open.InitialDirectory = "/data";
    open.Filters = {{"Zip archives", "*.zip"}};
    open.OkText = "&Add";
    open.EditText = "Files:";
    // Set to show that this text goes nowhere: it appears in none of the labels checked below.
    open.ListBoxText = "unused";
    open.AllowMultiple = true;
    test::ui().answerFiles({"/data/a.txt", "/data/b.txt"});
    EXPECT_TRUE(open.Show());
    EXPECT_EQ(open.FileNames(), (std::vector<std::string>{"/data/a.txt", "/data/b.txt"}));
    // With several files chosen FileName is the first of FileNames.
    EXPECT_EQ(open.FileName(), "/data/a.txt");
    const UiCall call = test::ui().callsOf(UiCall::Kind::FileDialog).back();
    EXPECT_EQ(call.caption, "Add files");
    // The position decides which text is meant, so the OK text comes first and the edit text
    // fourth, and texts that were not set travel as empty strings.
    EXPECT_EQ(call.labels, (std::vector<std::string>{"&Add", "", "", "Files:", ""}));
    EXPECT_TRUE(call.multiple);
    EXPECT_EQ(call.style, 0u);
    // A filter travels as its description and pattern joined by a bar.
    EXPECT_EQ(call.choices, (std::vector<std::string>{"Zip archives|*.zip"}));

    KivSaveAsDialogEx save;
    // Asked for on purpose, since the save dialog must pass on a single choice anyway.
    save.AllowMultiple = true;
    save.CancelText = "Back";
    // An empty list plays the part of a cancelled dialog, so Show fails and FileNames stays empty.
    test::ui().answerFiles({});
    EXPECT_FALSE(save.Show());
    EXPECT_TRUE(save.FileNames().empty());
    const UiCall saveCall = test::ui().callsOf(UiCall::Kind::FileDialog).back();
    EXPECT_FALSE(saveCall.multiple) << "one name to save";
    // The style tells the two dialogs apart, 0 to open and 1 to save.
    EXPECT_EQ(saveCall.style, 1u);
    EXPECT_EQ(saveCall.labels[1], "Back");
}

TEST(KivListView, FullRowSelection) {
    ListView lv;
    // Sets the starting state by hand, so that the first result below does not rest on the default
    // of ListView.
    lv.setSelectionBehavior(QAbstractItemView::SelectItems);
    // The result describes the state before the call: 0 while whole rows were not selected, and
    // 0x20 on the next call, which switches them off again.
    EXPECT_EQ(KivLWSelectEntireRow(lv, true), 0);
    EXPECT_EQ(lv.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(KivLWSelectEntireRow(lv, false), 0x20);
    EXPECT_EQ(lv.selectionBehavior(), QAbstractItemView::SelectItems);
}

}  // namespace
}  // namespace zorv
