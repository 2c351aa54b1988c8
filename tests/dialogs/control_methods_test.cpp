// The behaviour added to every control, driven through the controls.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>
#include <QToolTip>

#include "platform/gui/combo_box.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_view.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/push_button.h"
#include "platform/gui/rich_edit.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/window_styles.h"

namespace zorv {
namespace {

// Sends just the release, without a press, so Qt does not move the caret first and the result
// comes from the release handler alone. A caret past the length of the trimmed text is put back to
// that length. For "  abc  " the length is 3, so a caret at 6 goes to 3, which is just after the
// a.
TEST(SingleLineEditMouseButtonUp, KeepsTheCaretNearTheText) {
    const struct {
        const char* text;
        int startBefore;
        Qt::MouseButton button;
        int expected;
    } cases[] = {
        {"abc    ", 6, Qt::LeftButton, 3},   // behind the text: back to its end
        {"abc    ", 6, Qt::RightButton, 6},  // other buttons change nothing
        {"abc    ", 3, Qt::LeftButton, 3},  {"abc    ", 2, Qt::LeftButton, 2},
        {"  abc  ", 6, Qt::LeftButton, 3},  // leading blanks are not counted: inside the text
        {"   ", 2, Qt::LeftButton, 0},
    };
    for (const auto& c : cases) {
        SingleLineEdit e;
        e.resize(200, 24);
        e.TextValue(c.text);
        // An equal start and end is a bare caret without a selection.
        e.Selection({c.startBefore, c.startBefore});
        QTest::mouseRelease(&e, c.button, {}, QPoint(190, 12));
        EXPECT_EQ(e.Selection(), (Selection{c.expected, c.expected}))
            << '"' << c.text << "\" " << c.startBefore;
    }
}

// The start decides: 1 is not past the text length of 3, so the selection stays whole although its
// end lies in the trailing blanks.
TEST(SingleLineEditMouseButtonUp, LeavesASelectionThatStartsInTheText) {
    SingleLineEdit e;
    e.TextValue("abc    ");
    e.Selection({1, 6});
    QTest::mouseRelease(&e, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(e.Selection(), (Selection{1, 6}));
}

// Here the press counts too. Qt first places the caret after the trailing blanks, and the release
// then pulls it back to 3. The field is wide enough for x 290 to lie to the right of the text.
TEST(SingleLineEditMouseButtonUp, AClickInTheEmptyRightPartPutsTheCaretAfterTheText) {
    SingleLineEdit e;
    e.resize(300, 24);
    e.TextValue("abc       ");
    e.show();
    QTest::mouseClick(&e, Qt::LeftButton, {}, QPoint(290, 12));
    EXPECT_EQ(e.Selection(), (Selection{3, 3}));
}

TEST(SingleLineEdit, ToolTipWidthWrapsTheTip) {
    SingleLineEdit e;
    e.setToolTip(QStringLiteral("een tip die veel te lang is om op een smalle regel te passen"));
    // Without a width the tip is shown as it was set. Setting a width leaves toolTip itself
    // unchanged and affects the shown form only.
    EXPECT_EQ(e.shownToolTip(), e.toolTip());
    EXPECT_EQ(&e.ToolTipWidth(100), &e);
    const QStringList lines = e.shownToolTip().split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_LE(QFontMetrics(QToolTip::font()).horizontalAdvance(line), 100);
    // Joining the lines with blanks must give the original back, so a break may replace a blank
    // but may not split a word or lose one.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), e.toolTip());
}

TEST(ControlMethods, CentringSetsTheStyleBitsAndTheAlignment) {
    SingleLineEdit e;
    FixedText t;
    EXPECT_TRUE(e.alignment() & Qt::AlignTop);
    EXPECT_TRUE(t.alignment() & Qt::AlignTop);
    // The methods return the control itself so that calls can be chained; comparing addresses
    // proves it is not a copy.
    EXPECT_EQ(&e.CenterTextVertical(), &e);
    EXPECT_EQ(&t.CenterTextVertical(), &t);
    EXPECT_TRUE(e.alignment() & Qt::AlignVCenter);
    EXPECT_TRUE(t.alignment() & Qt::AlignVCenter);
    EXPECT_TRUE(t.GetStyle() & SS_CENTERIMAGE);
    e.CenterTextHorizontal();
    EXPECT_TRUE(e.alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(e.GetStyle() & ES_CENTER);
}

TEST(ControlMethods, DisableWhiteShowsADisabledFieldBlackOnWhite) {
    SingleLineEdit e;
    ComboBox c;
    e.DisableWhite();
    c.DisableWhite();
    // The casts give the list one element type. The colours are read from the Disabled group,
    // since Qt paints a disabled widget from that group and a change to the active colours would
    // not show.
    for (QWidget* w : {static_cast<QWidget*>(&e), static_cast<QWidget*>(&c)}) {
        EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(w->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(w->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
    }
}

TEST(ControlMethods, MakeDefaultMakesTheDefaultButton) {
    PushButton b;
    EXPECT_FALSE(b.isDefault());
    EXPECT_EQ(&b.MakeDefault(), &b);
    EXPECT_TRUE(b.isDefault());
    // The low four bits of a button style hold one type number, not separate flags, so they are
    // compared as a whole. Testing a single bit would also accept other button types that contain
    // it.
    EXPECT_EQ(b.GetStyle() & 0xF, uint32_t(BS_DEFPUSHBUTTON));
}

TEST(ControlMethods, Pos2EndofMemoMovesTheCaretOncePendingEventsRan) {
    MultiLineEdit m;
    m.TextValue("een\r\ntwee\r\ndrie");
    m.moveCursor(QTextCursor::Start);
    EXPECT_EQ(&m.Pos2EndofMemo(), &m);
    // The move is postponed to the event loop, so right after the call the caret is still at the
    // start. Code that needs the new position must let pending events run first.
    EXPECT_EQ(m.textCursor().position(), 0);
    QCoreApplication::processEvents();
    // Qt counts the closing paragraph separator as a character, so the last caret position is one
    // less than the count.
    EXPECT_EQ(m.textCursor().position(), m.document()->characterCount() - 1);
}

TEST(ControlMethods, DropDownTroggleOpensTheListAndASecondCallKeepsItOpen) {
    DialogWindow w(nullptr, "frmTestLijsten", false);
    w.Show();
    auto* c = w.control<ComboBox>("cboKeuze");
    c->AddItem("een");
    c->AddItem("twee");
    c->DropDownTroggle();
    EXPECT_TRUE(c->view()->isVisible());
    c->DropDownTroggle();
    EXPECT_TRUE(c->view()->isVisible());
    // Closes the popup before the window that holds the combo box is destroyed.
    c->hidePopup();
}

TEST(ControlMethods, MaakReadOnlyOnEditControls) {
    MultiLineEdit m;
    RichEdit r;
    // The tab stop is set first, so that its absence later shows it was removed. A read-only
    // control is skipped by the Tab key but can still get the focus by a click.
    m.SetStyle(WS_TABSTOP);
    r.SetStyle(WS_TABSTOP);
    EXPECT_EQ(&m.MaakReadOnly(), &m);
    EXPECT_EQ(&r.MaakReadOnly(), &r);
    EXPECT_TRUE(m.isReadOnly());
    EXPECT_TRUE(r.isReadOnly());
    EXPECT_FALSE(m.GetStyle() & WS_TABSTOP);
    EXPECT_EQ(r.focusPolicy(), Qt::ClickFocus);
}

// With bold set, effect 3 shares a bit with the current value, so the result is 1 xor 3, which is
// 2, italic. With italic set, 24 shares no bit, so it is added and gives 26.
TEST(RichEditSetEffect, TogglesWhenAnyBitIsSetElseSets) {
    const struct {
        uint32_t before;
        uint32_t effect;
        uint32_t after;
    } cases[] = {
        {CFE_BOLD, 1, 0},
        {0, 1, CFE_BOLD},
        {CFE_BOLD, 3, CFE_ITALIC},  // any bit set: exclusive or of all bits given
        {CFE_ITALIC | CFE_UNDERLINE, 4, CFE_ITALIC},
        {CFE_ITALIC, 24, CFE_ITALIC | CFE_STRIKEOUT | CFE_PROTECTED},
    };
    for (const auto& c : cases) {
        RichEdit r;
        r.TextValue("vet en schuin");
        QTextCursor cur = r.textCursor();
        cur.setPosition(0);
        cur.setPosition(3, QTextCursor::KeepAnchor);
        // The cursor is a copy, so the selection takes effect in the control when it is handed
        // back.
        r.setTextCursor(cur);
        r.setSelectionEffects(c.before, true);
        ASSERT_EQ(r.selectionEffects(), c.before);
        EXPECT_EQ(&r.SetEffect(c.effect), &r);
        EXPECT_EQ(r.selectionEffects(), c.after) << c.before << " " << c.effect;
    }
}

// Bold covers two of the four selected characters, so the effects read as 0 and SetEffect takes
// its setting branch. The whole selection becomes bold; toggling per character would have swapped
// the halves.
TEST(RichEditSetEffect, AMixedSelectionCountsAsNotHavingTheEffect) {
    RichEdit r;
    r.TextValue("abcdef");
    QTextCursor cur = r.textCursor();
    cur.setPosition(0);
    cur.setPosition(2, QTextCursor::KeepAnchor);
    r.setTextCursor(cur);
    r.setSelectionEffects(CFE_BOLD, true);
    cur.setPosition(0);
    cur.setPosition(4, QTextCursor::KeepAnchor);
    r.setTextCursor(cur);
    EXPECT_EQ(r.selectionEffects(), 0u);
    r.SetEffect(CFE_BOLD);
    EXPECT_EQ(r.selectionEffects(), uint32_t(CFE_BOLD));
}

// Items count from 1, which leaves 0 free to mean that nothing is selected. An empty list and a
// filled list without a selection both give 0, and selecting item 0 clears the selection.
TEST(ControlMethods, GetListViewItemIsTheSelectedIndexOrZero) {
    ListView v;
    v.AddColumn("Naam", 80);
    EXPECT_EQ(v.GetListViewItem(), 0);
    for (const char* n : {"een", "twee", "drie"}) v.AddItem({{n}, Value(n)});
    EXPECT_EQ(v.GetListViewItem(), 0);
    v.SelectItem(2);
    EXPECT_EQ(v.GetListViewItem(), 2);
    EXPECT_EQ(v.TextValue(), "twee");
    EXPECT_EQ(v.GetItem(3).value, Value("drie"));
    v.SelectItem(0);
    EXPECT_EQ(v.GetListViewItem(), 0);
}

}  // namespace
}  // namespace zorv
