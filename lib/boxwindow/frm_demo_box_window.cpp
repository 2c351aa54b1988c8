/*
 * Draws four demonstrations in a box window and tells in a status line which box the user picked.
 * The context menu runs a Demo_ method, which begins with start() to reset the window and record
 * dwDemoNr, then draws its boxes and focuses one where navigation is wanted. The box event
 * overrides call the base class first and then look at dwDemoNr: demonstration 4 works from the
 * slot text in cStatus, the others show a box name or add nothing. Demo_4 writes that slot text in
 * fixed columns and Demo_4Stat cuts it apart again, so both must agree on the columns.
 */
#include "lib/boxwindow/frm_demo_box_window.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <cmath>

#include "lib/boxwindow/no_key_combo_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {

namespace {

Font boldFont(const char* face, int size) {
    QFont f = Font(face, size).toQFont();
    f.setBold(true);
    return Font(f);
}

// Cuts as well as pads, so the result has exactly the asked width: "Free" at width 10 gets six
// blanks, and a longer text loses its tail. The fixed columns of the slot text rest on this.
std::string padded(const std::string& text, size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

// Fixed columns, read by Demo_4Stat: the first letter is the category, the second S or D, then
// three characters of age or blanks, an M and three digits. "MS35+M304" reads as Mens Singles 35+
// Match 304. A new entry must keep these nine characters.
const char* const kMatches[] = {
    "MS   M201", "MS   M202", "MS35+M304", "LS35+M402", "LS   M301", "LS   M302", "LS   M303",
    "LS   M304", "MD   M503", "MD   M504", "LD   M301", "LD   M302", "MD35+M201", "MD35+M202",
    "MD   M101", "BS17-M201", "BS17-M202", "GS17-M301", "GS17-M302", "GS17-M303", "GS17-M304",
    "BD17-M503", "BD17-M504", "GD17-M301", "GD17-M302", "BD17-M101",
};

}  // namespace

frmDemoBoxWindow::frmDemoBoxWindow(WindowPtr owner)
    : BoxWindow(std::move(owner), "FRMDEMOBOXWINDOW") {
    Caption("BoxWindow demo");
    // The combo box gets the focus because key-downs are trapped there for the window. The lookup
    // can give null, hence the test.
    if (ComboBox* combo = cbFake()) {
        combo->setToolTip("Click right on window to choose demo options");
        combo->setFocus();
    }
}

ComboBox* frmDemoBoxWindow::cbFake() const {
    return control<ComboBox>(100);
}

std::string frmDemoBoxWindow::StatusText() const {
    const auto* ft = control<FixedText>(101);
    return ft ? ft->TextValue() : std::string();
}

void frmDemoBoxWindow::status(const std::string& text) {
    if (auto* ft = control<FixedText>(101)) ft->TextValue(text);
}

// Common opening of the demonstrations. Unit sizes, origin and standard brushes must be set after
// this call, because InitDefault may put its own values in their place.
void frmDemoBoxWindow::start(int demo, const std::string& caption) {
    InitDefault();
    BoxClear();
    dwDemoNr = demo;
    Caption(caption);
}

// The division by 1000 happens only together with the seconds, which then weigh more in the seed;
// a negative free space counts as 0. The remainder by 2 to the power 32 keeps the value within the
// range of the conversion: 5000000000 becomes 705032704.
void frmDemoBoxWindow::seed(bool withSeconds) {
    const long long space = os::space_free(os::getcwd());
    double value = space < 0 ? 0 : static_cast<double>(space);
    if (withSeconds) value = value / 1000 + Seconds();
    random_.seed(static_cast<std::mt19937::result_type>(std::fmod(value, 4294967296.0)));
}

// Draws from 0 up to but not including 1, so 40 * random() in Demo_3 keeps the points within axes
// of length 40.
double frmDemoBoxWindow::random() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

frmDemoBoxWindow& frmDemoBoxWindow::Demo_1() {
    start(1, "Demo of just some boxes/lines and text (no navigation)");
    cNavKeysToBeUsed.clear();
    auto item = DefaultBoxWindowItem("TestBoxItem1", 1, 1, 5, 5, "Test");
    BoxDraw(item);
    // The same object is changed and drawn a second time: the origin goes from 1,1 to 1,10 while
    // the size stays 5 by 5. The text height is a field apart from the font and is set along with
    // it, here 19 beside size 18.
    item->cName = "Changend Item 1";
    item->rOriginX = 1;
    item->rOriginY = 10;
    item->fTextFont = Font("Arial", 18);
    item->rTextFontHeight = 19;
    item->pBoxPen = Pen(BoxColor(6));
    item->bBoxBrush = Brush(BoxColor(6));
    BoxDraw(item, "T|textsize");

    item = DefaultBoxWindowItem("TestBoxItem_2", 10, 12, 16, 4, "Testing 123\n\rline 2");
    item->fTextFont = boldFont("Courier New", 12);
    item->rTextFontHeight = 16;
    BoxDraw(item);
    item->rBoxWidth = 20;
    item->rBoxHeight = 6;
    item->pBoxPen = Pen(BoxColor(4), 0, 3);
    BoxDraw(item, "LtLl");

    item = DefaultBoxWindowItem("", 16, 4, 1, 1, "Plain text");
    item->fTextFont = boldFont("Arial", 12);
    item->rTextFontHeight = 16;
    BoxDraw(item, "T");
    return *this;
}

frmDemoBoxWindow& frmDemoBoxWindow::Demo_2() {
    start(2, "Demo of spreadsheet-like cells");
    dwUnitWidth = 45;
    dwUnitHeight = 20;
    // Headers fill row 0 and column 0, which is why the cells start at 1,1. They get an empty
    // name, unlike the cells.
    const auto header = [this](float x, float y, const std::string& text) {
        auto item = DefaultBoxWindowItem("", x, y, 1, 1, text);
        item->pBoxPen = Pen(BoxColor(7), 0, 2);
        item->bBoxBrush = BoxStdBrush(2);
        item->fTextFont = boldFont("Arial", 9);
        BoxDraw(item);
    };
    // Character 64 + i turns 1 to 20 into the letters A to T; going beyond 26 columns would need
    // names of two letters.
    for (int i = 1; i <= 20; ++i) header(static_cast<float>(i), 0, std::string(1, char(64 + i)));
    for (int j = 1; j <= 16; ++j) header(0, static_cast<float>(j), std::to_string(j));
    // The frame starts just before the first cell at 1,1. With units of 45 by 20 pixels, 0.96 and
    // 0.92 lie 1.8 pixels to the left and 1.6 pixels above, so the thick line falls around the
    // border between headers and cells.
    auto frame = DefaultBoxWindowItem("", 0.96f, 0.92f, 20, 16);
    frame->pBoxPen = Pen(BoxColor(0), 0, 3);
    BoxDraw(frame, "LtLl");
    seed(true);
    for (int k = 1; k <= 20; ++k)
        for (int l = 1; l <= 16; ++l)
            if (random() > 0) {
                // Column 2 and row 3 give "B3", used both as the text in the cell and as the name
                // shown in the status line.
                const std::string name = std::string(1, char(64 + k)) + std::to_string(l);
                BoxDraw(DefaultBoxWindowItem(name, static_cast<float>(k), static_cast<float>(l), 1,
                                             1, name));
            }
    // Comes last, as the box to focus must have been drawn first.
    BoxDrawFocussedNr(1);
    return *this;
}

frmDemoBoxWindow& frmDemoBoxWindow::Demo_3() {
    start(3, "Demo of scattered points in X and Y axis");
    // Layout in units of 8 pixels, counted from the lower edge: the horizontal band covers y 9 to
    // 12 and the vertical band x 6 to 10. The zero point of the plot is therefore at 10,12, and
    // each value is shifted by these two numbers.
    dwUnitWidth = 8;
    dwUnitHeight = 8;
    lBoxDefUpperNotLowerOrigin = false;
    const auto band = [this](float x, float y, float w, float h) {
        auto item = DefaultBoxWindowItem("", x, y, w, h);
        item->pBoxPen = Pen(BoxColor(7), 5, 1);
        item->bBoxBrush = BoxStdBrush(3);
        BoxDraw(item);
    };
    const auto tick = [this](float x, float y, float w, float h, int value, const char* mode) {
        auto item = DefaultBoxWindowItem("", x, y, w, h, std::to_string(value));
        item->pBoxPen = Pen(BoxColor(0), 0, 1);
        item->fTextFont = boldFont("Arial", 9);
        BoxDraw(item, mode);
    };
    band(10, 9, 40, 3);
    // The loop counter is the value on the axis and 10 + i its place, so the label 5 stands at x
    // 15.
    for (int i = 0; i <= 40; i += 5) tick(static_cast<float>(10 + i), 9, 4, 3, i, "LlT");
    band(6, 12, 4, 40);
    for (int j = 0; j <= 40; j += 5) tick(6, static_cast<float>(12 + j), 4, 2, j, "LbT");
    auto axes = DefaultBoxWindowItem("", 9.96f, 11.92f, 40, 40);
    axes->pBoxPen = Pen(BoxColor(0), 0, 3);
    BoxDraw(axes, "LbLl");
    // Set after the bands and ticks, so that the blue fill and the red focus fill are there for
    // the points only.
    bBoxDefStdBrush = Brush(BoxColor(1));
    bBoxDefFocusBrush = Brush(BoxColor(4));
    seed(false);
    for (int k = 1; k <= 30; ++k) {
        const double x = 40 * random(), y = 40 * random();
        // The name holds the values on the axes and not the shifted box position, because the
        // status line shows it when the point is picked.
        const std::string name = Str(x, 5, 2) + "," + Str(y, 5, 2) + ": Point " + std::to_string(k);
        BoxDraw(DefaultBoxWindowItem(name, static_cast<float>(10 + x), static_cast<float>(12 + y)));
    }
    BoxDrawFocussedNr(1);
    return *this;
}

frmDemoBoxWindow& frmDemoBoxWindow::Demo_4() {
    start(4, "Demo of showing time schedule");
    lBoxDefUpperNotLowerOrigin = true;
    // Demo_4 runs again each time a day is chosen, so the days are added only to an empty list;
    // otherwise they would pile up. Signals are blocked because adding the first entry can change
    // the current one, and dwDemoNr is already 4, so ListBoxSelect would start Demo_4 once more
    // from within.
    if (ComboBox* combo = cbFake(); combo && combo->count() == 0) {
        const QSignalBlocker quiet(combo);
        for (const char* day :
             {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
            combo->AddItem(day);
    }
    dwUnitWidth = 22;
    dwUnitHeight = 20;
    // The 22 repeats dwUnitWidth, so both must be changed together; the result is 24.2, just over
    // one unit.
    rXIsSame = 1.1f * 22;
    rYIsSame = 0;

    // Row 0 is the time band and rows 1 to 16 are the courts. The first three columns hold the
    // labels, so hour h stands at x 3 + h and the band is 3 + 24 = 27 units wide.
    auto band = DefaultBoxWindowItem("", 0, 0, 27, 1);
    band->pBoxPen = Pen(BoxColor(7), 5, 1);
    band->bBoxBrush = BoxStdBrush(3);
    BoxDraw(band);
    BoxDraw(DefaultBoxWindowItem("", 0, 0, 3, 1, "Time ->"), "T");
    // A label every three hours: 9:00 stands at x 12.
    for (int j = 0; j <= 24; j += 3) {
        auto tick =
            DefaultBoxWindowItem("", static_cast<float>(3 + j), 0, 3, 1, std::to_string(j) + ":00");
        tick->pBoxPen = Pen(BoxColor(0), 0, 1);
        tick->fTextFont = boldFont("Arial", 9);
        BoxDraw(tick, "LlT");
    }
    for (int k = 1; k <= 16; ++k) {
        auto label =
            DefaultBoxWindowItem("", 0, static_cast<float>(k), 3, 1, "Court " + std::to_string(k));
        label->pBoxPen = Pen(BoxColor(7), 0, 2);
        label->bBoxBrush = BoxStdBrush(3);
        label->fTextFont = boldFont("Arial", 9);
        BoxDraw(label);
    }
    auto frame = DefaultBoxWindowItem("", 2.95f, 0.95f, 24, 16);
    frame->pBoxPen = Pen(BoxColor(0), 0, 3);
    BoxDraw(frame, "LtLl");

    seed(false);
    size_t next = 0;
    for (int l = 1; l <= 16; ++l) {
        // Courts 1 to 6 have slots of 1.75 hours, 7 to 12 of 1.5 and the rest of 1.25. The start
        // differs by court as well: court 1 begins at 8.2, court 8 at 9.6 and court 9 at 8.8.
        const double length = l <= 6 ? 1.75 : l <= 12 ? 1.5 : 1.25;
        double begin = (l <= 8 ? 8 : 7) + 0.2 * l;
        // Only the beginning must lie before 22, so the last slot may end later: on court 1 it
        // runs from 20.45 to 22.2.
        while (begin < 22) {
            std::string code = "Free";
            // About one slot in five takes the next match, and each match is used at most once.
            // When the list is used up the left test fails first, and the remaining slots stay
            // free.
            if (next < std::size(kMatches) && !(random() > 0.2)) {
                code = kMatches[next++];
                // The code is padded to 10 so that PLAYED starts at column 10, where Demo_4Stat
                // looks for it.
                if (random() > 0) code = padded(code, 10) + "PLAYED";
            }
            // Slot text of 50 characters: code and PLAYED in 0 to 19, begin in 20 to 29, end in 30
            // to 39 and court in 40 to 49.
            const std::string slot = padded(code, 20) + Str(begin, 10, 3) +
                                     Str(begin + length, 10, 3) +
                                     padded("Court " + std::to_string(l), 10);
            // Goes before DefaultBoxWindowItem, so that the new item is made under the pen and
            // brush of its own slot.
            Demo_4StdBox(slot);
            auto item = DefaultBoxWindowItem("", static_cast<float>(3 + begin),
                                             static_cast<float>(l), static_cast<float>(length), 1);
            item->cName = "SLOT" + std::to_string(NamedBoxItems().size() + 1);
            // Stored before drawing, since the event overrides read the slot back from cStatus.
            item->cStatus = slot;
            BoxDraw(item);
            begin += length;
        }
    }
    BoxDrawFocussedNr(1);
    return *this;
}

// The choice stays on the window after the call and holds until the next one: a light fill for a
// free slot, green for a played match and red for a match still to come. "Free" is looked for
// first.
frmDemoBoxWindow& frmDemoBoxWindow::Demo_4StdBox(const std::string& slot) {
    if (slot.find("Free") != std::string::npos) {
        bBoxDefStdBrush = BoxStdBrush(4);
        pBoxDefStdPen = Pen(BoxColor(0), 5, 1);
    } else if (slot.find("PLAYED") != std::string::npos) {
        bBoxDefStdBrush = Brush(BoxColor(2));
        pBoxDefStdPen = Pen(BoxColor(0), 0, 1);
    } else {
        bBoxDefStdBrush = Brush(BoxColor(4));
        pBoxDefStdPen = Pen(BoxColor(0), 0, 1);
    }
    return *this;
}

// For example, 8.6 hours are 516 minutes and give "08:36"; 24 hours give "24:00", as nothing wraps
// at midnight.
std::string frmDemoBoxWindow::Demo_4StrTime(double hours) {
    // Rounded as a whole number of minutes, so 59.99 minutes carry into the hour.
    const long minutes = std::lround(hours * 60);
    const auto two = [](long v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    return two(minutes / 60) + ":" + two(minutes % 60);
}

// Padding to 50 first keeps every substr and index below within the text, even for an empty slot.
// "MS35+M304" marked PLAYED on court 3 from 8.6 to 10.35 becomes "Court 3 08:36-10:21 Mens Singles
// 35+ Match 304 PLAYED".
std::string frmDemoBoxWindow::Demo_4Stat(const std::string& slotText) {
    const std::string slot = padded(slotText, 50);
    const double begin = Val(slot.substr(20, 10));
    const double end = Val(slot.substr(30, 10));
    std::string text =
        AllTrim(slot.substr(40, 10)) + " " + Demo_4StrTime(begin) + "-" + Demo_4StrTime(end);
    if (slot.substr(0, 10).find("Free") != std::string::npos) {
        text += " Free";
    } else {
        switch (slot[0]) {
            case 'M':
                text += " Mens";
                break;
            case 'L':
                text += " Ladies";
                break;
            case 'B':
                text += " Boys";
                break;
            case 'G':
                text += " Girls";
                break;
            default:
                text += " ?? ";
        }
        // Any second letter other than D counts as singles.
        text += slot[1] == 'D' ? " Doubles" : " Singles";
        const std::string age = slot.substr(2, 3);
        if (AllTrim(age) != "") text += " " + age;
        text += " Match " + slot.substr(6, 3);
        if (slot.substr(10, 10).find("PLAYED") != std::string::npos) text += " PLAYED";
    }
    status(text);
    return text;
}

// The base class goes first, because the focused item is read after it for the status line.
BoxWindow& frmDemoBoxWindow::OnBoxClick(BoxWindowItemPtr item) {
    BoxWindow::OnBoxClick(item);
    if (dwDemoNr == 4)
        Demo_4Stat(item->cStatus);
    else
        status("Clicked on " + FocusBoxWindowItem()->cName);
    return *this;
}

BoxWindow& frmDemoBoxWindow::OnBoxNext(BoxWindowItemPtr item) {
    BoxWindow::OnBoxNext(item);
    if (dwDemoNr == 4)
        Demo_4Stat(item->cStatus);
    else
        status("Changed to " + FocusBoxWindowItem()->cName);
    return *this;
}

// A free slot gets no message. For a match, Demo_4Stat both supplies the text of the message and
// updates the status line.
BoxWindow& frmDemoBoxWindow::OnBoxDoubleClick(BoxWindowItemPtr item) {
    BoxWindow::OnBoxDoubleClick(item);
    if (dwDemoNr == 4) {
        if (item->cStatus.find("Free") == std::string::npos)
            Msg("", "Switch to \r\n" + Demo_4Stat(item->cStatus) +
                        "\r\nto change planning or enter the result.");
    } else {
        status("Double-clicked on " + item->cName);
    }
    return *this;
}

BoxWindow& frmDemoBoxWindow::OnDrawFocussed(BoxWindowItemPtr item) {
    BoxWindow::OnDrawFocussed(item);
    // The window has one standard pen and brush while slots have three looks, so the pair is set
    // to that of the focused slot. Without an item it stays as it was.
    if (dwDemoNr == 4 && item) Demo_4StdBox(item->cStatus);
    return *this;
}

void frmDemoBoxWindow::ListBoxSelect(const ControlEvent& event) {
    BoxWindow::ListBoxSelect(event);
    if (dwDemoNr == 4) {
        Msg("", "New day will be filled.");
        // Draws the whole schedule anew with fresh random numbers; the list of days is kept
        // because it is no longer empty.
        Demo_4();
    }
}

frmDemoBoxWindow& frmDemoBoxWindow::DemoClassInfo() {
    Msg("SU", ClassInfo());
    return *this;
}

std::string frmDemoBoxWindow::DemoInfoText() {
    return "BoxWindow demo\r\n"
           "\r\n"
           "This is a demo of BoxWindow.\r\n"
           "It was made to test the BoxWindow options. Click right on the window to start one "
           "of the Demo's.\r\n"
           "How it works is clear from the code to a programmer of the development system. "
           "BoxWindow is meant to be used by inheriting a data window from BoxWindow in the "
           "window designer. Override On..() methods when you want other than standard "
           "behaviour.\r\n"
           "\r\n"
           "Problems left:\r\n"
           "* There should be one NoKeyComboBox (and DropDownList) on the window to trap the "
           "key's. To me this is no problem because I need such a combo-box on every window "
           "that I want BoxWindow to use for (eg for switching to another day or match in a "
           "tennis-tournament)\r\n"
           "* Resize of window by the user. The size of the window should be calculated and "
           "set properly before drawing any Box\r\n"
           "Any suggestions on how to improve are welcome\r\n"
           "\r\n"
           "Zorv development team, support@zorv.invalid";
}

frmDemoBoxWindow& frmDemoBoxWindow::DemoInfo() {
    Msg("", DemoInfoText());
    return *this;
}

// The menu can be a local object because exec() returns only after it has closed, and the chosen
// demonstration is started from there.
void frmDemoBoxWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction("Demo 1", this, [this] { Demo_1(); });
    menu.addAction("Demo 2", this, [this] { Demo_2(); });
    menu.addAction("Demo 3", this, [this] { Demo_3(); });
    menu.addAction("Demo 4", this, [this] { Demo_4(); });
    menu.addSeparator();
    menu.addAction("Class Info string", this, [this] { DemoClassInfo(); });
    menu.addSeparator();
    menu.addAction("Info", this, [this] { DemoInfo(); });
    menu.exec(event->globalPos());
}

}  // namespace zorv
