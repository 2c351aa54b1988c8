// Renders every dialog template of the library as a window, offscreen, into
// DIR/NAME.png, with a drawn caption bar showing the family icon and the caption.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

#include "lib/boxwindow/frm_demo_box_window.h"
#include "lib/dbf/dbf_browser.h"
#include "lib/dbf/frm_browse_data.h"
#include "lib/dialogs/iconzorv.h"
#include "lib/dialogs/kx_menu.h"
#include "lib/dialogs/kx_toolbar.h"
#include "lib/general/program_folder.h"
#include "lib/transfer/frm_ftp_manual.h"
#include "lib/transfer/frm_ftp_progress.h"
#include "lib/transfer/frm_pop_manual.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_file_ctrl.h"
#include "lib/zipwindows/add_wnd.h"
#include "lib/zipwindows/delete_wnd.h"
#include "lib/zipwindows/extract_wnd.h"
#include "lib/zipwindows/frm_kiv_zip.h"
#include "lib/zipwindows/frm_kiv_zip_unzip.h"
#include "lib/zipwindows/frm_zorv_bijwerken.h"
#include "lib/zipwindows/sfx_wnd.h"
#include "platform/gui/check_box.h"
#include "platform/gui/column_list_view.h"
#include "platform/gui/data_window.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_view.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/template_library.h"
#include "platform/gui/template_window.h"
#include "platform/gui/tree_view.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_commands.h"
#include "platform/runtime/cp1252.h"
#include "platform/volumes/fake_volumes.h"

namespace {

// Grabs the window's own contents and composes them into an image 24 pixels higher. The whole
// image is filled with dark blue first, the icon and title are drawn in the top strip, and the
// grab then covers the rest. The strip has to be drawn because a widget grab holds no title bar.
// The window should be laid out before the call, as the image takes its size from the grab.
QImage withCaptionBar(zorv::GuiWindow& w) {
    const QPixmap client = w.grab();
    const int bar = 24;
    QImage out(client.width(), client.height() + bar, QImage::Format_ARGB32);
    out.fill(QColor(0, 0, 128));
    QPainter p(&out);
    p.drawPixmap(4, 4, w.windowIcon().pixmap(16, 16));
    QFont f(QStringLiteral("Liberation Sans"));
    // A size in pixels keeps the caption in proportion to the fixed bar, whatever the screen's
    // resolution.
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text starts at 26, clear of the icon that ends at 20, and its rectangle stops 4 pixels
    // before the right edge.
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
    // The trailing underscore keeps this menu apart from the parameter that holds the picture's
    // path.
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
    // Buttons take their command IDs from the finished menu, looked up by the same symbols the
    // items were added with. The submenus are therefore appended before the toolbar is built, and
    // a symbol changed above must be changed here too.
    toolbar->AddItem(zorv::IDT_OPEN, menu->GetIDByMethod(zorv::Symbol("FileOpen")), "Openen");
    toolbar->AddItem(zorv::IDT_SAVE, menu->GetIDByMethod(zorv::Symbol("FileSave")), "Opslaan");
    toolbar->AddItem(zorv::IDT_SEPARATOR);
    toolbar->AddItem(zorv::IDT_HELP, menu->GetIDByMethod(zorv::Symbol("HelpAbout")), "Over");
    zorv::WindowCommands::of(&w).setMenu(menu);
    zorv::WindowCommands::of(&w).setToolbar(toolbar);
    menu->ActivateAcceleratorKeys(*w.handle());
    w.show();
    // Showing a window only queues its layout and paint work. Handling the pending events here
    // lets that work finish before the picture is taken.
    QApplication::processEvents();
    const bool ok = withCaptionBar(w).save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.toLocal8Bit().constData());
    return ok;
}

// The DBF browse window on a small table made for it: the grid in natural
// order, in an index order under a filter, the form view and the findings.
bool browseWindows(const QString& dir) {
    const std::string folder = (dir + QStringLiteral("/browse_table")).toStdString();
    // Leftovers of an interrupted run are removed first, so the table and its index start from
    // nothing.
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    const std::string table = folder + "/KLANTEN.DBF";
    const zorv::OsPath tableFile =
        zorv::pathToUtf8(zorv::pathFromQString(QString::fromStdString(table)));
    zorv::DbfTable::create(tableFile, {{"NAAM", 'C', 14, 0},
                                       {"PLAATS", 'C', 12, 0},
                                       {"BEDRAG", 'N', 9, 2},
                                       {"DATUM", 'D', 8, 0},
                                       {"ACTIEF", 'L', 1, 0},
                                       {"NOTITIE", 'M', 10, 0}});
    {
        // This block fills the table under an exclusive open and closes it before the server below
        // opens the same file as shared.
        zorv::DbfTable t;
        t.open(tableFile, zorv::DbfTable::OpenMode::Exclusive);
        const char* names[] = {"Jansen", "de Vries", "Bakker",   "Visser",   "Smit",
                               "Meijer", "de Boer",  "Mulder",   "de Groot", "Bos",
                               "Vos",    "Peters",   "Hendriks", "Dekker"};
        const char* places[] = {"Utrecht", "Zwolle", "Leiden", "Delft", "Assen"};
        for (int i = 0; i < 40; ++i) {
            t.append();
            // The first fourteen rows carry the bare names; later rows add their number so that
            // names stay distinct. Row 14 becomes "Jansen 14" and row 20 "de Boer 20".
            t.fieldPut(1, zorv::Value(std::string(names[i % 14]) +
                                      (i >= 14 ? " " + std::to_string(i) : "")));
            t.fieldPut(2, zorv::Value(places[i % 5]));
            // Multiplying by 37 modulo 101 scatters the amounts without repeating one in these 40
            // rows. Row 3 gives 111 % 101 = 10, so 125.00. Amounts run up to at most 1250, so the
            // filter of 300 used later keeps some rows and drops others.
            t.fieldPut(3, zorv::Value(12.5 * (i * 37 % 101)));
            t.fieldPut(4, zorv::Value(zorv::Date::fromYmd(2023, 1 + i % 12, 1 + i % 28)));
            t.fieldPut(5, zorv::Value(i % 3 != 0));
            t.fieldPut(6, zorv::Value("Klant sinds " + std::to_string(2000 + i % 20) +
                                      ".\r\nBelt liever dan mailt."));
            // One record, the seventh, is marked as deleted, so the table holds both kinds.
            if (i == 6) t.deleteRecord();
        }
        t.close();
    }
    bool ok = true;
    // Takes a plain widget because the findings windows need not be GuiWindow objects: those that
    // are get the drawn caption bar, others are grabbed as they are. Failures gather in ok, so one
    // bad picture does not stop the rest.
    auto save = [&](QWidget& w, const QString& name) {
        QApplication::processEvents();
        const QString file = dir + QLatin1Char('/') + name;
        auto* window = dynamic_cast<zorv::GuiWindow*>(&w);
        const bool saved = window ? withCaptionBar(*window).save(file) : w.grab().save(file);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", file.toLocal8Bit().constData());
        ok = ok && saved;
    };
    auto server = std::make_shared<zorv::DbServer>();
    server->open(tableFile, zorv::DbfTable::OpenMode::Shared);
    server->CreateIndex(folder + "/KLNAAM.NTX", "UPPER(NAAM)");
    // Order 0 is chosen explicitly after the index is made, so the first picture shows the records
    // as they were appended. The index is used from the second picture on.
    server->SetOrder(0);
    server->goTop();
    zorv::frmBrowseData w(nullptr, server);
    w.resize(720, 420);
    w.show();
    w.SkipNext();
    w.SkipNext();
    save(w, QStringLiteral("FRMBROWSEDATA.png"));
    server->SetOrder(1);
    // The order and the filter are set on the server directly, not through a window command. The
    // window's index name is therefore filled in by hand, and its position and caption are
    // refreshed before the next picture.
    w.cIndexNm = "1 KLNAAM";
    server->SetFilter("BEDRAG > 300");
    w.GoTop();
    w.ZetCaption();
    save(w, QStringLiteral("FRMBROWSEDATA_INDEX_FILTER.png"));
    w.ViewAs(false);
    save(w, QStringLiteral("FRMBROWSEDATA_FORM.png"));
    w.ViewAs(true);
    // Remembers the top-level widgets that exist before any findings command runs. The lambda
    // below then recognises a findings window as a visible one that is not in this list, and gives
    // null when a command opened nothing.
    const auto before = QApplication::topLevelWidgets();
    auto newest = [&]() -> QWidget* {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !before.contains(t)) return t;
        return nullptr;
    };
    // Pointers to member functions let one loop run the three commands and pair each with its
    // picture's name.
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
            // Each findings window must be closed before the next command, because newest()
            // returns the first new visible window and could otherwise find this one again.
            f->close();
            QApplication::processEvents();
        } else {
            std::fprintf(stderr, "%s: no findings window\n", name);
            ok = false;
        }
    }
    w.close();
    // The table and index were only working material; the pictures lie one folder higher and stay.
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
    // BOXWINDOW_DEMO4.png becomes BOXWINDOW_DEMO4_RESIZED.png. The replacement works on a copy,
    // and it relies on ".png" being in the name: without it both pictures would go to the same
    // file.
    const QString grown =
        QString(file).replace(QStringLiteral(".png"), QStringLiteral("_RESIZED.png"));
    // The save stands left of the && so that the second picture is written even when the first one
    // failed.
    ok = withCaptionBar(w).save(grown) && ok;
    std::printf("%s\n", qPrintable(grown));
    return ok;
}

// Shows the window, lets it settle and saves it. The window stays open afterwards, so a caller can
// change its state and call this again for the next picture.
bool saveWindow(zorv::GuiWindow& w, const QString& file) {
    w.show();
    QApplication::processEvents();
    const bool ok = withCaptionBar(w).save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
    return ok;
}

// The one-job dialog zipping, unzipping and refusing a drive letter; the
// update dialog with its archive found, missing and counting down.
int zipWindows(const QString& dir) {
    int failed = 0;
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    QDir(tmp.path()).mkpath(QStringLiteral("PROG/UPDATE"));
    QDir(tmp.path()).mkpath(QStringLiteral("download"));
    // This is a file with the three letters "zip" in it, not a real archive. The dialogs below are
    // not asked to unpack it; their progress is fed in by hand.
    std::ofstream(root + "/archief.zip") << "zip";
    // Points the program folder into the temporary tree, with the download folder lying beside
    // PROG. The override is global, so it is taken back at the end of this function, before other
    // windows are made.
    zorv::setProgramDirForTests(root + "/PROG/UPDATE");
    {
        zorv::frmKivZipUnzip w;
        w.ZetInhoud("/home/gebruiker/backup/archief.zip", {"*.*"}, {}, {});
        // Progress calls are made directly in place of a running zip job: first the number of
        // files, then a file with its size, then an amount below that size. The dialog is thus
        // pictured partway, at 2600 against 4000.
        w.OnKivZipProgress(zorv::Symbol("TOTALFILES"), {}, 3);
        w.OnKivZipProgress(zorv::Symbol("NEW"), "rapport_2024.txt", 4000);
        w.OnKivZipProgress(zorv::Symbol("UPDATE"), {}, 2600);
        failed += saveWindow(w, dir + QStringLiteral("/FRMKIVZIPUNZIP_ZIP.png")) ? 0 : 1;
    }
    {
        zorv::frmKivZipUnzip w;
        w.ZetInhoud(root + "/archief.zip", {"*.*"}, root, {});
        w.OnKivZipProgress(zorv::Symbol("TOTALFILES"), {}, 12);
        w.OnKivZipProgress(zorv::Symbol("NEW"), "data/klanten.dbf", 1000);
        w.OnKivZipProgress(zorv::Symbol("UPDATE"), {}, 900);
        failed += saveWindow(w, dir + QStringLiteral("/FRMKIVZIPUNZIP_UNZIP.png")) ? 0 : 1;
    }
    {
        zorv::frmKivZipUnzip w;
        w.ZetInhoud("X:\\backup\\archief.zip", {"*.*"}, {}, {});
        failed += saveWindow(w, dir + QStringLiteral("/FRMKIVZIPUNZIP_NOT_READY.png")) ? 0 : 1;
    }
    {
        zorv::frmZorvBijwerken w({}, "DataDir(/srv/zorv/data/)");
        failed += saveWindow(w, dir + QStringLiteral("/FRMZORVBIJWERKEN_MISSING.png")) ? 0 : 1;
        // Calling the timer handler twice by hand moves the countdown on without waiting for real
        // ticks, so the picture does not depend on the machine's speed.
        w.Timer();
        w.Timer();
        failed += saveWindow(w, dir + QStringLiteral("/FRMZORVBIJWERKEN_COUNTING.png")) ? 0 : 1;
    }
    // The archive is put in place only after the pictures without it are taken. A new dialog is
    // then built, so that it starts with the file present.
    std::ofstream(root + "/download/ZORV_TOT.ZIP") << "zip";
    {
        zorv::frmZorvBijwerken w({}, "DataDir(/srv/zorv/data/)");
        failed += saveWindow(w, dir + QStringLiteral("/FRMZORVBIJWERKEN_FOUND.png")) ? 0 : 1;
    }
    zorv::setProgramDirForTests(std::nullopt);
    return failed;
}

// A window's picture, and a complaint for every control outside it.
int saveChecked(zorv::GuiWindow& w, const QString& file) {
    // Returns a count of problems: one for a failed picture plus one for each control outside the
    // window. A failed save with two stray controls gives 3. The picture comes first because it
    // also shows and lays out the window whose controls are then checked.
    int failed = saveWindow(w, file) ? 0 : 1;
    for (const std::string& c : zorv::controlsOutside(w)) {
        std::fprintf(stderr, "%s: control %s lies outside the window\n", qPrintable(file),
                     c.c_str());
        ++failed;
    }
    return failed;
}

// The zip window empty, with an archive listed and while processing; the add
// dialog with and without split sets, the extract dialog with its tree
// expanded, the delete and the self-extractor dialogs.
int zipWindowStates(const QString& dir) {
    int failed = 0;
    QTemporaryDir tmp;
    // The trailing slash is part of the value: paths are made by plain joining, and the same
    // string serves as a drive name and as a folder key in the extract dialog's tree.
    const std::string root = tmp.path().toStdString() + "/";
    for (const char* folder : {"Archief", "Backup/2024", "Data/klanten", "Data/orders", "Export"})
        QDir(tmp.path()).mkpath(QString::fromLatin1(folder));
    // The three files have 20000, 4000 and 9 bytes. The progress figures further down repeat these
    // sizes, so change them together.
    std::ofstream(root + "Data/klanten/klanten.dbf") << std::string(20000, 'k');
    std::ofstream(root + "Data/orders/orders.dbf") << std::string(4000, 'o');
    std::ofstream(root + "Data/leesmij.txt") << "Lees mij.";
    auto fake = std::make_unique<zorv::FakeVolumes>();
    fake->addDrive("/", zorv::DRIVE_FIXED);
    fake->addDrive(root, zorv::DRIVE_FIXED);
    fake->addDrive("/media/usb/", zorv::DRIVE_REMOVABLE);
    fake->addDrive("/mnt/server/", zorv::DRIVE_REMOTE);
    fake->addDrive("/media/cdrom/", zorv::DRIVE_CDROM);
    // The fake drives replace the machine's own, which makes the drive types in the pictures the
    // same everywhere. The previous volumes are kept here and put back at the end, after the
    // blocks have destroyed the windows that used the fake ones.
    auto before = zorv::setVolumes(std::move(fake));
    {
        zorv::frmKivZip w;
        w.zipFile()->Unattended(true);
        failed += saveChecked(w, dir + QStringLiteral("/FRMKIVZIP_EMPTY.png"));
        const std::string archive = root + "Archief/data.zip";
        auto zip = w.zipFile();
        zip->FileName(zorv::Value(archive));
        // The password applies to the first Add only. It is cleared before the second, which adds
        // the Data folder without one.
        zip->Password("pw");
        zip->FilesArg()->Add(zorv::Value(root + "Data/leesmij.txt"));
        zip->Add();
        zip->Password("");
        zip->AddOptions.DirNames(true);
        // Recursion is needed for the mask below to reach klanten.dbf and orders.dbf, which lie in
        // subfolders of Data.
        zip->AddOptions.RecurseDirs(true);
        zip->FilesArg()->Add(zorv::Value(root + "Data/*.*"));
        zip->Add();
        w.ZipFileName(archive);
        w.zipControl()->OnKivZipDirUpdate();
        // The selection comes after the directory update, since a row has to be listed before it
        // can be selected.
        w.list()->Selected(2, true);
        w.OnKivZipMessage(*w.zipControl(), 0, "3 files listed");
        failed += saveChecked(w, dir + QStringLiteral("/FRMKIVZIP_LISTED.png"));
        w.ProcessShow();
        w.OnKivZipProgress(*w.zipControl(), zorv::Symbol("TOTALFILES"), {}, 3);
        // 24009 is the sum of the three test files: 20000 + 4000 + 9. No zip job runs at this
        // point; these calls only bring the window into its processing state.
        w.OnKivZipProgress(*w.zipControl(), zorv::Symbol("TOTALSIZE"), {}, 24009);
        w.OnKivZipProgress(*w.zipControl(), zorv::Symbol("NEW"), "Data/klanten/klanten.dbf", 20000);
        w.OnKivZipProgress(*w.zipControl(), zorv::Symbol("UPDATE"), {}, 12000);
        failed += saveChecked(w, dir + QStringLiteral("/FRMKIVZIP_PROCESSING.png"));
    }
    {
        zorv::KivAddOptions options;
        zorv::AddWnd w({}, options);
        w.Caption("Add From " + root + "Data/");
        failed += saveChecked(w, dir + QStringLiteral("/ADDWND_PLAIN.png"));
        // Clicking the box on the same dialog switches it to its split-set state, so the second
        // picture shows what the click changes.
        w.spanningBox()->click();
        failed += saveChecked(w, dir + QStringLiteral("/ADDWND_SPANNING.png"));
    }
    {
        zorv::KivExtractOptions options;
        zorv::ExtractWnd w({}, options);
        w.SELECT(true);
        // The tree is opened from the outside in, so each folder's parent is already expanded when
        // its turn comes. Folders are named by their full path with the closing slash.
        w.tree()->Expand(root);
        w.tree()->Expand(root + "Data/");
        w.tree()->SelectItem(root + "Data/klanten/");
        failed += saveChecked(w, dir + QStringLiteral("/EXTRACTWND_TREE.png"));
    }
    {
        zorv::DeleteWnd w({});
        w.SELECT(false);
        failed += saveChecked(w, dir + QStringLiteral("/DELETEWND_ALL.png"));
    }
    {
        zorv::KivSFXOptions options;
        // The caption is set before the dialog is built, because the options are passed to its
        // constructor.
        options.Caption("KivZipTest Self-extracting Archive");
        zorv::SFXWnd w({}, options);
        failed += saveChecked(w, dir + QStringLiteral("/SFXWND_OPTIONS.png"));
    }
    zorv::setVolumes(std::move(before));
    return failed;
}

// The FTP progress window in the middle of a transfer.
bool ftpProgressWindow(const QString& file) {
    zorv::frmFtpProgress w;
    w.Caption("Bestand downloaden");
    w.Toelichting("Download van bestand naar /home/gebruiker/Downloads/jaaroverzicht-2024.zip");
    w.Start();
    // The bar and the texts are set to agree: 180 on a range of 1 to 421 is about 43 percent, as
    // is 439 of 1027 Kb. Change them together to keep the picture believable.
    w.FtpProgress()->Range(1, 421);
    w.FtpProgress()->Position(180);
    w.FtpProgressTimeLeft()->TextValue("1:05");
    w.FtpProgressBytes()->TextValue("439/1027 Kb");
    QApplication::processEvents();
    const bool ok = withCaptionBar(w).save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.toLocal8Bit().constData());
    // Ends what Start began, once the picture has been saved.
    w.Stop();
    return ok;
}

// The FTP window with a listing as a connected window shows it.
bool ftpManualWindow(const QString& file) {
    zorv::frmFtpManual w;
    w.Caption("FTP: Testserver");
    auto* list = w.control<zorv::ListView>(100);
    // The columns are name, date, time and size. Folder rows leave the size empty, and the row for
    // the parent folder has a name only.
    const std::vector<std::vector<std::string>> rows = {
        {"readme.txt", "05-01-2024", "12:34:00", "1.21 KB"},
        {"jaaroverzicht-2024.zip", "02-02-2024", "09:15:00", "1.00 MB"},
        {"logo.png", "11-03-2024", "16:40:12", "34 KB"},
        {"    Bovengelegen directory", "", "", ""},
        {"    Sub-directory: archief", "01-12-2023", "", ""},
    };
    for (const auto& r : rows) list->AddItem({r, {}});
    list->SelectItem(2);
    w.control(101)->TextValue("Sluiten");
    // The total fits the listed files: 1.00 MB plus 34 KB and 1.21 KB is about 1.03 MB.
    w.control<zorv::FixedText>(108)->TextValue(
        "1.03 MB  Verbonden met ftp.example.org Directory /pub");
    w.show();
    QApplication::processEvents();
    const bool ok = withCaptionBar(w).save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.toLocal8Bit().constData());
    return ok;
}

// The POP3 window with a mailbox listed as a connected window shows it.
bool popManualWindow(const QString& file) {
    zorv::frmPopManual w({}, zorv::PopAccounts{{"Kantoor", "pop.example.org", "jan", ""}});
    w.Caption("POP verbinding met Kantoor");
    auto* list = w.control<zorv::ListView>(100);
    const std::vector<std::vector<std::string>> rows = {
        {"", "Jan de Vries", "Jaaroverzicht 2024", "05-01-2024 12:34:00", "2.0 Kb"},
        {"2", "Boekhouding", "Facturen februari", "02-02-2024 09:15:00", "9.8 Kb"},
        {"", "MAIL 3 NIET AANWEZIG", "", "", ""},
        {"", "helpdesk@example.org", "Re: Verbinding met de server", "11-03-2024 16:40:12",
         "2.9 Kb"},
    };
    int number = 0;
    // Each row carries its number, counted from 1, as its value. The row for the absent mail takes
    // number 3 as well, so later numbers stay in step with the mailbox.
    for (const auto& r : rows) list->AddItem({r, zorv::Value(++number)});
    list->SelectItem(2);
    // No connection is made here, so the controls are enabled one by one to give the look of a
    // connected window.
    for (int id : {102, 103, 104, 105, 106, 107, 108}) w.control(id)->Enable();
    w.control(101)->TextValue("Sluiten");
    // The status text matches the rows above: four mails, whose sizes add up to 14.7 Kb, shown
    // without the fraction.
    w.control<zorv::FixedText>(112)->TextValue("Verbonden met pop.example.org (4 x mail, 14 Kb)");
    w.show();
    QApplication::processEvents();
    const bool ok = withCaptionBar(w).save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.toLocal8Bit().constData());
    return ok;
}

// The application object comes first, since Qt needs it before any widget or pixmap is made.
// Template errors are counted, then each template is pictured bare, then the prepared scenes
// follow. A failure is counted and the run goes on, so one run reports as many problems as it can.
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
        // Drawn on a table of its own below, not as the bare template.
        if (name == "frmBrowseData") continue;
        auto w = zorv::createTemplateWindow(name);
        w->Icon(zorv::ICONZORV());
        w->IconSm(zorv::ICONZORV());
        w->show();
        QApplication::processEvents();
        // The picture is named after the template in capitals. frmBrowseData would give
        // FRMBROWSEDATA.png, the very name browseWindows writes, which is one more reason to keep
        // it out of this loop.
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
    if (!ftpProgressWindow(dir + QStringLiteral("/FRMFTPPROGRESS_TRANSFER.png"))) ++failed;
    if (!ftpManualWindow(dir + QStringLiteral("/FRMFTPMANUAL_LISTING.png"))) ++failed;
    if (!popManualWindow(dir + QStringLiteral("/FRMPOPMANUAL_MAILS.png"))) ++failed;
    // Unlike the scenes above, which return true or false, the two zip functions return a number
    // of failures that is added as it is.
    failed += zipWindows(dir);
    failed += zipWindowStates(dir);
    // The family icon itself, four times enlarged.
    const QImage icon = zorv::ICONZORV().qicon().pixmap(32, 32).toImage().scaled(128, 128);
    if (!icon.save(dir + QStringLiteral("/ICONZORV.png"))) ++failed;
    // The count is reduced to 0 or 1 because many systems keep only the low byte of an exit
    // status, where 256 failures would read as success.
    return failed == 0 ? 0 : 1;
}
