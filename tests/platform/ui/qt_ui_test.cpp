#include "platform/ui/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "platform/runtime/cp1252.h"
#include "platform/settings/settings.h"
#include "tests/support/file_dialog_driver.h"
#include "tests/support/outside_ascii.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

namespace {

struct Seen {
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onTop = false;
    int buttons = 0;
};

// Reads the modal box once it is up, then presses the button with this role.
void inspectAndPress(Seen& seen, QMessageBox::StandardButton press) {
    QTimer::singleShot(50, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.buttons = static_cast<int>(box->buttons().size());
        box->button(press)->click();
    });
}

}  // namespace

TEST(QtUi, MessageBoxShowsCaptionAndPlainText) {
    QtUi ui;
    Seen seen;
    inspectAndPress(seen, QMessageBox::Ok);
    const int answer = ui.messageBox(
        {"Zorv waarschuwing", "<b>Caf\xE9</b>\r\nregel 2", MB_OK | MB_ICONWARNING, nullptr});
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(seen.title, QString::fromUtf8("Zorv waarschuwing"));
    EXPECT_EQ(seen.text, QString::fromUtf8("<b>Café</b>\nregel 2"));
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, 1);
}

TEST(QtUi, YesNoBoxAnswersAndStaysOnTopWhenAsked) {
    QtUi ui;
    Seen seen;
    inspectAndPress(seen, QMessageBox::No);
    const int answer =
        ui.messageBox({"Vraag", "Doorgaan?", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST, nullptr});
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(seen.onTop);
    EXPECT_EQ(seen.buttons, 2);
}

TEST(QtUi, OwnerWidgetIsTheBoxParent) {
    QtUi ui;
    QWidget owner;
    auto window = std::make_shared<WidgetWindow>(&owner);
    QWidget* parent = nullptr;
    QTimer::singleShot(50, [&parent] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    ui.messageBox({"c", "t", MB_OK, window.get()});
    EXPECT_EQ(parent, &owner);
}

// Without a Cancel button neither Escape nor the close box answer a yes/no
// question (Qt would otherwise take them for "No"); with one they give Cancel.
TEST(QtUi, EscapeAnswersOnlyABoxWithCancel) {
    struct Case {
        uint32_t style;
        int answer;
    } cases[] = {{MB_YESNO | MB_ICONQUESTION, IDYES},
                 {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDCANCEL}};
    for (const Case& c : cases) {
        QtUi ui;
        bool stillUp = false;
        QTimer::singleShot(50, [&stillUp] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
            box->close();
            QApplication::processEvents();
            stillUp = box->isVisible();
            if (stillUp) box->button(QMessageBox::Yes)->click();
        });
        EXPECT_EQ(ui.messageBox({"Vraag", "Doorgaan?", c.style | 0x52000, nullptr}), c.answer);
        EXPECT_EQ(stillUp, c.answer == IDYES);
    }
}

// The zip file chooser hands back the file picked, named outside ASCII, as the
// path that opens it: never a "?" that a later call reads as a wildcard for
// the files beside it.
TEST(QtUi, FileChooserKeepsNamesOutsideAscii) {
    namespace fs = std::filesystem;
    const fs::path dir = test::tempDir() / "chooser";
    for (const char* name : {"notes.txt", "plans.txt", "café.txt", "отчёт.txt"})
        test::writeFile(dir / name, name);
    for (const char* name : {"café.txt", "отчёт.txt"}) {
        SCOPED_TRACE(name);
        QtUi ui;
        FileDialogExRequest r;
        r.base.folder = pathFromUtf8(dir.string());
        r.multiple = true;
        test::FileDialogDriver driver(QString::fromUtf8(name));
        const std::vector<std::string> chosen = ui.fileDialogEx(r);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0], pathFromUtf8((dir / name).string()));
        EXPECT_EQ(pathToUtf8(chosen[0]).bytes(), (dir / name).string());
    }
}

// A name on disk that is not UTF-8 shows in Qt's dialog as U+FFFD, like a
// sibling really named so: the choice is refused with a warning, never taken
// for that other (or a new) file; a name that holds U+FFFD on disk is taken.
TEST(QtUi, AChosenNameThatIsNotUtf8IsRefused) {
    namespace fs = std::filesystem;
    const fs::path dir = test::tempDir() / "dialog";
    test::writeFile(dir / "old\xE9.DBF", "latin-1");
    test::writeFile(dir / "caf\xE9" / "t.dbf", "in a latin-1 folder");
    test::writeFile(dir / "x\xEF\xBF\xBD.dbf", "named with U+FFFD");
    const auto listing = [&dir] {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
        return names;
    };
    const std::set<std::string> before = listing();
    const QString fffd(QChar::ReplacementCharacter);
    enum Kind { Save, Open, Several, Folder };
    struct Case {
        Kind kind;
        QString pick;                      // as the dialog shows it
        std::optional<std::string> taken;  // the name on disk; nothing: refused
    } cases[] = {
        {Save, "old" + fffd + ".DBF", std::nullopt},
        {Open, "old" + fffd + ".DBF", std::nullopt},
        {Several, "old" + fffd + ".DBF", std::nullopt},
        {Open, "caf" + fffd + "/t.dbf", std::nullopt},
        {Folder, "caf" + fffd, std::nullopt},
        {Open, "x" + fffd + ".dbf", (dir / "x\xEF\xBF\xBD.dbf").string()},
        {Save, "x" + fffd + ".dbf", (dir / "x\xEF\xBF\xBD.dbf").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick.toStdString() + " kind " + std::to_string(c.kind));
        QtUi ui;
        const QString pick = QString::fromStdString(dir.string()) + "/" + c.pick;
        test::FileDialogDriver driver(pick);
        FileDialogRequest r;
        r.folder = pathFromUtf8(dir.string());
        r.save = c.kind == Save;
        r.chooseFolder = c.kind == Folder;
        std::optional<std::string> chosen;
        if (c.kind == Several) {
            FileDialogExRequest ex;
            ex.base = r;
            ex.multiple = true;
            const std::vector<std::string> all = ui.fileDialogEx(ex);
            if (!all.empty()) chosen = all.front();
        } else {
            chosen = ui.fileDialog(r);
        }
        ASSERT_EQ(chosen.has_value(), c.taken.has_value());
        const QString warning = driver.boxText();
        if (chosen) {
            EXPECT_EQ(pathToUtf8(*chosen).bytes(), *c.taken);
            EXPECT_TRUE(warning.isEmpty());
        } else {
            EXPECT_TRUE(warning.contains(pick)) << warning.toStdString();
            EXPECT_TRUE(warning.contains(QStringLiteral("geen UTF-8"))) << warning.toStdString();
        }
        EXPECT_EQ(listing(), before);
    }
}

TEST(QtUi, ATextViewerProgramInAFolderOutsideAsciiStarts) {
    namespace fs = std::filesystem;
    // The viewer in a folder outside ASCII writes what it was given beside itself.
    const fs::path viewer =
        test::writeFile(test::tempDir() / "программа" / "view",
                        "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/seen.part\" && mv "
                        "\"$(dirname \"$0\")/seen.part\" \"$(dirname \"$0\")/seen\"\n");
    fs::permissions(viewer, fs::perms::owner_all);
    const fs::path seen = viewer.parent_path() / "seen";
    // The last: a file in a folder whose name is not UTF-8 (Latin-1), which
    // Qt's process class would hand over with U+FFFD.
    for (const char* name : {test::kLatinName, test::kCyrillicName, "caf\xE9"}) {
        SCOPED_TRACE(name);
        fs::remove(seen);
        const fs::path dir = test::tempDir() / name;
        const fs::path file = test::writeFile(dir / (std::string(name) + ".txt"), "x");
        test::writeFile(fs::path(pathToUtf8(Settings::configDir()).bytes()) / "zorv.ini",
                        "[Programs]\nTextViewerProgram=" + viewer.string() + "\n");
        Settings::instance().reload();
        QtUi ui;
        ASSERT_TRUE(ui.openTextViewer(pathFromUtf8(file.string())));
        // The viewer runs on by itself; bounded, the test fails when it never comes.
        for (int i = 0; i < 600 && !fs::exists(seen); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(test::readFile(seen), file.string());
    }
}
