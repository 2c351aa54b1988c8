// The one-job zip and unzip: real jobs in temporary folders, checked with the
// zip and unzip commands; failures, hostile entry names, the status line and
// both languages.

#include "lib/zipwindows/frm_kiv_zip_unzip.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "lib/general/message.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/template_library.h"
#include "platform/os/locale_info.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/cwd_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::tempDir;
using test::writeFile;

// Gives back the raw status of std::system, not an exit code. Callers compare it with 0, which
// means that the shell ran and the command succeeded.
int sh(const std::string& command) {
    return std::system(command.c_str());
}

// The single quotes keep spaces and shell signs literal, so the path itself must not contain a
// single quote.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// newlocale gives null when the locale is not installed. The handle is freed at once, because just
// its being null or not counts for the answer.
bool haveDutch() {
    const locale_t nl = newlocale(LC_ALL_MASK, "nl_NL.UTF-8", nullptr);
    if (nl) freelocale(nl);
    return nl != nullptr;
}

// Gives a test its own temporary folder as working folder and three source files: long repeated
// text, text with CRLF line ends and binary bytes. Names without a folder therefore resolve inside
// dir_.
class OneJob : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tempDir();
        cwd_.emplace(dir_);
        // C.UTF-8 selects the English status texts that these tests compare with, whatever the
        // locale of the machine.
        setLocaleOverride("C.UTF-8");
        setKivZipUnzipStartDelay(std::chrono::milliseconds(0));
        writeFile(dir_ / "src/a.txt", std::string(5000, 'a'));
        writeFile(dir_ / "src/b.csv", "1;2\r\n3;4\r\n");
        // The length is given because the content starts with a zero byte. Built from the bare
        // literal, the string would be empty.
        writeFile(dir_ / "src/c.dat", std::string("\0\1\2\3", 4));
    }
    void TearDown() override {
        cwd_.reset();
        // Takes the override away again, so that it does not reach tests outside this fixture.
        setLocaleOverride(std::nullopt);
    }
    // Failures of the engine are shown in boxes; these tests look at them afterwards.
    void collectBoxes() {
        // Reports go into unexpected_ while the job runs on, so a test can compare the vector once
        // the job has returned.
        test::ui().setFailureHandler(
            [this](const std::string& what) { unexpected_.push_back(what); });
    }
    fs::path dir_;
    std::optional<test::CwdGuard> cwd_;
    std::vector<std::string> unexpected_;
};

TEST(OneJobTemplate, EveryRow) {
    const DialogTemplate* t = TemplateLibrary::find("FRMKIVZIPUNZIP");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "Zip/Unzip utility");
    EXPECT_EQ(t->cx, 355);
    EXPECT_EQ(t->cy, 24);
    EXPECT_EQ(t->font, (FontSpec{"MS Shell Dlg", 8, false}));
    ASSERT_EQ(t->controls.size(), 2u);
    ASSERT_TRUE(t->control(100));
    EXPECT_EQ(t->control(100)->kind, ControlKind::FixedText);
    EXPECT_EQ(t->control(100)->text, "PostInit()");
    ASSERT_TRUE(t->control(101));
    EXPECT_EQ(t->control(101)->kind, ControlKind::ProgressBar);
    // Right and bottom edges are checked in dialog units: x + cx may equal the width of 355 but
    // not pass it.
    for (const auto& c : t->controls) {
        SCOPED_TRACE(c.id);
        EXPECT_LE(c.x + c.cx, t->cx);
        EXPECT_LE(c.y + c.cy, t->cy);
    }
}

TEST_F(OneJob, ZipsNamesAndEveryFile) {
    struct Case {
        const char* archive;
        std::vector<std::string> files;
        std::vector<std::string> entries;
    };
    const std::vector<Case> cases = {
        {"two.zip", {"a.txt", "b.csv"}, {"a.txt", "b.csv"}},
        {"all.zip", {"*.*"}, {"a.txt", "b.csv", "c.dat"}},
    };
    // The files are asked for by bare name, so the working folder must be src. This guard ends
    // with the test body, before TearDown releases the one of the fixture, so the folders are
    // restored in reverse order.
    test::CwdGuard inSource(dir_ / "src");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const fs::path archive = dir_ / c.archive;
        EXPECT_TRUE(KivZipUnzip(archive.string(), c.files));
        // Tests the stored checksums first. Unpacking an archive that fails here would tell
        // nothing, hence the ASSERT.
        ASSERT_EQ(sh("unzip -tqq " + quoted(archive)), 0);
        for (const auto& name : c.entries) {
            SCOPED_TRACE(name);
            const fs::path out = dir_ / "check" / c.archive;
            fs::create_directories(out);
            // With -o unzip overwrites without asking, so it cannot stop to wait for an answer.
            ASSERT_EQ(sh("unzip -qq -o " + quoted(archive) + " " + name + " -d " + quoted(out)), 0);
            EXPECT_EQ(readFile(out / name), readFile(dir_ / "src" / name));
        }
        // No entry beyond those asked for.
        EXPECT_EQ(sh("unzip -Z1 " + quoted(archive) + " | wc -l | grep -qx " +
                     std::to_string(c.entries.size())),
                  0);
    }
}

// The archive comes from the zip command, so reading is checked without relying on the archives
// this program writes.
TEST_F(OneJob, UnzipsAnArchiveOfTheZipCommandIntoAFolderAndIntoTheWorkingFolder) {
    ASSERT_EQ(sh("cd " + quoted(dir_ / "src") + " && zip -q ../made.zip a.txt b.csv c.dat"), 0);
    struct Case {
        const char* target;  // as given
        fs::path into;       // where the files must land
    };
    for (const Case& c : {Case{"", dir_ / "out"}, Case{".", dir_ / "here"}}) {
        SCOPED_TRACE(c.into);
        fs::create_directories(c.into);
        writeFile(c.into / "a.txt", "old");  // always overwritten
        // In the first case the working folder differs from the target. Files landing in the wrong
        // one of the two would leave the old a.txt in place and fail the comparison.
        test::CwdGuard working(c.into == dir_ / "here" ? c.into : dir_);
        const std::string target = *c.target ? std::string(c.target) : c.into.string();
        EXPECT_TRUE(KivZipUnzip((dir_ / "made.zip").string(), {"*.*"}, target));
        for (const char* name : {"a.txt", "b.csv", "c.dat"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(readFile(c.into / name), readFile(dir_ / "src" / name));
        }
    }
}

TEST_F(OneJob, PreparationFailuresLeaveTheDialogOpenWithTheReason) {
    QWidget owner;
    owner.resize(640, 480);
    owner.show();
    auto ownerWindow = std::make_shared<WidgetWindow>(&owner);
    struct Case {
        std::string file;
        std::vector<std::string> files;
        std::string target;
        std::string status;
    };
    fs::create_directories(dir_ / "out");
    // This file just has to exist: its case must fail on the missing target folder, whatever the
    // content is.
    writeFile(dir_ / "real.zip", "not read");
    const std::vector<Case> cases = {
        {"X:\\ARC\\new.zip", {"a.txt"}, "", "Drive X is not ready"},
        {(dir_ / "none.zip").string(),
         {"*.*"},
         (dir_ / "out").string(),
         "File " + (dir_ / "none.zip").string() + " does not exist"},
        {"Q:\\none.zip", {"*.*"}, (dir_ / "out").string(), "File Q:\\none.zip does not exist"},
        // A target that is no folder: nothing is written to the working folder instead.
        {(dir_ / "real.zip").string(),
         {"*.*"},
         (dir_ / "missing").string(),
         "Folder " + (dir_ / "missing").string() + " does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        bool seen = false;
        // Runs while KivZipUnzip is still waiting on its open dialog, so the callback has to close
        // it or the call would not return. The flag seen proves that a dialog came up, since
        // otherwise these checks would be passed over silently.
        test::whenModal([&](GuiWindow& w) {
            auto& d = dynamic_cast<frmKivZipUnzip&>(w);
            QApplication::processEvents();
            seen = true;
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.statusLine()->TextValue(), c.status);
            // The dialog sits 20 pixels from the left and bottom edges of its owner. In an owner
            // 480 high, a dialog 100 high would start at y = 480 - 100 - 20 = 360.
            EXPECT_EQ(d.Origin(), QPoint(20, owner.height() - d.height() - 20));
            d.close();
        });
        EXPECT_FALSE(KivZipUnzip(c.file, c.files, c.target, {}, ownerWindow));
        EXPECT_TRUE(seen);
    }
    // Here a colon and backslashes are ordinary characters in a file name, so an archive created
    // by mistake would be one oddly named file in the working folder.
    EXPECT_FALSE(fs::exists(dir_ / "X:\\ARC\\new.zip"));
}

TEST_F(OneJob, AZipOfNothingFails) {
    TestVersie(true);
    collectBoxes();
    test::CwdGuard inSource(dir_ / "src");
    // Two ways of having nothing to zip: an empty list, and a list whose one name matches no file.
    // They leave different traces, checked below.
    EXPECT_FALSE(KivZipUnzip((dir_ / "empty.zip").string(), {}));
    EXPECT_FALSE(KivZipUnzip((dir_ / "none.zip").string(), {"nothing-here.txt"}));
    const auto traces = test::ui().traces();
    std::vector<std::string> texts;
    for (const auto& t : traces) texts.push_back(t.text);
    auto holds = [&](const std::string& part) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(holds("Er zijn geen bestanden opgegeven om te zippen ??"));
    EXPECT_TRUE(holds("MISLUKT\r\nZippen naar " + (dir_ / "none.zip").string() + "\r\nobv"));
    EXPECT_TRUE(holds("nothing-here.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "empty.zip"));
}

// An archive written by python's zipfile with the given entries:
// name, content, symlink flag.
void writeHostile(const fs::path& archive, const fs::path& absoluteTarget) {
    // The order of the last two entries matters. An unzipper that created link, pointing to "..",
    // would then write link/through.txt through it into the parent of the target. The upper 16
    // bits of external_attr hold the Unix mode, where 0o120000 marks a symbolic link, and
    // create_system 3 says that the mode is a Unix one.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('good.txt', 'good')\n"
        "z.writestr('../escaped.txt', 'escaped')\n"
        "z.writestr(sys.argv[2], 'absolute')\n"
        "i = zipfile.ZipInfo('link')\n"
        "i.create_system = 3\n"
        "i.external_attr = 0o120777 << 16\n"
        "z.writestr(i, '..')\n"
        "z.writestr('link/through.txt', 'through')\n"
        "z.close()\n";
    writeFile(archive.string() + ".py", script);
    ASSERT_EQ(sh("python3 " + quoted(fs::path(archive.string() + ".py")) + " " + quoted(archive) +
                 " " + quoted(absoluteTarget)),
              0);
}

TEST_F(OneJob, DamagedAndHostileArchivesFailAndWriteNothingOutside) {
    collectBoxes();
    ASSERT_EQ(sh("cd " + quoted(dir_ / "src") + " && zip -q ../made.zip a.txt b.csv"), 0);
    const std::string made = readFile(dir_ / "made.zip");
    std::string flipped = made;
    // XOR with a value other than zero changes each byte it touches, from 60 up to 199, and keeps
    // the length. The expected outcome is a central header whose signature no longer matches.
    for (size_t i = 60; i < 200 && i < flipped.size(); ++i) flipped[i] = char(flipped[i] ^ 0x5A);
    writeFile(dir_ / "flipped.zip", flipped);
    // A zip archive keeps its directory at the end, so the first half alone has lost it.
    writeFile(dir_ / "cut.zip", made.substr(0, made.size() / 2));
    writeFile(dir_ / "noise.zip", std::string(300, '\x50'));
    const fs::path absolute = dir_ / "absolute.txt";
    writeHostile(dir_ / "hostile.zip", absolute);

    // A damaged archive: one box, with the reason the archive cannot be read.
    struct Case {
        const char* name;
        std::vector<std::string> boxes;
    };
    const std::string invalid = "This archive is not a valid Zip archive";
    const std::vector<Case> cases = {
        {"flipped.zip", {"A central header signature is wrong"}},
        {"cut.zip", {invalid}},
        {"noise.zip", {invalid}},
        {"hostile.zip", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir_ / "out" / c.name;
        fs::create_directories(out);
        test::ui().clear();
        // Answers are queued before the job because the boxes appear during the call. The hostile
        // archive must fail without any box.
        for (size_t i = 0; i < c.boxes.size(); ++i) test::ui().answerBox(1);
        EXPECT_FALSE(KivZipUnzip((dir_ / c.name).string(), {"*.*"}, out.string()));
        std::vector<std::string> shown;
        for (const UiCall& box : test::ui().boxes()) {
            EXPECT_EQ(box.caption, "KivZipFile");
            shown.push_back(box.text);
        }
        // Comparing whole vectors checks the number and order of the boxes as well as their texts.
        EXPECT_EQ(shown, c.boxes);
        EXPECT_TRUE(unexpected_.empty());
    }
    // Seen from out/hostile.zip, both "../escaped.txt" and a write through the link would land in
    // out, so that is where to look.
    EXPECT_FALSE(fs::exists(dir_ / "out" / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::is_symlink(dir_ / "out" / "hostile.zip" / "link"));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "through.txt"));
    // The good entry of the hostile archive was written, and still the job failed.
    EXPECT_EQ(readFile(dir_ / "out" / "hostile.zip" / "good.txt"), "good");
}

TEST(OneJobDialog, StatusLineAndBarFollowTheJob) {
    frmKivZipUnzip d;
    // Besides the event itself, this sends a TOTALSIZE after it, which must be answered with false
    // and must not disturb the counter or the bar checked below.
    auto progress = [&](const char* event, const std::string& name, uint32_t value) {
        EXPECT_TRUE(d.OnKivZipProgress(Symbol(event), name, value).isLogic());
        EXPECT_FALSE(d.OnKivZipProgress(Symbol("TOTALSIZE"), {}, 1).asLogic());
    };
    progress("TOTALFILES", {}, 12);
    progress("NEW", "sub/a.txt", 200);
    EXPECT_EQ(d.statusLine()->TextValue(), "1/12   sub/a.txt");
    EXPECT_EQ(d.bar()->Position(), 1);
    progress("UPDATE", {}, 50);
    EXPECT_EQ(d.bar()->Position(), 25);
    progress("UPDATE", {}, 100);
    // UPDATE values add up: 50 of 200 bytes gives 25, and another 100 makes 150 of 200, which is
    // 75.
    EXPECT_EQ(d.bar()->Position(), 75);
    progress("END", {}, 0);
    EXPECT_EQ(d.statusLine()->TextValue(), "");
    EXPECT_EQ(d.bar()->Position(), 1);
    // A file of size 0 has no percentage to work out, so the bar stays at its minimum of 1.
    progress("NEW", "b.csv", 0);
    EXPECT_EQ(d.statusLine()->TextValue(), "2/12   b.csv");
    progress("UPDATE", {}, 0);
    EXPECT_EQ(d.bar()->Position(), 1);
    EXPECT_EQ(d.bar()->minimum(), 1);
    EXPECT_EQ(d.bar()->maximum(), 100);
}

TEST(OneJobDialog, TextsInBothLanguages) {
    if (!haveDutch()) GTEST_SKIP() << "SKIPPED: locale nl_NL.UTF-8 is not generated";
    const auto missing = (test::tempDir() / "none.zip").string();
    struct Case {
        const char* locale;
        const char* preparing;
        const char* zipCaption;
        const char* notReady;
        const char* unzipCaption;
        const char* noFile;
    };
    for (const Case c :
         {Case{"nl_NL.UTF-8", "Klaarmaken voor ZIP aktie ...", "Zippen naar bestand ",
               "Drive X is niet gereed", "Unzippen van bestand ", "Bestand "},
          Case{"C.UTF-8", "Preparing to ZIP ...", "Zipping to file ", "Drive X is not ready",
               "Unzipping of file ", "File "}}) {
        SCOPED_TRACE(c.locale);
        setLocaleOverride(c.locale);
        // Built after the override, because the constructor already puts the preparing text in the
        // status line. ZetInhoud then replaces it, and sets the caption even when it fails.
        frmKivZipUnzip zip;
        EXPECT_EQ(zip.statusLine()->TextValue(), c.preparing);
        EXPECT_FALSE(zip.ZetInhoud("X:\\a.zip", {"a"}, "", "mode"));
        EXPECT_EQ(zip.Caption(), std::string(c.zipCaption) + "X:\\a.zip");
        EXPECT_EQ(zip.statusLine()->TextValue(), c.notReady);
        EXPECT_EQ(zip.cMode, "mode");
        frmKivZipUnzip unzip;
        EXPECT_FALSE(unzip.ZetInhoud(missing, {"*.*"}, ".", {}));
        EXPECT_EQ(unzip.Caption(), c.unzipCaption + missing);
        EXPECT_EQ(unzip.statusLine()->TextValue(),
                  c.noFile + missing + (c.locale[0] == 'n' ? " bestaat niet" : " does not exist"));
    }
    // This test has no fixture to do it, so it removes the override itself.
    setLocaleOverride(std::nullopt);
}

}  // namespace
}  // namespace zorv
