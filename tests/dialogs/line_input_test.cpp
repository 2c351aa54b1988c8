// The one-line input: its mode words, OK, Escape and the function LeesRegel.

#include "lib/dialogs/line_input.h"

#include <gtest/gtest.h>

#include <QValidator>

#include "lib/dialogs/dialogs_ui.h"
#include "lib/general/message.h"
#include "platform/gui/canvas_coordinates.h"
#include "platform/gui/single_line_edit.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Shows a line input through the library's service, drives it and returns the answer.
std::optional<std::string> ask(const LineInputRequest& request, std::function<void(frmLeesRegel&)> driver) {
    // Set up before the service is called, because lineInput returns only when the dialog has been
    // answered.
    test::whenModal([driver](GuiWindow& w) {
        auto* dlg = dynamic_cast<frmLeesRegel*>(&w);
        // A failed ASSERT returns from this lambda only, not from the test.
        ASSERT_NE(dlg, nullptr);
        driver(*dlg);
    });
    DialogsUi service;
    return service.lineInput(request);
}

TEST(LineInput, StartsFromItsTemplate) {
    frmLeesRegel dlg;
    EXPECT_EQ(dlg.Caption(), "Wordt gezet in ZetInhoud()");
    ASSERT_NE(dlg.field(), nullptr);
    EXPECT_TRUE(dlg.Icon().isNull());
    // There is no cancel button, so Escape or closing the window is the way to cancel.
    EXPECT_EQ(dlg.control("pbAnnuleer"), nullptr);
}

TEST(LineInput, OkGivesTheTypedTextEscapeAndCloseNothing) {
    // The request holds caption, start text, mode words and owner, in that order.
    std::optional<std::string> typed = ask({"Adres", "oud@voorbeeld.nl", "", nullptr}, [](frmLeesRegel& d) {
        EXPECT_EQ(d.Caption(), "Adres");
        EXPECT_EQ(d.field()->TextValue(), "oud@voorbeeld.nl");
        // Focus starts in the field, so the user can type at once.
        EXPECT_EQ(d.focusWidget(), d.field());
        d.field()->clear();
        QTest::keyClicks(d.field(), "nieuw");
        // Return inside the field counts as OK.
        QTest::keyClick(d.field(), Qt::Key_Return);
    });
    EXPECT_EQ(typed, "nieuw");
    // OK without typing returns the start text, whereas cancelling returns no value at all, which
    // a caller can tell from an empty text.
    EXPECT_EQ(ask({"A", "start", "", nullptr}, [](frmLeesRegel& d) { test::click(d, "pbOK"); }), "start");
    EXPECT_EQ(ask({"A", "start", "", nullptr}, [](frmLeesRegel& d) { QTest::keyClick(&d, Qt::Key_Escape); }),
              std::nullopt);
    EXPECT_EQ(ask({"A", "start", "", nullptr}, [](frmLeesRegel& d) { d.close(); }), std::nullopt);
}

TEST(LineInput, WidthAndPicture) {
    // The width in Br is that of the field; the window is 20 wider, so 200 gives 220.
    ask({"Record", "", "Br(200)Picture(99999)", nullptr}, [](frmLeesRegel& d) {
        EXPECT_EQ(d.field()->width(), 200);
        EXPECT_EQ(d.width(), 220);
        // Five digits fit the picture: the letter is refused, 1 to 5 are taken, and 6, 7 and 8
        // find no place left.
        QTest::keyClicks(d.field(), "12a345678");
        EXPECT_EQ(d.field()->TextValue(), "12345");
        test::click(d, "pbOK");
    });
}

TEST(LineInput, WidthAndOrigin) {
    DialogWindow owner(nullptr, "frmTestLijsten", false);
    owner.resize(600, 400);
    owner.show();
    // The owner is needed here because the origin is measured from it.
    ask({"Zoek", "", "Br(150)Origin(30,30)", owner.handle().get()}, [&](frmLeesRegel& d) {
        EXPECT_EQ(d.field()->width(), 150);
        EXPECT_EQ(d.width(), 170);
        EXPECT_EQ(canvasOrigin(&d, &owner), QPoint(30, 30));
        test::click(d, "pbOK");
    });
}

TEST(LineInput, TextLimitAndPassword) {
    const auto typed = ask({"Wachtwoord", "", "TextLim(5)PassWord", nullptr}, [](frmLeesRegel& d) {
        // Six letters against a limit of 5: the last "m" is dropped, in the five asterisks shown
        // as well as in the answer.
        QTest::keyClicks(d.field(), "geheim");
        EXPECT_EQ(d.field()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.field()->displayText(), "*****");
        test::click(d, "pbOK");
    });
    EXPECT_EQ(typed, "gehei");
}

TEST(LineInput, ModeWordsAreCaseSensitive) {
    // "br(" and "Password" differ from the known words "Br(" and "PassWord" in one letter each and
    // are ignored without an error.
    ask({"A", "", "br(200)Password", nullptr}, [](frmLeesRegel& d) {
        EXPECT_EQ(d.dwBreedte, 0u);
        EXPECT_FALSE(d.lPassWord);
        EXPECT_EQ(d.field()->echoMode(), QLineEdit::Normal);
        // An untouched dialog supplies the template's field width, so the test needs no number for
        // it.
        const frmLeesRegel plain;
        EXPECT_EQ(d.field()->width(), plain.field()->width());
        test::click(d, "pbOK");
    });
}

TEST(LineInput, ModeWordArguments) {
    // Zero and the empty text mean "not given". In the second row "abc" is no number, so the width
    // stays 0 while the limit of 8 is still read; the words may come in another order.
    struct Case {
        const char* mode;
        uint32_t width;
        uint32_t limit;
        const char* picture;
    } cases[] = {
        {"Br(200)Picture(99999)", 200, 0, "99999"},
        {"TextLim(8)Br(abc)", 0, 8, ""},
        {"Picture(!!AA)", 0, 0, "!!AA"},
        {"Br(120", 12, 0, ""},  // without ")" the last character is lost
    };
    for (const Case& c : cases) {
        frmLeesRegel dlg;
        // The words are parsed into fields without showing the dialog.
        dlg.ZetMode(c.mode);
        EXPECT_EQ(dlg.dwBreedte, c.width) << c.mode;
        EXPECT_EQ(dlg.dwTextLimit, c.limit) << c.mode;
        EXPECT_EQ(dlg.cPicture, c.picture) << c.mode;
    }
}

TEST(LineInput, PictureValidator) {
    QObject parent;
    // In this picture 9 takes a digit, A a letter and ! a character that is put in capitals; the
    // dash stands for itself.
    QValidator* v = pictureValidator("99-AA!", &parent);
    // A text shorter than the picture is already acceptable: "12-ab" fills five of six places.
    // "12-abcd" has seven characters and is refused, as is "12/" for its wrong third one.
    struct Case {
        QString input;
        QValidator::State state;
    } cases[] = {{"12-ab", QValidator::Acceptable}, {"1a", QValidator::Invalid},   {"12/", QValidator::Invalid},
                 {"12-a1", QValidator::Invalid},    {"12-abcd", QValidator::Invalid}, {"12-abx", QValidator::Acceptable}};
    for (auto& c : cases) {
        int pos = 0;
        // validate may rewrite its argument, so it works on a copy and the message shows the
        // original input.
        QString in = c.input;
        EXPECT_EQ(v->validate(in, pos), c.state) << c.input.toStdString();
    }
    QString lower = "12-abx";
    int pos = 0;
    v->validate(lower, pos);
    // The capital appears at the place of the ! only; "ab" under the two A's stays as typed.
    EXPECT_EQ(lower, "12-abX");
}

TEST(LeesRegel, AsksThroughTheServiceAndKeepsTheStartOnCancel) {
    // The last column is the text the dialog is given. A start text of blanks is emptied before
    // asking, so cancelling then returns "" and not the blanks.
    struct Case {
        const char* start;
        std::optional<std::string> answer;
        const char* result;
        const char* asked;
    } cases[] = {
        {"start", std::string("getypt"), "getypt", "start"},
        {"start", std::nullopt, "start", "start"},
        {"   ", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        // Forgets the calls of the previous row, so that exactly one is left to count.
        test::ui().clear();
        // The answer must be waiting before the call, as LeesRegel asks and returns in one go.
        test::ui().answerLine(c.answer);
        EXPECT_EQ(LeesRegel("Titel", c.start, "Br(100)"), c.result);
        const auto calls = test::ui().callsOf(UiCall::Kind::LineInput);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].caption, "Titel");
        EXPECT_EQ(calls[0].text, c.asked);
    }
}

}  // namespace
}  // namespace zorv
