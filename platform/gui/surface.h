#pragma once
// The drawing surface of a data window: a child widget under the window's
// controls that shows what was drawn on it.  It keeps the current pen, font
// and fill brush and the current position, and offers the few drawing calls
// the library makes (move, line, text, rectangle), each painted at once.

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <string_view>

#include "platform/gui/brush.h"
#include "platform/gui/font.h"
#include "platform/gui/pen.h"

namespace zorv {

class Surface : public QWidget {
    Q_OBJECT
public:
    /// A surface over the whole of `window`, below its controls.
    explicit Surface(QWidget* window);

    /// The current pen (black, solid, 1 pixel at start).
    const zorv::Pen& Pen() const { return pen_; }
    void Pen(const zorv::Pen& pen) { pen_ = pen; }
    /// The current font (the window's font at start).
    const zorv::Font& Font() const { return font_; }
    void Font(const zorv::Font& font) { font_ = font; }
    /// The current fill brush (white at start).
    const Brush& Foreground() const { return foreground_; }
    void Foreground(const Brush& brush) { foreground_ = brush; }

    /// Sets the current position.
    void moveTo(QPoint p);
    /// Draws a line in the current pen from the current position to `p`, which becomes current.
    void lineTo(QPoint p);
    /// Writes the text in the current font and the current pen's colour, on a
    /// transparent background, with `p` the left end of its bottom edge.
    void textOut(QPoint p, std::string_view text);
    /// A rectangle between the corners (left, top) and (right, bottom), taken
    /// in either order; the right and bottom edges are left out.  Outlined in
    /// the current pen and filled with the current brush.
    void rectangle(int left, int top, int right, int bottom);

    /// Erases everything drawn.
    void erase();

    /// What has been drawn (transparent where nothing was).
    const QImage& image() const { return image_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitWindow();

    QImage image_;
    zorv::Pen pen_;
    zorv::Font font_;
    Brush foreground_;
    QPoint position_;
};

}  // namespace zorv
