// Drawing on data windows, text sizes in a font, system brushes and the
// accesses of pens.

#include "platform/gui/drawing.h"

#include <QFontMetrics>
#include <memory>

#include "platform/gui/data_window.h"
#include "platform/gui/scale_owner.h"
#include "platform/gui/surface.h"
#include "platform/gui/system_colors.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/ui/message_hook.h"

namespace zorv {

// The colour reaches textOut through the surface's pen, so pen and font are lent to the surface
// for this one call. What the caller leaves out is drawn as the surface is set at that moment.
DataWindow& DataWindow::DrawText(const Point& point, std::string_view text,
                                 const std::optional<zorv::Font>& font,
                                 const std::optional<Color>& color) {
    zorv::Surface& surface = Surface();
    // Copies, taken before anything is replaced: they must still hold the former pen and font when
    // these are put back.
    const zorv::Pen oldPen = surface.Pen();
    const zorv::Font oldFont = surface.Font();
    if (color) surface.Pen(zorv::Pen(*color, 0, 1));
    if (font) surface.Font(*font);
    surface.textOut(QPoint(point.X(), point.Y()), text);
    if (color) surface.Pen(oldPen);
    if (font) surface.Font(oldFont);
    return *this;
}

void DataWindow::DrawLine(const Point& from, const Point& to, const std::optional<Pen>& pen) {
    zorv::Surface& surface = Surface();
    const zorv::Pen oldPen = surface.Pen();
    if (pen) surface.Pen(*pen);
    surface.moveTo(QPoint(from.X(), from.Y()));
    surface.lineTo(QPoint(to.X(), to.Y()));
    if (pen) surface.Pen(oldPen);
}

void DataWindow::DrawRectangle(const Point& point, const Dimension& size,
                               const std::optional<Pen>& pen, const std::optional<Brush>& brush) {
    zorv::Surface& surface = Surface();
    const zorv::Pen oldPen = surface.Pen();
    const Brush oldBrush = surface.Foreground();
    if (pen) surface.Pen(*pen);
    if (brush) surface.Foreground(*brush);
    // The y values count upwards and the far corner lies one step outside: point (10, 20) with
    // size 30 x 5 gives rectangle(10, 24, 40, 19), where 24 - 19 is the height and 40 - 10 the
    // width.
    surface.rectangle(point.X(), point.Y() + size.Height() - 1, point.X() + size.Width(),
                      point.Y() - 1);
    if (pen) surface.Pen(oldPen);
    if (brush) surface.Foreground(oldBrush);
}

void DataWindow::DrawLineMulti(const Point& p1, const Point& p2, const std::optional<Point>& p3,
                               const std::optional<Point>& p4, const std::optional<Point>& p5) {
    ZORV_ROUTINE("DATAWINDOW:DRAWLINEMULTI");
    const auto* scale = dynamic_cast<const ScaleOwner*>(this);
    if (!scale) {
        showMessage("SU", "Window kent geen FWS en FHS.", handle());
        return;
    }
    const double fx = scale->FWS();
    const double fy = scale->FHS();
    // The casts drop the fraction towards zero: 7 with a factor of 1.5 becomes 10, not 11.
    const auto scaled = [fx, fy](const Point& p) {
        return QPoint(static_cast<int>(p.X() * fx), static_cast<int>(p.Y() * fy));
    };
    zorv::Surface& surface = Surface();
    surface.moveTo(scaled(p1));
    surface.lineTo(scaled(p2));
    // An absent point is skipped and does not end the line: with p3 absent and p4 given, it runs
    // from p2 straight to p4.
    for (const std::optional<Point>* p : {&p3, &p4, &p5})
        if (*p) surface.lineTo(scaled(**p));
}

namespace {

/// Element `i` (from 1) of a row; nil past its end.
Value element(const Array& row, size_t i) {
    // `i` must be at least 1, as 0 would pass the test and index outside the row.
    return i <= row.size() ? row[i - 1] : Value();
}

/// The object of kind T that element `i` holds, absent for nil; false when it holds something else.
template <class T>
bool optionalElement(const Array& row, size_t i, std::optional<T>* out) {
    // A nil element and one past the end look alike here: both succeed and leave `out` as it was,
    // which is empty for the callers below.
    const Value v = element(row, i);
    if (v.isNil()) return true;
    const auto object = v.as<T>();
    if (!object) return false;
    *out = *object;
    return true;
}

}  // namespace

// A row starts with its type letter: T, point, text, font, colour; L, from, to, pen; R, point,
// size, pen, brush. Font, colour, pen and brush may be nil or left off the end. Rows are drawn in
// order, and a bad one costs a message but does not stop the rest.
DataWindow& DataWindow::DrawObjects(const Value& aObjects) {
    ZORV_ROUTINE("DATAWINDOW:DRAWOBJECTS");
    const ArrayPtr rows = aObjects.asArray();
    if (!rows) return *this;
    for (const Value& rowValue : *rows) {
        const ArrayPtr row = rowValue.asArray();
        if (!row || row->empty() || !row->front().isString()) {
            ZORV_LINE();
            showMessage("E", "Eerste element moet type zijn.", handle());
            continue;
        }
        const std::string& type = row->front().asString();
        bool drawn = false;
        if (type == "T") {
            const auto point = element(*row, 2).as<Point>();
            const Value text = element(*row, 3);
            std::optional<zorv::Font> font;
            std::optional<Color> color;
            // The optional elements are checked before the drawing, so a wrong kind of font or
            // colour rejects the whole row instead of falling back on the surface's own.
            if (point && text.isString() && optionalElement(*row, 4, &font) &&
                optionalElement(*row, 5, &color)) {
                DrawText(*point, text.asString(), font, color);
                drawn = true;
            }
        } else if (type == "L") {
            const auto from = element(*row, 2).as<Point>();
            const auto to = element(*row, 3).as<Point>();
            std::optional<Pen> pen;
            if (from && to && optionalElement(*row, 4, &pen)) {
                DrawLine(*from, *to, pen);
                drawn = true;
            }
        } else if (type == "R") {
            const auto point = element(*row, 2).as<Point>();
            const auto size = element(*row, 3).as<Dimension>();
            std::optional<Pen> pen;
            std::optional<Brush> brush;
            if (point && size && optionalElement(*row, 4, &pen) &&
                optionalElement(*row, 5, &brush)) {
                DrawRectangle(*point, *size, pen, brush);
                drawn = true;
            }
        } else {
            ZORV_LINE();
            showMessage("E", "Type " + type + " niet voorzien.", handle());
            continue;
        }
        if (!drawn) {
            ZORV_LINE();
            showMessage("SU", "Rij van type " + type + " heeft elementen van de verkeerde soort.",
                        handle());
        }
    }
    return *this;
}

// The window wears the font for a moment because the metrics are asked of the window itself. The
// height is that of one line of the font, so an empty text gives width 0 and still that height.
Dimension SizeTextFont(QWidget& oWindow, std::string_view cText, const std::optional<Font>& oFont) {
    const QFont own = oWindow.font();
    const bool ownWasSet = oWindow.testAttribute(Qt::WA_SetFont);
    if (oFont) oWindow.setFont(oFont->toQFont());
    const QFontMetrics metrics = oWindow.fontMetrics();
    const Dimension size(metrics.horizontalAdvance(pathToQString(cText)), metrics.height());
    if (oFont) {
        // Putting the resolved font back on a window that only inherited one could fix it there,
        // cut off from later font changes of its parent; a default QFont lets it inherit again.
        oWindow.setFont(ownWasSet ? own : QFont());
        if (!ownWasSet) oWindow.setAttribute(Qt::WA_SetFont, false);
    }
    return size;
}

Brush GetSysBrush(int nIndex) {
    // The red is in the lowest byte: 0xC8D0D4 gives red 212, green 208 and blue 200.
    const uint32_t rgb = sysColor(nIndex);
    return Brush(Color(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
}

zorv::Color Pen::Color() const {
    return color_;
}

// Codes without a name here, 4 among them, give an empty string, so callers must be ready for one.
std::string Pen::Style() const {
    switch (style_) {
        case 0:
            return "SOLID";
        case 1:
            return "DASH";
        case 2:
            return "DOT";
        case 3:
            return "DASHDOT";
        case 5:
            return "INVISIBLE";
        case 6:
            return "INSIDE FRAME";
        default:
            return {};
    }
}

Point Pen::Width() const {
    return Point(width_, 0);
}

}  // namespace zorv
