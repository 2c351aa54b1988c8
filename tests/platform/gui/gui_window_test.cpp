/*
 * Builds real windows from a test template and drives them with simulated clicks, keys and timers.
 * TestWindow writes each handler call into calls, so a test can check which handlers ran, in what
 * order, and that no others did. Closing has two routes: close() and Escape ask QueryClose first,
 * while EndDialog hides the window without asking. Windows made without an owner and with modal
 * false return from Show at once, which lets the test send input itself; a modal Show returns only
 * when the dialog ends.
 */
#include "platform/gui/gui_window.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/gui/check_box.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/data_window.h"
#include "platform/gui/date_time_picker.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_box.h"
#include "platform/gui/list_view.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// A window of the test template with handlers named like its buttons, in another case.
class TestWindow : public DialogWindow {
    Q_OBJECT
public:
    // Modal is the default, so a test that calls Show and goes on working must pass false.
    explicit TestWindow(WindowPtr owner = {}, bool modal = true)
        : DialogWindow(std::move(owner), "FRMTESTKONTROLES", modal) {}
    std::vector<std::string> calls;
    // The answer that QueryClose gives; tests set it to false to refuse closing.
    bool allowClose = true;

    // Q_INVOKABLE puts the method in Qt's meta-object, where it can be found by name at run time.
    // What is recorded is the control's own spelling, not the method's.
    Q_INVOKABLE void PBOPSLAAN() { calls.push_back("pbOpslaan"); }
    Q_INVOKABLE void pbIkoon() { calls.push_back("pbIkoon"); }
    // Records nothing, so the modal test sees only the calls made by the window itself.
    Q_INVOKABLE void pbSluit() { EndDialog(7); }
    // Gets the clicks of controls that have no method of their own name, check boxes included.
    void ButtonClick(const ControlEvent& e) override {
        calls.push_back("ButtonClick " + e.NameSym());
    }
    void ListBoxSelect(const ControlEvent& e) override {
        calls.push_back("ListBoxSelect " + e.NameSym());
    }
    bool QueryClose() override {
        calls.push_back("QueryClose");
        return allowClose;
    }
    void PostShowDialog() override {
        // Records the visibility at the moment of the call, because the order of showing and
        // calling is what the modal test checks.
        calls.push_back(isVisible() ? "PostShowDialog visible" : "PostShowDialog hidden");
        // The click is queued and not made here, so PostShowDialog has returned before pbSluit
        // ends the dialog. Without this click a modal Show would wait forever.
        QTimer::singleShot(0, this, [this] { control<PushButton>("pbSluit")->click(); });
    }
    void Timer() override { calls.push_back("Timer"); }
};

TEST(GuiWindow, BuildsEveryControlKindWithIdsNamesTextsTipsAndFonts) {
    TestWindow w;
    // Captions are Windows-1252 in the program: 96 is a dash and E9 an accented e.
    EXPECT_EQ(w.Caption(), "Kontroles \x96 \xE9\xE9n");
    EXPECT_EQ(w.size(), QSize(450, 423));
    ASSERT_EQ(w.controls().size(), 18u);

    // The casts are done while the table is filled, so the loop can report a control of the wrong
    // class by its name.
    const struct {
        int id;
        const char* name;
        bool ok;
    } kinds[] = {
        {100, "pbOpslaan", dynamic_cast<PushButton*>(w.control(100)) != nullptr},
        {103, "sleNaam", dynamic_cast<SingleLineEdit*>(w.control(103)) != nullptr},
        {105, "mleTekst", dynamic_cast<MultiLineEdit*>(w.control(105)) != nullptr},
        {106, "lbGesorteerd", dynamic_cast<ListBox*>(w.control(106)) != nullptr},
        {108, "cbAan", dynamic_cast<CheckBox*>(w.control(108)) != nullptr},
        {109, "ftLinks", dynamic_cast<FixedText*>(w.control(109)) != nullptr},
        {112, "lvLijst", dynamic_cast<ListView*>(w.control(112)) != nullptr},
        {113, "cboKeuze", dynamic_cast<ComboBox*>(w.control(113)) != nullptr},
        {114, "dtpDatum", dynamic_cast<DateTimePicker*>(w.control(114)) != nullptr},
        {115, "pgbVoortgang", dynamic_cast<ProgressBar*>(w.control(115)) != nullptr},
    };
    for (const auto& k : kinds) {
        EXPECT_TRUE(k.ok) << k.name;
        // Looking up by id and by name must lead to the same object, not just to two equal ones.
        EXPECT_EQ(w.control(k.id), w.control(k.name)) << k.name;
        EXPECT_EQ(w.control(k.id)->name(), k.name);
        EXPECT_EQ(w.control(k.id)->controlId(), k.id);
    }
    EXPECT_EQ(w.control("PBOPSLAAN"), w.control(100));
    EXPECT_EQ(w.control(999), nullptr);
    // Control 100 exists but is a push button: asking for it as another class gives null, not a
    // wrong pointer.
    EXPECT_EQ(w.control<ListBox>(100), nullptr);

    auto* save = w.control<PushButton>(100);
    EXPECT_EQ(save->TextValue(), "Opslaan");
    EXPECT_EQ(save->toolTip(), QStringLiteral("Sla op"));
    EXPECT_TRUE(save->isDefault());
    EXPECT_EQ(save->geometry(), QRect(6, 7, 90, 23));
    EXPECT_FALSE(w.control<PushButton>(102)->isDefault());

    EXPECT_EQ(w.control<SingleLineEdit>(103)->TextValue(), "J\xF6hn");
    EXPECT_EQ(w.control<SingleLineEdit>(103)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(w.control<SingleLineEdit>(104)->echoMode(), QLineEdit::Password);
    // The program sees CR LF between lines, whereas Qt's own text has a bare line feed.
    EXPECT_EQ(w.control<MultiLineEdit>(105)->TextValue(), "regel 1\r\nregel 2");
    EXPECT_EQ(w.control<MultiLineEdit>(105)->toPlainText(), QStringLiteral("regel 1\nregel 2"));
    EXPECT_EQ(w.control<CheckBox>(108)->toolTip(), QStringLiteral("Vinkje"));
    EXPECT_FALSE(w.control<CheckBox>(108)->Checked());

    EXPECT_EQ(QFontInfo(save->font()).family(), QLatin1String("Liberation Sans"));
    EXPECT_EQ(QFontInfo(w.control(105)->widget()->font()).family(),
              QLatin1String("Liberation Mono"));
    EXPECT_TRUE(w.control(111)->widget()->font().bold());
    EXPECT_EQ(w.control(111)->widget()->font().pixelSize(), 12);

    // The mask drops the vertical alignment bits, which would otherwise make the comparison fail.
    EXPECT_EQ(w.control<FixedText>(109)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(w.control<FixedText>(110)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(w.control<FixedText>(111)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(w.control(109)->widget()->focusPolicy(), Qt::NoFocus);
    // The window hasn't been shown, so isVisible would be false for every control. isVisibleTo
    // tells whether this one would appear along with the window.
    EXPECT_FALSE(w.control(116)->widget()->isVisibleTo(&w));
    EXPECT_TRUE(w.control(109)->widget()->isVisibleTo(&w));

    auto* sorted = w.control<ListBox>(106);
    auto* unsorted = w.control<ListBox>(107);
    EXPECT_EQ(sorted->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(unsorted->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(unsorted->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Sorting ignores case: by byte value "Banaan" would come before "appel".
    for (const char* s : {"peer", "appel", "Banaan"}) {
        sorted->AddItem(s);
        unsorted->AddItem(s);
    }
    EXPECT_EQ(sorted->GetItem(1), "appel");
    EXPECT_EQ(sorted->GetItem(2), "Banaan");
    EXPECT_EQ(unsorted->GetItem(1), "peer");
    // Positions count from 1. Inserting at 2 gives peer, kers, appel, Banaan, so appel moves to 3
    // below, and the value 42 stays with its item.
    EXPECT_EQ(unsorted->AddItem("kers", 2, Value(42)), 2);
    EXPECT_EQ(unsorted->GetItemValue(2), Value(42));
    EXPECT_EQ(unsorted->GetItem(3), "appel");

    auto* iconButton = w.control<PushButton>(101);
    EXPECT_TRUE(iconButton->GetStyle() & BS_ICON);
    iconButton->Image(Icon("ICONZORV"));
    EXPECT_FALSE(iconButton->icon().isNull());

    auto* combo = w.control<ComboBox>(113);
    EXPECT_FALSE(combo->isEditable());
    // Position 0 adds at the end and the new position is returned. "een" is then inserted at 1 and
    // pushes "twee" with its value to 2. Position 3 doesn't exist and gives NIL.
    EXPECT_EQ(combo->AddItem("twee", 0, Value(2)), 1);
    EXPECT_EQ(combo->AddItem("een", 1, Value(1)), 1);
    EXPECT_EQ(combo->GetItemValue(2), Value(2));
    EXPECT_EQ(combo->GetItemValue(3), Value());
    EXPECT_LT(w.control(113)->widget()->height(), 80);  // the drop-down part is not the box
}

TEST(GuiWindow, ClickCallsTheMethodNamedLikeTheButtonIgnoringCase) {
    TestWindow w(nullptr, false);
    w.Show();
    QTest::mouseClick(w.control<PushButton>(100), Qt::LeftButton);
    QTest::mouseClick(w.control<PushButton>(101), Qt::LeftButton);
    // No method bears this button's name, so the click arrives at ButtonClick with the name in
    // upper case.
    QTest::mouseClick(w.control<PushButton>(102), Qt::LeftButton);
    // Clicks near the left edge, where the box itself is drawn.
    QTest::mouseClick(w.control<CheckBox>(108), Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_EQ(w.calls,
              (std::vector<std::string>{"pbOpslaan", "pbIkoon", "ButtonClick PBZONDERMETHODE",
                                        "ButtonClick CBAAN"}));
    EXPECT_TRUE(w.control<CheckBox>(108)->Checked());
}

TEST(GuiWindow, OnlyTheUsersSelectionChangeCallsTheListHandler) {
    TestWindow w(nullptr, false);
    w.Show();
    auto* list = w.control<ListBox>(107);
    list->AddItem("een");
    list->AddItem("twee");
    list->setCurrentRow(1);  // by the program: no handler
    list->clear();
    list->AddItem("een");
    list->AddItem("twee");
    // Adding, selecting and clearing by the program must all have been silent up to this point.
    EXPECT_TRUE(w.calls.empty());
    // Qt's row 1 is the second item, which CurrentItemNo below reports as 2.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(w.calls, (std::vector<std::string>{"ListBoxSelect LBONGESORTEERD"}));
    EXPECT_EQ(list->CurrentItemNo(), 2);
    // Moving with the keyboard is the user's doing too, so the handler is called again.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(w.calls.back(), "ListBoxSelect LBONGESORTEERD");
    EXPECT_EQ(list->TextValue(), "een");

    auto* combo = w.control<ComboBox>(113);
    combo->AddItem("a");
    combo->AddItem("b");
    // Drops the calls of the list box, so what follows belongs to the combo box alone.
    w.calls.clear();
    combo->setCurrentIndex(1);
    EXPECT_TRUE(w.calls.empty());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"ListBoxSelect CBOKEUZE"}));
}

TEST(GuiWindow, ModalShowCallsPostShowOnceVisibleAndReturnsTheEndResult) {
    TestWindow w;
    // The 7 comes from pbSluit, by way of the click that PostShowDialog has queued. That
    // QueryClose isn't in the list shows that ending a dialog doesn't ask it.
    EXPECT_EQ(w.Show(), 7);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"PostShowDialog visible"}));
    EXPECT_FALSE(w.isVisible());
}

TEST(GuiWindow, CloseAsksQueryCloseAndARefusalKeepsTheWindow) {
    TestWindow w(nullptr, false);
    w.Show();
    w.allowClose = false;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // Escape must take the same route as close(): a plain QDialog would hide at this key without
    // asking.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.allowClose = true;
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    // One question for each attempt: two refused and one granted.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"QueryClose", "QueryClose", "QueryClose"}));
}

TEST(GuiWindow, EndDialogDoesNotAskQueryClose) {
    TestWindow w(nullptr, false);
    w.Show();
    // Would refuse a close, so the window can only disappear because EndDialog doesn't ask.
    w.allowClose = false;
    w.EndDialog(3);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), 3);
    EXPECT_TRUE(w.calls.empty());
}

// Runs events until a marker timer of `ms` has fired.  Timers fire in the
// order they fall due, so a window timer due earlier has had its turn by then.
static void runUntilMarker(int ms) {
    bool marker = false;
    QTimer::singleShot(ms, [&marker] { marker = true; });
    // The wait runs the event loop and ends as soon as the marker is set; the minute is only an
    // upper bound for a slow machine. On failure the macro returns from the function, which is why
    // this one must be void.
    QTRY_VERIFY_WITH_TIMEOUT(marker, 60000);
}

TEST(GuiWindow, RegisteredTimerCallsTimer) {
    TestWindow w(nullptr, false);
    // The second argument makes it a one-time timer; left out, as further down, the timer repeats.
    w.RegisterTimer(1, true);
    QTRY_COMPARE_WITH_TIMEOUT(w.calls.size(), size_t{1}, 60000);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"Timer"}));
    runUntilMarker(2500);
    EXPECT_EQ(w.calls.size(), 1u) << "a one-time timer fires once";
    w.RegisterTimer(1);
    // One call is there already, so a total of three takes two more from the same registration:
    // the timer repeats.
    QTRY_COMPARE_WITH_TIMEOUT(w.calls.size(), size_t{3}, 60000);
    w.RegisterTimer(0);
    runUntilMarker(2500);
    EXPECT_EQ(w.calls.size(), 3u) << "0 stops the timer";
}

TEST(GuiWindow, ACaptionNamingAPathComesBackAsItWasSet) {
    TestWindow w;
    // The first name fits in Windows-1252 and the second, in Cyrillic, doesn't. Both must appear
    // readable in the title and still come back byte for byte, so that a path taken from a caption
    // can be used again.
    for (const char* utf8 : {"/data/caf\xC3\xA9.DBF", "/data/\xD0\xBA\xD0\xB8\xD1\x80.DBF"}) {
        const std::string caption = pathFromUtf8(utf8) + " index 1";
        w.Caption(caption);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(utf8) + QStringLiteral(" index 1"));
        EXPECT_EQ(w.Caption(), caption);
    }
}

// A name in an edit field (a table, a folder) keeps every character: as it
// was set while the field shows it unchanged, a name that is not UTF-8
// included, and whole when it is typed.
TEST(GuiWindow, AnEditFieldGivesBackTheNamesItHolds) {
    SingleLineEdit field;
    // The three texts are plain Windows-1252, a name outside that character set, and a name with a
    // byte that isn't valid UTF-8.
    for (const std::string& text :
         {std::string("SELECT * FROM \xC6r\xF8"),
          "SELECT * FROM " + pathFromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"),  // 日本
          "/data/" + pathFromUtf8("caf\xE9") + "/x"}) {                 // a Latin-1 byte
        field.TextValue(text);
        EXPECT_EQ(field.TextValue(), text);
    }
    // From here the text enters as if typed, without TextValue, so there is no earlier value to
    // give back and it has to be made from what the field shows.
    field.clear();
    field.insert(
        QString::fromUtf8("SELECT * FROM \xD0\xBA\xD0\xB8\xD1\x80 \xE2\x82\xAC"));  // typed
    // Characters outside Windows-1252 take the form that pathFromUtf8 gives them, while the euro
    // sign is in that set and stays the single byte 80.
    EXPECT_EQ(field.TextValue(),
              "SELECT * FROM " + pathFromUtf8("\xD0\xBA\xD0\xB8\xD1\x80") + " \x80");
    // Sets a value to be remembered, which the change below must make invalid: giving back "a"
    // would hide what the user sees.
    field.TextValue("a");
    field.setText(QStringLiteral("b"));  // changed since: what it shows
    EXPECT_EQ(field.TextValue(), "b");
}

TEST(GuiWindow, HandleStandsForTheWindowAndOutlivesIt) {
    // Declared outside the block so that it is still held after the window is gone.
    WindowPtr h;
    {
        TestWindow w;
        h = w.handle();
        // A window has one handle, so handles can be compared to tell whether two windows are the
        // same.
        EXPECT_EQ(h, w.handle());
        EXPECT_EQ(h->widget(), &w);
        // The class name is in upper case and includes the namespace.
        EXPECT_EQ(h->className(), "ZORV::TESTWINDOW");
        EXPECT_EQ(asWindow(Value(h)), h);
    }
    // The handle stays valid but its widget is null, so code that keeps one must check before
    // using the window.
    EXPECT_EQ(h->widget(), nullptr);
}

TEST(GuiWindow, OwnerIsTheParentAndPlacesTheWindow) {
    TestWindow owner(nullptr, false);
    owner.move(100, 50);
    TestWindow w(owner.handle());
    EXPECT_EQ(w.Owner(), owner.handle());
    EXPECT_EQ(w.parentWidget(), &owner);
    // Having a parent would normally make a widget part of that parent; this one must remain a
    // window of its own.
    EXPECT_TRUE(w.isWindow());
    // The template's offset of 15 by 16 pixels is added to the owner's position.
    EXPECT_EQ(w.pos(), QPoint(100 + 15, 50 + 16));
}

TEST(GuiWindow, UnknownTemplateGivesADeveloperTraceAndAnEmptyWindow) {
    DataWindow w(nullptr, "frmBestaatNiet");
    EXPECT_EQ(w.dialogTemplate(), nullptr);
    EXPECT_TRUE(w.controls().empty());
    // A missing template doesn't throw: the window exists without controls, and exactly one trace
    // names the template.
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find("frmBestaatNiet"), std::string::npos);
}

TEST(GuiWindow, ControlClassesCanBeChosenPerId) {
    // The name has to be registered before the window is built, since the constructor creates the
    // controls. The new control is owned by its parent p.
    ControlFactory::registerClass("TestTekst", [](QWidget* p) { return new FixedText(p); });
    // The map replaces the class for single ids. Control 103 becomes a fixed text and still gets
    // its text from the template; for 104 the name is unknown, so that control is left out with
    // one trace.
    DialogWindow w(nullptr, "frmTestKontroles", false, {{103, "TestTekst"}, {104, "Onbekend"}});
    EXPECT_NE(w.control<FixedText>(103), nullptr);
    EXPECT_EQ(w.control<FixedText>(103)->TextValue(), "J\xF6hn");
    EXPECT_EQ(w.control(104), nullptr);
    EXPECT_EQ(test::ui().traces().size(), 1u);
}

TEST(GuiWindow, SetStyleChangesTheControlsBehaviour) {
    TestWindow w(nullptr, false);
    auto* edit = w.control<SingleLineEdit>(103);
    // Style bits act on the live control at once, and the second argument false takes them away
    // again.
    edit->SetStyle(ES_PASSWORD);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    edit->SetStyle(ES_PASSWORD, false);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
    // Without the tab stop the field can still be clicked, but the Tab key passes it by.
    edit->SetStyle(WS_TABSTOP, false);
    EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
}

TEST(GuiWindow, DatePickerTakesThePlatformsDisplayFormat) {
    // Qt knows years of two or four letters only, so three become four; a format it can read stays
    // as it is.
    EXPECT_EQ(qtDateFormat("ddd dd MMM yyy"), QStringLiteral("ddd dd MMM yyyy"));
    EXPECT_EQ(qtDateFormat("d/M/yy"), QStringLiteral("d/M/yy"));
    DateTimePicker p;
    p.SelectedDate(Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(p.SelectedDate(), Date::fromYmd(2024, 2, 29));
    // An empty date is ignored and the picker keeps the date it had.
    p.SelectedDate(Date());
    EXPECT_EQ(p.SelectedDate(), Date::fromYmd(2024, 2, 29));
}

}  // namespace
}  // namespace zorv

#include "gui_window_test.moc"
