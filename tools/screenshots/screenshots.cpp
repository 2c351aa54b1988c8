// Renders every dialog template of the library as a window, offscreen, into
// DIR/NAME.png, with a drawn caption bar showing the family icon and the caption.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>

#include "lib/boxwindow/frm_demo_box_window.h"
#include "lib/dbf/dbf_browser.h"
#include "lib/dbf/frm_browse_data.h"
#include "lib/dialogs/iconzorv.h"
#include "lib/dialogs/kx_menu.h"
#include "lib/dialogs/kx_toolbar.h"
#include "platform/gui/data_window.h"
#include "platform/gui/template_library.h"
#include "platform/gui/template_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_commands.h"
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

// A window with a menu bar and a toolbar built in code.
bool menuWindow(const QString& file) {
    zorv::DataWindow w(nullptr, "FRMKEUZELIJST");
    w.Caption("Menu en werkbalk");
    w.Icon(zorv::ICONZORV());
    auto file_ = std::make_shared<zorv::KX_Menu>();
    file_->AddItem(zorv::Symbol("FileOpen"), "&Openen...\tCtrl+O", "", zorv::Asc('O'), false, true);
    file_->AddItem(zorv::Symbol("FileSave"), "Op&slaan\tCtrl+S", "", zorv::Asc('S'), false, true);
    file_->AppendItem(zorv::MENUSEPARATOR);
    file_->AddItem(zorv::Symbol("FileExit"), "&Afsluiten");
    auto help = std::make_shared<zorv::KX_Menu>();
    help->AddItem(zorv::Symbol("HelpAbout"), "&Over...\tF1", "", zorv::KEYF1);
    auto menu = std::make_shared<zorv::KX_Menu>();
    menu->AppendItem(file_, "&Bestand");
    menu->AppendItem(std::make_shared<zorv::KX_Menu>(), "&Venster");
    menu->AppendItem(help, "&Help");
    auto toolbar = std::make_shared<zorv::KX_Toolbar>();
    toolbar->AddItem(zorv::IDT_OPEN, menu->GetIDByMethod(zorv::Symbol("FileOpen")), "Openen");
    toolbar->AddItem(zorv::IDT_SAVE, menu->GetIDByMethod(zorv::Symbol("FileSave")), "Opslaan");
    toolbar->AddItem(zorv::IDT_SEPARATOR);
    toolbar->AddItem(zorv::IDT_HELP, menu->GetIDByMethod(zorv::Symbol("HelpAbout")), "Over");
    zorv::WindowCommands::of(&w).setMenu(menu);
    zorv::WindowCommands::of(&w).setToolbar(toolbar);
    menu->ActivateAcceleratorKeys(*w.handle());
    w.show();
    QApplication::processEvents();
    const bool ok = withCaptionBar(w).save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.toLocal8Bit().constData());
    return ok;
}

// The DBF browse window on a small table made for it: the grid in natural
// order, in an index order under a filter, the form view and the findings.
bool browseWindows(const QString& dir) {
    const std::string folder = (dir + QStringLiteral("/browse_table")).toStdString();
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    const std::string table = folder + "/KLANTEN.DBF";
    zorv::DbfTable::create(table, {{"NAAM", 'C', 14, 0},
                                   {"PLAATS", 'C', 12, 0},
                                   {"BEDRAG", 'N', 9, 2},
                                   {"DATUM", 'D', 8, 0},
                                   {"ACTIEF", 'L', 1, 0},
                                   {"NOTITIE", 'M', 10, 0}});
    {
        zorv::DbfTable t;
        t.open(table, zorv::DbfTable::OpenMode::Exclusive);
        const char* names[] = {"Jansen", "de Vries", "Bakker",   "Visser",   "Smit",
                               "Meijer", "de Boer",  "Mulder",   "de Groot", "Bos",
                               "Vos",    "Peters",   "Hendriks", "Dekker"};
        const char* places[] = {"Utrecht", "Zwolle", "Leiden", "Delft", "Assen"};
        for (int i = 0; i < 40; ++i) {
            t.append();
            t.fieldPut(1, zorv::Value(std::string(names[i % 14]) +
                                      (i >= 14 ? " " + std::to_string(i) : "")));
            t.fieldPut(2, zorv::Value(places[i % 5]));
            t.fieldPut(3, zorv::Value(12.5 * (i * 37 % 101)));
            t.fieldPut(4, zorv::Value(zorv::Date::fromYmd(2023, 1 + i % 12, 1 + i % 28)));
            t.fieldPut(5, zorv::Value(i % 3 != 0));
            t.fieldPut(6, zorv::Value("Klant sinds " + std::to_string(2000 + i % 20) +
                                      ".\r\nBelt liever dan mailt."));
            if (i == 6) t.deleteRecord();
        }
        t.close();
    }
    bool ok = true;
    auto save = [&](QWidget& w, const QString& name) {
        QApplication::processEvents();
        const QString file = dir + QLatin1Char('/') + name;
        const bool saved = dynamic_cast<zorv::GuiWindow*>(&w)
                               ? withCaptionBar(*dynamic_cast<zorv::GuiWindow*>(&w)).save(file)
                               : w.grab().save(file);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", file.toLocal8Bit().constData());
        ok = ok && saved;
    };
    auto server = std::make_shared<zorv::DbServer>();
    server->open(table, zorv::DbfTable::OpenMode::Shared);
    server->CreateIndex(folder + "/KLNAAM.NTX", "UPPER(NAAM)");
    server->SetOrder(0);
    server->goTop();
    zorv::frmBrowseData w(nullptr, server);
    w.resize(720, 420);
    w.show();
    w.SkipNext();
    w.SkipNext();
    save(w, QStringLiteral("FRMBROWSEDATA_GRID.png"));
    server->SetOrder(1);
    w.cIndexNm = "1 KLNAAM";
    server->SetFilter("BEDRAG > 300");
    w.GoTop();
    w.ZetCaption();
    save(w, QStringLiteral("FRMBROWSEDATA_INDEX_FILTER.png"));
    w.ViewAs(false);
    save(w, QStringLiteral("FRMBROWSEDATA_FORM.png"));
    w.ViewAs(true);
    const auto before = QApplication::topLevelWidgets();
    auto newest = [&]() -> QWidget* {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !before.contains(t)) return t;
        return nullptr;
    };
    const std::pair<void (zorv::frmBrowseData::*)(), const char*> findings[] = {
        {&zorv::frmBrowseData::BrowseToonStru, "FRMBROWSEDATA_STRUKTUUR.png"},
        {&zorv::frmBrowseData::BrowseToonMemo, "FRMBROWSEDATA_MEMO.png"},
        {&zorv::frmBrowseData::BrowseRecordInfo, "FRMBROWSEDATA_RECORDINFO.png"},
    };
    for (const auto& [command, name] : findings) {
        (w.*command)();
        QApplication::processEvents();
        if (QWidget* f = newest()) {
            save(*f, QString::fromLatin1(name));
            f->close();
            QApplication::processEvents();
        } else {
            std::fprintf(stderr, "%s: no findings window\n", name);
            ok = false;
        }
    }
    w.close();
    QDir(QString::fromStdString(folder)).removeRecursively();
    return ok;
}

}  // namespace

// The box window demonstration with its court and time schedule drawn.
bool boxDemoWindow(const QString& file) {
    zorv::frmDemoBoxWindow w;
    w.show();
    w.Demo_4();
    bool ok = withCaptionBar(w).save(file);
    std::printf("%s\n", qPrintable(file));
    // The same window grown: the picture follows the canvas's bottom edge.
    w.resize(w.width() + 120, w.height() + 90);
    QApplication::processEvents();
    const QString grown =
        QString(file).replace(QStringLiteral(".png"), QStringLiteral("_RESIZED.png"));
    ok = withCaptionBar(w).save(grown) && ok;
    std::printf("%s\n", qPrintable(grown));
    return ok;
}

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
    if (!menuWindow(dir + QStringLiteral("/KX_MENU.png"))) ++failed;
    if (!boxDemoWindow(dir + QStringLiteral("/BOXWINDOW_DEMO4.png"))) ++failed;
    if (!browseWindows(dir)) ++failed;
    // The family icon itself, four times enlarged.
    const QImage icon = zorv::ICONZORV().qicon().pixmap(32, 32).toImage().scaled(128, 128);
    if (!icon.save(dir + QStringLiteral("/ICONZORV.png"))) ++failed;
    return failed == 0 ? 0 : 1;
}
