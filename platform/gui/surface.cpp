/*
 * Keeps what is drawn in an off-screen image, so that repainting only copies that image to the
 * widget. The drawing calls paint into the image and then request an update. An event filter on
 * the parent window follows its resizes; the image grows when needed but never shrinks, so
 * drawings outside a reduced window are kept.
 */
#include "platform/gui/surface.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "platform/gui/data_window.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

Surface::Surface(QWidget* window) : QWidget(window), font_(window->font()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    fitWindow();
    lower();
    show();
    window->installEventFilter(this);
}

void Surface::fitWindow() {
    // At least 1 by 1, because an empty QImage cannot be painted on.
    const QSize size = parentWidget()->size().expandedTo(QSize(1, 1));
    setGeometry(QRect(QPoint(0, 0), size));
    if (image_.size() == size) return;
    // Each side takes the larger value: a 300x200 image and a 200x250 window give 300x250.
    QImage grown(size.expandedTo(image_.size()), QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    if (!image_.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, image_);
    }
    image_ = grown;
}

bool Surface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitWindow();
    return QWidget::eventFilter(watched, event);
}

void Surface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void Surface::erase() {
    image_.fill(Qt::transparent);
    update();
}

void Surface::moveTo(QPoint p) {
    position_ = p;
}

void Surface::lineTo(QPoint p) {
    {
        QPainter painter(&image_);
        painter.setPen(pen_.toQPen());
        painter.drawLine(position_, p);
    }
    position_ = p;
    update();
}

void Surface::textOut(QPoint p, std::string_view text) {
    {
        QPainter painter(&image_);
        painter.setFont(font_.toQFont());
        painter.setPen(pen_.color().toQColor());
        painter.setBackgroundMode(Qt::TransparentMode);
        const QFontMetrics metrics(font_.toQFont());
        // drawText expects the baseline, so the descent is subtracted: bottom edge 50 with descent
        // 4 puts the baseline at 46.
        painter.drawText(QPoint(p.x(), p.y() - metrics.descent()), pathToQString(text));
    }
    update();
}

void Surface::rectangle(int left, int top, int right, int bottom) {
    // QRect includes both corners, hence the minus one: 10 to 20 covers pixels 10 to 19, and equal
    // coordinates leave nothing to draw.
    const QRect r = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                          QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    if (r.isEmpty()) return;
    {
        QPainter painter(&image_);
        painter.fillRect(r, foreground_.toQBrush());
        // Line style 5 gives the fill without an outline.
        if (pen_.lineStyle() != 5) {
            painter.setPen(pen_.toQPen());
            painter.setBrush(Qt::NoBrush);
            // An outline drawn by drawRect reaches one pixel further right and down, so the
            // rectangle is reduced to keep it on the filled area.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    update();
}

zorv::Surface& DataWindow::Surface() {
    // Created on first use; the window owns it as its parent, and later calls find it here.
    if (auto* s = findChild<zorv::Surface*>(QString(), Qt::FindDirectChildrenOnly)) return *s;
    return *new zorv::Surface(this);
}

}  // namespace zorv
