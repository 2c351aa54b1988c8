/*
 * Keeps drawn boxes as a list of drawing records plus a list of named rectangles, both in canvas
 * pixels counted from the lower left. Drawing an item scales it to pixels, paints and stores its
 * records and registers its name; records become surface rows only when painted, so the list can
 * be repainted at another canvas height. Mouse presses and navigation keys look up a named box
 * and, through overridable hooks, move the focus by replacing records at the tail of the list. A
 * modal run disables other windows and spins a nested event loop until a close request.
 */
#include "lib/boxwindow/box_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <cmath>
#include <cstdlib>

#include "lib/general/message.h"
#include "platform/gui/canvas_coordinates.h"
#include "platform/gui/drawing.h"
#include "platform/gui/surface.h"
#include "platform/runtime/numbers.h"
#include "platform/ui/ui_service.h"

namespace zorv {

namespace {

// Case counts in draw modes: "Lt" asks for a top line without also asking for text through "T",
// and "textsize" holds none of the capitals R, L or T.
bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

Value pointValue(const Point& p) {
    return Value(std::make_shared<Point>(p));
}

// Rounds to the nearest pixel, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int pixels(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

BoxWindow::BoxWindow(WindowPtr owner, std::string_view templateName)
    : DataWindow(std::move(owner), templateName) {
    InitDefault();
    InitDraw();
}

BoxWindow::~BoxWindow() {
    if (loop_) loop_->quit();
    qApp->removeEventFilter(this);
}

BoxWindow& BoxWindow::InitDefault() {
    // The standard look is read from a newly made item, so the window's defaults and those of a
    // plain item agree.
    const BoxWindowItem fresh;
    dwUnitHeight = 10;
    dwUnitWidth = 10;
    // A negative value means not yet set: the first navigation key replaces it by a quarter of the
    // unit size at that moment. Later changes of the unit leave the tolerance as it is.
    rXIsSame = -1;
    rYIsSame = -1;
    lBoxDefUnitsNotPixels = fresh.lUnitsNotPixels;
    lBoxDefUpperNotLowerOrigin = fresh.lUpperNotLowerOrigin;
    pBoxDefStdPen = fresh.pBoxPen;
    bBoxDefStdBrush = fresh.bBoxBrush;
    fTextDefStdFont = fresh.fTextFont;
    cTextDefStdColor = fresh.cTextColor;
    rTextDefFontHeight = fresh.rTextFontHeight;
    pBoxDefFocusPen = pBoxDefStdPen;
    bBoxDefFocusBrush = Brush(BoxColor(1));
    // The focus font is a bold copy of the standard font as it is now; a standard font assigned
    // later does not carry over to it.
    QFont bold = fTextDefStdFont.toQFont();
    bold.setBold(true);
    fTextDefFocusFont = Font(bold);
    cTextDefFocusColor = BoxColor(7);
    cNavKeysToBeUsed = "|UP|DOWN|LEFT|RIGHT|PGUP|PGDOWN|HOME|END|";
    return *this;
}

// These fields are reset together because they lean on each other: the focus number indexes the
// named boxes, and the focus record count describes the tail of the record list. The focused item
// becomes a blank one rather than null, since ClassInfo reads through it unchecked.
BoxWindow& BoxWindow::InitDraw() {
    aDrawObjects_ = Value(Array{});
    aNamedBoxItems_.clear();
    oFocusBoxWindowItem_ = std::make_shared<BoxWindowItem>();
    dwFocusDrawObjects_ = 0;
    dwFocusElement_ = 0;
    if (auto* ownerWidget = parentWidget(); ownerWidget && ownerWidget->isMinimized())
        ownerWidget->showNormal();
    if (isMinimized()) showNormal();
    return *this;
}

BoxWindow& BoxWindow::BoxClear() {
    Surface().erase();
    return InitDraw();
}

BoxWindowItemPtr BoxWindow::DefaultBoxWindowItem(const std::string& name, float originX,
                                                 float originY, float width, float height,
                                                 const std::string& text) const {
    auto item = std::make_shared<BoxWindowItem>();
    item->cName = name;
    item->lUnitsNotPixels = lBoxDefUnitsNotPixels;
    item->lUpperNotLowerOrigin = lBoxDefUpperNotLowerOrigin;
    item->rOriginX = originX;
    item->rOriginY = originY;
    // Only a negative size is replaced; 0 is kept. The 1 is in the item's own measure, so with
    // units of 10 pixels it comes to 10 pixels.
    item->rBoxWidth = width < 0 ? 1 : width;
    item->rBoxHeight = height < 0 ? 1 : height;
    item->pBoxPen = pBoxDefStdPen;
    item->bBoxBrush = bBoxDefStdBrush;
    item->cText = text;
    item->fTextFont = fTextDefStdFont;
    item->cTextColor = cTextDefStdColor;
    item->rTextFontHeight = rTextDefFontHeight;
    return item;
}

Point BoxWindow::toSurface(const Point& p) const {
    const QPoint w = canvasPixelToWidget(QPoint(p.X(), p.Y()), CanvasArea().height());
    return Point(w.x(), w.y());
}

// Works on a copy and puts fresh points in its slots instead of changing the old ones, so the kept
// record stays in canvas pixels and can be converted again after a resize.
Value BoxWindow::surfaceRecord(const Value& recordValue) const {
    // The drawing methods count rows downward from the top: each kept record
    // is turned into the rows that hold its canvas pixels.
    Array record = *recordValue.asArray();
    const std::string& kind = record[0].asString();
    if (kind == "R") {
        // DrawRectangle fills the rows from Y - 1 to Y + H - 2.
        const auto p = record[1].as<Point>();
        const auto size = record[2].as<Dimension>();
        // A box with Y 160 and height 10 covers canvas rows 160 to 169. Row 169 is the one
        // converted, and the 1 added below makes up for DrawRectangle starting a row above the Y
        // it is given.
        const Point top = toSurface(Point(p->X(), p->Y() + size->Height() - 1));
        record[1] = pointValue(Point(top.X(), top.Y() + 1));
    } else if (kind == "L") {
        record[1] = pointValue(toSurface(*record[1].as<Point>()));
        record[2] = pointValue(toSurface(*record[2].as<Point>()));
    } else if (kind == "T") {
        // The text stands on the bottom edge of the canvas row of its point.
        const Point at = toSurface(*record[1].as<Point>());
        record[1] = pointValue(Point(at.X(), at.Y() + 1));
    }
    return Value(std::move(record));
}

// Paints a converted form but stores the record as it came. Storing the converted form would make
// Expose convert it a second time.
void BoxWindow::appendRecord(Value record) {
    DrawObjects(Value(Array{surfaceRecord(record)}));
    aDrawObjects_.asArray()->push_back(std::move(record));
}

void BoxWindow::drawLine(const Point& from, const Point& to, const Pen& pen) {
    appendRecord(
        Value::array({"L", pointValue(from), pointValue(to), Value(std::make_shared<Pen>(pen))}));
}

// Settles the mode, scales the item to canvas pixels, then adds records for lines or rectangle and
// last the text, so that the text lies over the fill. Records hold copies of the pen, brush, font
// and colour: restyling an item afterwards shows only once it is drawn again.
uint32_t BoxWindow::BoxDraw(BoxWindowItemPtr item, const std::string& drawMode) {
    if (!item) {
        Msg("", "Parameter should be of BoxWindowItem class.");
        item = std::make_shared<BoxWindowItem>();
    }
    // Once more records follow, the focus records are no longer the tail of the list, and cutting
    // off that many would remove the wrong ones. BoxDrawFocussed therefore reads the count before
    // it draws and sets it again afterwards.
    dwFocusDrawObjects_ = 0;
    std::string mode;
    if (!IsBlankText(drawMode)) {
        mode = drawMode;
        // The item remembers the first mode it was drawn with, because a focus change redraws it
        // without passing one.
        if (IsBlankText(item->cDrawMode)) item->cDrawMode = drawMode;
    } else if (!IsBlankText(item->cDrawMode)) {
        mode = item->cDrawMode;
    } else {
        mode = "RT";
    }

    // Worked example with units of 10 by 10, origin (2, 3), size 5 by 1, upper origin and a canvas
    // 200 high: x 20, y 30, w 50, h 10, then y = 200 - 30 - 10 = 160, the lower edge counted from
    // the bottom. Rounding waits until the end so that fractions of a unit survive the scaling.
    double x = item->rOriginX, y = item->rOriginY, w = item->rBoxWidth, h = item->rBoxHeight;
    if (item->lUnitsNotPixels) {
        x *= dwUnitWidth;
        y *= dwUnitHeight;
        w *= dwUnitWidth;
        h *= dwUnitHeight;
    }
    if (item->lUpperNotLowerOrigin) y = CanvasArea().height() - y - h;
    const int X = pixels(x), Y = pixels(y), W = pixels(w), H = pixels(h);

    // Separate edges are drawn only without "R". The top and right lines lie at Y + H and X + W:
    // with X 20 and W 50 the right line is at 70, while a rectangle's bounding box ends at 69.
    // Items drawn this way are not registered, so they cannot be clicked or reached by key.
    if (has(mode, "L") && !has(mode, "R")) {
        const bool all = has(mode, "La");
        if (all || has(mode, "Lt")) drawLine(Point(X, Y + H), Point(X + W, Y + H), item->pBoxPen);
        if (all || has(mode, "Lb")) drawLine(Point(X, Y), Point(X + W, Y), item->pBoxPen);
        if (all || has(mode, "Ll")) drawLine(Point(X, Y), Point(X, Y + H), item->pBoxPen);
        if (all || has(mode, "Lr")) drawLine(Point(X + W, Y), Point(X + W, Y + H), item->pBoxPen);
    }

    uint32_t number = 0;
    if (has(mode, "R")) {
        const Point origin(X, Y);
        const Dimension size(W, H);
        appendRecord(
            Value::array({"R", pointValue(origin), Value(std::make_shared<Dimension>(size)),
                          Value(std::make_shared<Pen>(item->pBoxPen)),
                          Value(std::make_shared<Brush>(item->bBoxBrush))}));
        if (!IsBlankText(item->cName)) {
            const NamedBox entry{item, QRect(X, Y, W, H), origin};
            // A name already in the list is replaced in place, so redrawing a box keeps its number
            // and the numbers of the others. Blank names are not registered and leave the result
            // 0.
            size_t i = 0;
            while (i < aNamedBoxItems_.size() && aNamedBoxItems_[i].item->cName != item->cName) ++i;
            if (i == aNamedBoxItems_.size())
                aNamedBoxItems_.push_back(entry);
            else
                aNamedBoxItems_[i] = entry;
            number = static_cast<uint32_t>(i + 1);
        }
    }

    if (has(mode, "T") && !IsBlankText(item->cText)) drawBoxText(*item, mode, X, Y, W, H);
    return number;
}

// Writes the text line by line downward, one record per line. Each turn takes the part up to a
// line break, shortens it if it must fit, and leaves the remainder for the next turn.
void BoxWindow::drawBoxText(const BoxWindowItem& item, const std::string& mode, int X, int Y, int W,
                            int H) {
    const bool fit = has(mode, "textsize");
    const double h = item.rTextFontHeight > 0 ? item.rTextFontHeight : 13.6;
    const int x = X + 5;
    // Centres the first line. For Y 100, H 20 and line height 13.6, (20 + 13.6) / 2 = 16.8 is
    // rounded up to 17, so the text stands at 103. Further lines go down from there; the block as
    // a whole is not centred.
    double y = Y + H - std::ceil((H + h) / 2);
    std::string rest = item.cText;
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        // A line feed is looked for first and a carriage return only when there is none. In
        // "ab\r\ncd" the first piece is "ab\r", which trimming turns into "ab".
        size_t end = lf != std::string::npos ? lf : rest.find('\r');
        std::string raw = rest.substr(0, end);
        std::string line = raw;
        if (end != std::string::npos) line = TrimSpecial(raw);
        if (lf != std::string::npos) {
            ToonMelding("SU",
                        "Chr(10) aangetroffen in " + rest + " op plaats " +
                            NTrim(static_cast<double>(lf + 1)) + "<.><.>" + item.ClassInfo(),
                        AlgShellWindow());
        }
        if (fit) {
            // The 5 is the left margin in x: in a box 100 wide a line may measure 95 pixels.
            // Characters taken off the end open the next line.
            while (!line.empty() && SizeTextFont(*this, line, item.fTextFont).Width() + 5 > W)
                line.pop_back();
        }
        const Point at(x, pixels(y));
        appendRecord(
            Value::array({"T", pointValue(at), line, Value(std::make_shared<Font>(item.fTextFont)),
                          Value(std::make_shared<Color>(item.cTextColor))}));
        // The remainder starts behind the text just written, found within the untrimmed piece. For
        // an empty piece before a line break the trimming removes that break, which moves the loop
        // on.
        const size_t start = line.empty() ? 0 : raw.find(line);
        rest = TrimSpecial(rest.substr(start + line.size()));
        y -= h;
        // This also ends the loop when the box is too narrow for a single character: the line is
        // then empty and the text never gets shorter, but y keeps falling until it passes the
        // lower edge.
        if (fit && y < Y) rest.clear();
    }
}

// Tabs are kept. Text made up of nothing but the stripped characters becomes empty, which is what
// ends the loop in drawBoxText.
std::string BoxWindow::TrimSpecial(const std::string& text) {
    const size_t first = text.find_first_not_of(" \r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \r\n");
    return text.substr(first, last - first + 1);
}

Value BoxWindow::Expose() {
    // Erased first, so that drawing no longer in the list goes.
    Surface().erase();
    Array onSurface;
    for (const Value& record : *aDrawObjects_.asArray()) onSurface.push_back(surfaceRecord(record));
    DrawObjects(Value(std::move(onSurface)));
    if (TestVersie())
        Caption("DrawObjects " + NTrim(static_cast<double>(aDrawObjects_.asArray()->size())));
    return {};
}

// The base class handles the new size first; Expose then converts the records with the canvas
// height it finds.
void BoxWindow::resizeEvent(QResizeEvent* event) {
    DataWindow::resizeEvent(event);
    // The kept pixels stand on the canvas, whose rows move with its bottom edge.
    Expose();
}

BoxWindow& BoxWindow::Msg(std::string_view mode, std::string_view text) {
    if (mode == "SU-") return *this;
    if (mode == "SU") {
        ToonMelding("SU", text, handle());
        return *this;
    }
    ui().messageBox({"BoxWindow message", std::string(text), MB_OK, handle().get()});
    return *this;
}

std::string BoxWindow::ClassInfo() const {
    const auto n = [](double v) { return NTrim(v); };
    return "dwUnitHeight<9><9>" + n(dwUnitHeight) + "<.>" + "dwUnitWidth<9><9>" + n(dwUnitWidth) +
           "<.>" + "lBoxDefUnitsNotPixels<9>" + (lBoxDefUnitsNotPixels ? "T" : "F") + "<.>" +
           "lBoxDefUpperNotLowerOrigin<9>" + (lBoxDefUpperNotLowerOrigin ? "T" : "F") + "<.>" +
           "aDrawObjects<9><9>" + n(static_cast<double>(aDrawObjects_.asArray()->size())) + "<.>" +
           "aNamedBoxItems<9><9>" + n(static_cast<double>(aNamedBoxItems_.size())) + "<.>" +
           "dwFocusDrawObjects<9>" + n(dwFocusDrawObjects_) + "<.>" + "dwFocusElement<9><9>" +
           n(dwFocusElement_) + "<.>" + "<.><.>oFocusBoxWindowItem:ClassInfo" + "<.>" +
           oFocusBoxWindowItem_->ClassInfo();
}

// Focus and navigation.

BoxWindow& BoxWindow::BoxDrawFocussed(BoxWindowItemPtr item) {
    if (!item) return *this;
    OnDrawFocussed(oFocusBoxWindowItem_);
    auto& records = *aDrawObjects_.asArray();
    size_t m = records.size();
    if (dwFocusDrawObjects_ > 0) {
        records.resize(records.size() - std::min<size_t>(dwFocusDrawObjects_, records.size()));
        // Measured before the old item is redrawn, so the count covers both that redraw and the
        // new focus drawing. The next change removes both, and the list does not grow as the focus
        // moves; the records from the boxes' first drawing stay underneath.
        m = records.size();
        BoxWindowItem& old = *oFocusBoxWindowItem_;
        old.pBoxPen = pBoxDefStdPen;
        old.bBoxBrush = bBoxDefStdBrush;
        old.fTextFont = fTextDefStdFont;
        old.cTextColor = cTextDefStdColor;
        BoxDraw(oFocusBoxWindowItem_);
    }
    item->pBoxPen = pBoxDefFocusPen;
    item->bBoxBrush = bBoxDefFocusBrush;
    item->fTextFont = fTextDefFocusFont;
    item->cTextColor = cTextDefFocusColor;
    // This is 0 when the item has no name or its mode has no "R"; navigation keys then do nothing
    // until a named box gets the focus.
    dwFocusElement_ = BoxDraw(item);
    oFocusBoxWindowItem_ = item;
    dwFocusDrawObjects_ = static_cast<uint32_t>(aDrawObjects_.asArray()->size() - m);
    OnBoxFocusChange();
    return *this;
}

BoxWindow& BoxWindow::BoxDrawFocussedNr(int64_t n) {
    // Asking for the first box of an empty window is accepted silently; any other number outside
    // the list is reported.
    if (aNamedBoxItems_.empty() && n == 1) return *this;
    if (n < 1 || n > static_cast<int64_t>(aNamedBoxItems_.size())) {
        Msg("", "Element " + NTrim(static_cast<double>(n)) + " does not exist.");
        return *this;
    }
    return BoxDrawFocussed(aNamedBoxItems_[static_cast<size_t>(n - 1)].item);
}

// Where boxes overlap, the one registered first wins. The right and upper limits are exclusive: X
// 20 and W 50 match columns 20 to 69.
uint32_t BoxWindow::FindNamedBoxItem(const Point& point) const {
    for (size_t i = 0; i < aNamedBoxItems_.size(); ++i)
        if (aNamedBoxItems_[i].boundingBox.contains(point.X(), point.Y()))
            return static_cast<uint32_t>(i + 1);
    return 0;
}

Value BoxWindow::MouseButtonDown(const Point& point) {
    if (const uint32_t n = FindNamedBoxItem(point)) OnBoxClick(aNamedBoxItems_[n - 1].item);
    return {};
}

Value BoxWindow::MouseButtonDoubleClick(const Point& point) {
    if (const uint32_t n = FindNamedBoxItem(point)) OnBoxDoubleClick(aNamedBoxItems_[n - 1].item);
    return {};
}

// Finds the box to move to by comparing lower-left corners. Arrow keys want the nearest box in
// their direction, the paging keys, HOME and END the farthest, and a box in the same row or column
// goes before one outside it. With no usable key, focus or target it returns false, and
// keyPressEvent hands the key to the base class.
bool BoxWindow::NextNamedBoxItem(uint16_t keyCode) {
    if (rXIsSame < 0) rXIsSame = 0.25f * dwUnitWidth;
    if (rYIsSame < 0) rYIsSame = 0.25f * dwUnitHeight;
    struct Direction {
        uint16_t key;
        const char* name;
        bool alongX, plus, nearest;
    };
    // Upward keys count as plus because canvas Y grows upward. The numbers must match those
    // navigationKey returns.
    static const Direction directions[] = {
        {39, "RIGHT", true, true, true},  {37, "LEFT", true, false, true},
        {38, "UP", false, true, true},    {40, "DOWN", false, false, true},
        {33, "PGUP", false, true, false}, {34, "PGDOWN", false, false, false},
        {35, "END", true, true, false},   {36, "HOME", true, false, false},
    };
    const Direction* d = nullptr;
    for (const Direction& candidate : directions)
        if (candidate.key == keyCode && has(cNavKeysToBeUsed, candidate.name)) d = &candidate;
    if (!d || dwFocusElement_ == 0 || dwFocusElement_ > aNamedBoxItems_.size()) return false;

    const auto along = [d](const Point& p) {
        return static_cast<double>(d->alongX ? p.X() : p.Y());
    };
    const auto across = [d](const Point& p) {
        return static_cast<double>(d->alongX ? p.Y() : p.X());
    };
    const Point& focus = aNamedBoxItems_[dwFocusElement_ - 1].origin;
    const double a = along(focus), c = across(focus);
    // T is how far a box may lie off the focus row or column and still count as in it; U is the
    // distance along the direction below which two candidates count as level.
    const double T = d->alongX ? rYIsSame : rXIsSame;
    const double U = d->alongX ? rXIsSame : rYIsSame;

    const NamedBox* best = nullptr;
    double bp = 0, bq = 0;
    for (size_t i = 0; i < aNamedBoxItems_.size(); ++i) {
        if (i + 1 == dwFocusElement_) continue;
        const double p = along(aNamedBoxItems_[i].origin), q = across(aNamedBoxItems_[i].origin);
        // Only boxes strictly beyond the focus qualify, so one at the same coordinate is passed
        // over.
        if (d->plus ? !(p > a) : !(p < a)) continue;
        bool take = false;
        if (!best) {
            take = true;
        } else {
            // The order of these tests sets the priority: first closeness to the focus row or
            // column, then distance along it. With tolerances 2.5, focus (20, 160) and boxes (80,
            // 160), (140, 161) and (50, 120), RIGHT picks (80, 160) and END picks (140, 161); (50,
            // 120) loses both times, being 40 off the row.
            const double dB = std::abs(c - bq), dP = std::abs(c - q);
            const double gB = std::abs(a - bp), gP = std::abs(a - p), s = std::abs(bp - p);
            if (dB > T && dP < dB)
                take = true;
            else if (dB > T && dP > dB)
                take = false;
            else if (dB <= T && dP > T)
                take = false;
            else if (s > U && d->nearest && gB < gP)
                take = false;
            else if (s > U && !d->nearest && gB > gP)
                take = false;
            else if (dB <= dP && d->nearest && gB <= gP)
                take = false;
            else if (dB <= dP && !d->nearest && gB >= gP)
                take = false;
            else
                take = true;
        }
        if (take) {
            best = &aNamedBoxItems_[i];
            bp = p;
            bq = q;
        }
    }
    if (!best) return false;
    // The hook receives its own pointer to the item; best itself must not be used afterwards, as
    // redrawing may change the list it points into.
    OnBoxNext(best->item);
    return true;
}

BoxWindow& BoxWindow::OnBoxClick(BoxWindowItemPtr item) {
    return BoxDrawFocussed(std::move(item));
}

BoxWindow& BoxWindow::OnBoxDoubleClick(BoxWindowItemPtr) {
    return *this;
}

BoxWindow& BoxWindow::OnBoxNext(BoxWindowItemPtr item) {
    return BoxDrawFocussed(std::move(item));
}

BoxWindow& BoxWindow::OnDrawFocussed(BoxWindowItemPtr) {
    return *this;
}

BoxWindow& BoxWindow::OnBoxFocusChange() {
    return *this;
}

namespace {

/// The virtual-key code of a navigation key, 0 for any other key.
uint16_t navigationKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            return 0;
    }
}

}  // namespace

// The button is not examined, so each mouse button that goes down on a named box triggers the
// click hook.
void BoxWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = widgetPixelToCanvas(event->position().toPoint(), CanvasArea().height());
    MouseButtonDown(Point(p.x(), p.y()));
}

void BoxWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = widgetPixelToCanvas(event->position().toPoint(), CanvasArea().height());
    MouseButtonDoubleClick(Point(p.x(), p.y()));
}

void BoxWindow::keyPressEvent(QKeyEvent* event) {
    if (const uint16_t key = navigationKey(event->key()); key && NextNamedBoxItem(key)) return;
    DataWindow::keyPressEvent(event);
}

void BoxWindow::keyReleaseEvent(QKeyEvent* event) {
    KeyUp(event);
}

// Help opens when F1 is released, not when it is pressed. The base handler is called by its
// qualified name, since a virtual call would come straight back here.
BoxWindow& BoxWindow::KeyUp(QKeyEvent* event) {
    const bool shiftOrCtrl = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (event->key() == Qt::Key_F1 && !shiftOrCtrl) {
        HelpInfo info;
        info.hItemHandle = this;
        HelpRequest(info);
        return *this;
    }
    DataWindow::keyReleaseEvent(event);
    return *this;
}

void BoxWindow::HelpRequest(const HelpInfo&) {}

// Modal loop.

BoxWindow& BoxWindow::ShowModal() {
    // Changing a window flag hides a Qt widget, so show must follow it; GoModal in turn refuses a
    // window that is not visible.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    show();
    lModal_ = true;
    return GoModal();
}

BoxWindow& BoxWindow::GoModal() {
    if (!isVisible()) return *this;
    // Windows that are already disabled are neither touched nor marked, so GoNonModal will not
    // enable something that was disabled for another reason.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Its own dialogs, menus and drop-down lists stay usable.
        if (w == this || !w->isWindow() || !w->isEnabled() || owns(w)) continue;
        w->setEnabled(false);
        w->setProperty("ModalDW", 1);
    }
    QEventLoop loop;
    loop_ = &loop;
    // Without this link, quitting the application would leave the nested loop running. It is cut
    // again before the local loop object goes out of scope.
    const auto quitConnection =
        connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // Installed on the application object, the filter sees events for other windows too, including
    // ones opened after the pass above, which were never disabled.
    qApp->installEventFilter(this);
    if (lModal_) loop.exec();
    qApp->removeEventFilter(this);
    disconnect(quitConnection);
    loop_ = nullptr;
    return *this;
}

BoxWindow& BoxWindow::GoNonModal() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->property("ModalDW").isValid()) continue;
        w->setEnabled(true);
        // Setting an invalid variant removes the dynamic property, so the window no longer counts
        // as marked.
        w->setProperty("ModalDW", QVariant());
    }
    return *this;
}

// The other windows are enabled while this one still exists, so one of them can become active when
// it closes. Quitting only asks the loop to end: GoModal continues after this call has returned.
// The modal state is left whatever the base class answers.
bool BoxWindow::QueryClose() {
    if (lModal_) {
        lModal_ = false;
        GoNonModal();
        if (loop_) loop_->quit();
    }
    return DataWindow::QueryClose();
}

bool BoxWindow::filterEvent(QObject* watched, QEvent* event) const {
    const QEvent::Type type = event->type();
    // Both types are needed because Qt sends ShortcutOverride ahead of the key press to settle
    // shortcuts. Keys without Alt pass.
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        // Keys pressed with Alt go nowhere, in this window too.
        const auto* key = static_cast<const QKeyEvent*>(event);
        return key->modifiers().testFlag(Qt::AltModifier);
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::NonClientAreaMouseButtonPress &&
        type != QEvent::NonClientAreaMouseButtonDblClick)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // The press reaches the widget it is aimed at after its platform window.
    if (!widget) return false;
    // Its own windows (message boxes, menus, drop-down lists) belong to it.
    if (owns(widget)) return false;
    // Only the left button is stopped on other windows.
    if (static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    // While a line edit or list widget has the keyboard focus, presses on other windows go
    // through. The focus widget is looked up for the whole application, not just this window.
    const QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QListWidget*>(focus))
        return false;
    return true;
}

bool BoxWindow::owns(const QWidget* widget) const {
    // Parents across window borders: a dialog or pop-up made for a control of
    // this window has that control, and so this window, above it.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

bool BoxWindow::eventFilter(QObject* watched, QEvent* event) {
    if (lModal_ && loop_ && filterEvent(watched, event)) {
        const QEvent::Type type = event->type();
        // Dropped keys and double clicks make no sound, so a quick double click on a blocked
        // window beeps once, for its first press.
        if ((type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) &&
            qobject_cast<QWidget*>(watched))
            QApplication::beep();
        return true;
    }
    return DataWindow::eventFilter(watched, event);
}

}  // namespace zorv
