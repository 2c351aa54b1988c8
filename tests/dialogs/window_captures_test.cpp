// Windows captured into image files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <filesystem>
#include <functional>
#include <set>

#include "lib/general/message.h"
#include "platform/gui/data_window.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/surface.h"
#include "platform/runtime/os_path.h"
#include "tests/support/cwd_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

/// Runs the test inside its own folder, so names without a folder land there.
class InTestFolder : public test::CwdGuard {
public:
    InTestFolder() : CwdGuard(test::tempDir()) {}
};

// The format is read from the contents and not from the extension, so a PNG stored as Z.TIFF is
// reported as png. A file that cannot be read gives a null image, whose size then fails the
// checks.
QImage read(const fs::path& path, std::string* format = nullptr) {
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setDecideFormatFromContent(true);
    if (format) *format = reader.format().toStdString();
    return reader.read();
}

// A window of 160 by 120 with a blue rectangle at a known place, so a test can check both the size
// of a picture and the colour of a pixel in it. It shows itself at once, ready for capture.
class Painted : public DataWindow {
public:
    Painted() : DataWindow(nullptr, "frmTestKind") {
        resize(160, 120);
        DrawRectangle(Point(100, 80), Dimension(40, 30), Pen(Color(255, 0, 0)),
                      Brush(Color(0, 0, 255)));
        show();
    }
};

// The extension chooses the format, in capitals or not. A name without one gets .PNG added. An
// extension that is not known, like .TIFF, stays in the name, but the contents are PNG.
TEST(WindowToPicture, WritesTheFormatTheNameAsksFor) {
    InTestFolder here;
    Painted w;
    struct Case {
        const char* name;
        const char* file;
        const char* format;
    } cases[] = {
        {"SCHERM", "SCHERM.PNG", "png"}, {"X.JPEG", "X.JPEG", "jpeg"}, {"x.jpg", "x.jpg", "jpeg"},
        {"X.DIB", "X.DIB", "bmp"},       {"y.bmp", "y.bmp", "bmp"},    {"Z.TIFF", "Z.TIFF", "png"},
    };
    // Folders whose names hold a point: only the file's own name counts.
    fs::create_directories(test::tempDir() / "shots.d");
    // A search for the last point in the whole path would take "jpg/SCHERM" for the extension here
    // and leave out the .PNG.
    fs::create_directories(test::tempDir() / "oud.jpg");
    const Case inFolders[] = {
        {"shots.d/SCHERM", "shots.d/SCHERM.PNG", "png"},
        {"oud.jpg/SCHERM", "oud.jpg/SCHERM.PNG", "png"},
        {"oud.jpg/beeld.bmp", "oud.jpg/beeld.bmp", "bmp"},
    };
    for (const Case& c : inFolders) {
        EXPECT_TRUE(w.WindowToPicture(c.name)) << c.name;
        std::string format;
        read(c.file, &format);
        EXPECT_EQ(format, c.format) << c.name;
    }
    for (const Case& c : cases) {
        EXPECT_TRUE(w.WindowToPicture(c.name)) << c.name;
        std::string format;
        const QImage image = read(c.file, &format);
        EXPECT_EQ(format, c.format) << c.name;
        // Without a margin the picture covers the whole window.
        EXPECT_EQ(image.size(), w.size()) << c.name;
    }
    // What was drawn on the surface is in the picture (PNG keeps colours exactly).
    EXPECT_EQ(read("SCHERM.PNG").pixelColor(120, 90), QColor(0, 0, 255));
}

// Names that are not UTF-8 (Latin-1 bytes) or outside Windows-1252: each
// capture lands under exactly the name asked for, and nothing else appears.
TEST(WindowToPicture, NamesNotUtf8LandUnderExactlyThatName) {
    // No change of folder here: the names are joined to an absolute path, so the bytes of the name
    // alone are under test.
    Painted w;
    const fs::path dir = test::tempDir() / "shots";
    fs::create_directories(dir);
    struct Case {
        std::function<bool(const std::string&)> capture;
        std::string name;     // as the file system spells it
        std::string written;  // idem
        const char* format;
    } cases[] = {
        {[&w](const std::string& f) { return w.WindowToPicture(f); }, "shot\xE9.png",
         "shot\xE9.png", "png"},
        {[&w](const std::string& f) { return w.WindowToPicture(f); }, "beeld\xFF", "beeld\xFF.PNG",
         "png"},
        {[&w](const std::string& f) { return w.WindowToPicture(f); },
         "\xD0\xBA\xD0\xB0\xD0\xB4\xD1\x80.bmp", "\xD0\xBA\xD0\xB0\xD0\xB4\xD1\x80.bmp", "bmp"},
        {[&w](const std::string& f) { return w.ScreenDumpToFile(f); }, "dump\xE9.png",
         "dump\xE9.png", "jpeg"},
    };
    // Grows by one name for each row and is compared with the whole folder after every capture. A
    // file under a converted spelling would show up as an extra name, even if the right file were
    // there too.
    std::set<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw spelling goes through pathFromUtf8 first, and the capture gets its name in that
        // form.
        EXPECT_TRUE(c.capture(pathFromUtf8((dir / c.name).string())));
        expected.insert(c.written);
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
        EXPECT_EQ(names, expected);
        QBuffer buffer;
        // The file is read by its raw name and decoded from memory. Opening it through a QString,
        // as read() does, could change bytes that are not UTF-8 and miss the file.
        buffer.setData(QByteArray::fromStdString(test::readFile(dir / c.written)));
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format().toStdString(), c.format);
        EXPECT_EQ(reader.read().size(), w.size());
    }
    EXPECT_TRUE(test::ui().calls().empty());
}

// The margin goes off all four sides, so each dimension loses it twice: 5 turns 160 by 120 into
// 150 by 110. A fraction is cut off, 2.7 counts as 2 and leaves 156 by 116. A text or nil cuts
// nothing.
TEST(WindowToPicture, MarginIsCutFromEverySide) {
    InTestFolder here;
    Painted w;
    struct Case {
        Value margin;
        int cut;
    } cases[] = {{5, 5}, {Value(2.7), 2}, {Value("5"), 0}, {Value(), 0}};
    for (const Case& c : cases) {
        // Takes away the picture of the row before, so a capture that fails to write cannot be
        // checked against an old file.
        fs::remove("RAND.PNG");
        EXPECT_TRUE(w.WindowToPicture("RAND", c.margin));
        const QImage image = read("RAND.PNG");
        EXPECT_EQ(image.size(), w.size() - QSize(2 * c.cut, 2 * c.cut)) << c.cut;
        // The blue fill at (100..139, 79..108) moves by the margin.
        EXPECT_EQ(image.pixelColor(101 - c.cut, 80 - c.cut), QColor(0, 0, 255)) << c.cut;
    }
}

// A margin of 60 takes the full height of 120, and 80 takes the full width of 160 as well. Both
// give FALSE, without a message to the user.
TEST(WindowToPicture, NothingLeftAfterTheMarginIsAFailure) {
    InTestFolder here;
    Painted w;
    // An earlier picture of that name does not count as written.
    test::writeFile(test::tempDir() / "OUD.PNG", "oud");
    EXPECT_FALSE(w.WindowToPicture("OUD.PNG", 60));
    EXPECT_FALSE(w.WindowToPicture("NIEUW", 80));
    EXPECT_FALSE(fs::exists("NIEUW.PNG"));
    EXPECT_TRUE(test::ui().calls().empty());
}

// For a dialog the picture holds the canvas, so its size follows CanvasArea and not the size of
// the window; a margin of 3 takes 6 from each dimension.
TEST(WindowToPicture, DialogWindowCapturesItsCanvas) {
    InTestFolder here;
    DialogWindow d(nullptr, "frmTestLijsten", false);
    d.show();
    EXPECT_TRUE(d.WindowToPicture("DIALOOG", 3));
    EXPECT_EQ(read("DIALOOG.PNG").size(), d.CanvasArea() - QSize(6, 6));
}

// The platform is checked first, because on one with a real screen the capture could succeed and
// the rest would not hold.
TEST(MonitorToPicture, OffscreenThereIsNoScreenPicture) {
    // The offscreen platform gives no picture of the screen: FALSE, a developer
    // trace, and an older file of the target name is gone all the same.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    TestVersie(true);
    InTestFolder here;
    Painted w;
    test::writeFile(test::tempDir() / "BEELD.PNG", "oud");
    EXPECT_FALSE(w.MonitorToPicture("BEELD"));
    EXPECT_FALSE(fs::exists("BEELD.PNG"));
    ASSERT_EQ(test::ui().traces().size(), 1u);
    // rfind with position 0 can match at the very start only, so this asks whether the trace
    // begins with the text.
    EXPECT_EQ(test::ui().traces()[0].text.rfind("Het scherm geeft geen beeld van het window.", 0),
              0u);
    // Puts the test mode back for what runs after this.
    TestVersie(false);
}

// Unlike WindowToPicture, this one ignores the extension: X.PNG holds a JPEG. A folder that does
// not exist is not made; the call gives FALSE.
TEST(ScreenDumpToFile, WritesJpegWhateverTheName) {
    Painted w;
    const std::string png = (test::tempDir() / "X.PNG").string();
    EXPECT_TRUE(w.ScreenDumpToFile(png));
    std::string format;
    EXPECT_EQ(read(png, &format).size(), w.size());
    EXPECT_EQ(format, "jpeg");

    EXPECT_FALSE(w.ScreenDumpToFile((test::tempDir() / "geen" / "map.jpg").string()));
}

// Follows three calls without a name in one folder: a first file, a name already taken, and a
// folder open to others. Each step builds on the files left by the one before, so their order is
// fixed.
TEST(ScreenDumpToFile, WithoutANameWritesANewPrivateFileInTheUsersOwnFolder) {
    Painted w;
    const fs::path cache = test::tempDir() / "cache";
    // The environment belongs to the whole process, so the old values are kept. They are copied
    // into strings, because the pointers from getenv may no longer hold after setenv.
    const std::string oldCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    const std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // The general temporary folder is pointed into the test folder as well, so a picture written
    // there instead of in the cache would be noticed below.
    setenv("TMPDIR", test::tempDir().c_str(), 1);
    const fs::path folder = cache / "zorv";

    EXPECT_TRUE(w.ScreenDumpToFile());
    std::string format;
    EXPECT_EQ(read(folder / "Window.jpg", &format).size(), w.size());
    EXPECT_EQ(format, "jpeg");
    struct stat st {};
    ASSERT_EQ(::stat((folder / "Window.jpg").c_str(), &st), 0);
    // The mask leaves just the permission bits: 0600 for the file and 0700 for its folder give
    // access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(test::tempDir() / "Window.jpg"));

    // An existing name, or a link planted there, is left alone: a new name is taken.
    const fs::path victim = test::tempDir() / "eigen.txt";
    test::writeFile(victim, "van mij");
    // Frees the name Window.jpg, so that the link can take its place and point at a file outside
    // the folder.
    fs::rename(folder / "Window.jpg", folder / "oud.jpg");
    fs::create_symlink(victim, folder / "Window.jpg");
    EXPECT_TRUE(w.ScreenDumpToFile());
    // Writing through the link would have replaced this text by a picture. The new file gets the
    // next number, Window_2.jpg.
    EXPECT_EQ(test::readFile(victim), "van mij");
    read(folder / "Window_2.jpg", &format);
    EXPECT_EQ(format, "jpeg");

    // A cache folder that others can write in is refused.
    fs::permissions(folder, fs::perms::all);
    // The refusal comes before any writing: Window_3.jpg, the next free name, does not appear.
    EXPECT_FALSE(w.ScreenDumpToFile());
    EXPECT_FALSE(fs::exists(folder / "Window_3.jpg"));

    setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
    setenv("TMPDIR", oldTmp.c_str(), 1);
    EXPECT_FALSE(w.ScreenDumpToFile((test::tempDir() / "geen" / "map.jpg").string()));
}

}  // namespace
}  // namespace zorv
