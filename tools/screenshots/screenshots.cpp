// Renders every dialog template of the library as a window, offscreen, into
// DIR/NAME.png, with a drawn caption bar showing the family icon and the caption.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>

#include "lib/dialogs/iconzorv.h"
#include "platform/gui/template_library.h"
#include "platform/gui/template_window.h"
#include "platform/runtime/cp1252.h"

namespace {

QImage withCaptionBar(zorv::GuiWindow& w) {
    const QPixmap client = w.grab();
    const int bar = 24;
    QImage out(client.width(), client.height() + bar, QImage::Format_ARGB32);
    out.fill(QColor(0, 0, 128));
    QPainter p(&out);
    p.drawPixmap(4, 4, w.windowIcon().pixmap(16, 16));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(26, 0, out.width() - 30, bar), Qt::AlignVCenter | Qt::AlignLeft,
               w.windowTitle());
    p.drawPixmap(0, bar, client);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(dir);
    int failed = 0;
    for (const std::string& e : zorv::TemplateLibrary::errors()) {
        std::fprintf(stderr, "template error: %s\n", e.c_str());
        ++failed;
    }
    for (const std::string& name : zorv::TemplateLibrary::names()) {
        auto w = zorv::createTemplateWindow(name);
        w->Icon(zorv::ICONZORV());
        w->IconSm(zorv::ICONZORV());
        w->show();
        QApplication::processEvents();
        const QString file = dir + QLatin1Char('/') + QString::fromStdString(name).toUpper() +
                             QStringLiteral(".png");
        const bool ok = withCaptionBar(*w).save(file);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.toLocal8Bit().constData());
        for (const std::string& c : zorv::controlsOutside(*w)) {
            std::fprintf(stderr, "%s: control %s lies outside the window\n", name.c_str(),
                         c.c_str());
            ++failed;
        }
        failed += ok ? 0 : 1;
    }
    // The family icon itself, four times enlarged.
    const QImage icon = zorv::ICONZORV().qicon().pixmap(32, 32).toImage().scaled(128, 128);
    if (!icon.save(dir + QStringLiteral("/ICONZORV.png"))) ++failed;
    return failed == 0 ? 0 : 1;
}
