// The update dialog: reading the updater's command line, and whole updates in
// a temporary PROG/UPDATE layout with archives signed at test time by a
// throwaway key, driven through the buttons and the countdown.

#include "lib/zipwindows/frm_zorv_bijwerken.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QtTest/QTest>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/program_folder.h"
#include "lib/zipwindows/frm_kiv_zip_unzip.h"
#include "lib/zipwindows/update_signature.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/push_button.h"
#include "platform/gui/template_library.h"
#include "platform/os/process.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/date.h"
#include "platform/settings/settings.h"
#include "tests/support/cwd_guard.h"
#include "tests/support/outside_ascii.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::tempDir;
using test::writeFile;

// Callers test for 0, meaning that the command ran and succeeded. Other values are wait statuses,
// not plain exit codes.
int sh(const std::string& command) {
    return std::system(command.c_str());
}

// Quotes a path for the shell. It holds for paths without a single quote, which is true of the
// names used here.
std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Replaces the whole settings file, so an empty body clears what an earlier case wrote. The reload
// is needed because Settings is one shared instance that would otherwise keep the earlier values.
void writeSettings(const std::string& body) {
    writeFile(fs::path(Settings::configDir()) / "zorv.ini", body);
    Settings::instance().reload();
}

// A throwaway signing key in a private GnuPG home (short path: the agent's socket lives there).
class SigningKey {
public:
    // mkdtemp fills in the X characters in place, so the name must be a writable array. A failed
    // key generation does not throw: it leaves ok_ false, and the fixture then skips its tests.
    explicit SigningKey(const std::string& who) {
        char name[] = "/tmp/zgpg-XXXXXX";
        home_ = mkdtemp(name);
        ok_ = gpg("--quick-gen-key '" + who + " <" + who +
                  "@example.invalid>' ed25519 sign never") == 0;
    }
    // gpg leaves an agent running with its socket in this home, so the agent is stopped before the
    // folder is removed.
    ~SigningKey() {
        sh("GNUPGHOME=" + q(home_) + " gpgconf --kill gpg-agent >/dev/null 2>&1");
        fs::remove_all(home_);
    }
    bool ok() const { return ok_; }
    // Writes the signature beside the file under the same name plus ".sig". With --yes an existing
    // one is replaced, which the cases that sign an archive a second time depend on.
    void sign(const fs::path& file) const {
        ASSERT_EQ(gpg("--yes --detach-sign -o " + q(file.string() + ".sig") + " " + q(file)), 0);
    }
    // The shell redirection does not create folders, so the parent is made first. No key is named,
    // so gpg exports the public part of what this home holds, which is the one generated key.
    void exportTo(const fs::path& keyring) const {
        fs::create_directories(keyring.parent_path());
        ASSERT_EQ(gpg("--export > " + q(keyring)), 0);
    }

private:
    // GNUPGHOME is set for this one command, which leaves the user's own keys alone. Batch mode
    // and the empty passphrase keep gpg from asking anything. The arguments go through the shell,
    // so exportTo can pass a redirection in them.
    int gpg(const std::string& args) const {
        return sh("GNUPGHOME=" + q(home_) +
                  " gpg --batch --quiet --pinentry-mode loopback --passphrase '' " + args +
                  " 2>/dev/null");
    }
    fs::path home_;
    bool ok_ = false;
};

// PROG/UPDATE (the updater's folder), PROG with an old file and the restart
// program, download/ with the two archives, DATA/ with the start marker.
struct Layout {
    explicit Layout(const fs::path& root) : root(root) {
        fs::create_directories(prog / "UPDATE");
        fs::create_directories(data);
        writeFile(prog / "common.txt", "old");
        // The script adds its working folder to started.log. One check of the log thus tells
        // whether the program was started, how often, and in which folder.
        writeFile(prog / "restart.sh", "#!/bin/sh\npwd >> " + q(root / "started.log") + "\n");
        fs::permissions(prog / "restart.sh", fs::perms::owner_all);
        writeFile(data / "START.ZORV", "");
        // The program folder is set to PROG/UPDATE, from which the dialog is expected to unpack
        // into PROG and to find download beside PROG.
        setProgramDirForTests((prog / "UPDATE").string());
    }
    // Separate from the constructor, so that tests can also use a layout without archives. The zip
    // command runs inside the payload folders to store bare names. common.txt exists in PROG too,
    // with other content, which shows whether an update overwrites.
    void makeArchives() {
        writeFile(root / "payload/update/new.txt", "new");
        writeFile(root / "payload/update/common.txt", "from update");
        writeFile(root / "payload/base/base.txt", "base");
        fs::create_directories(download);
        EXPECT_EQ(sh("cd " + q(root / "payload/update") + " && zip -q " + q(update) +
                     " new.txt common.txt"),
                  0);
        EXPECT_EQ(sh("cd " + q(root / "payload/base") + " && zip -q " + q(base) + " base.txt"), 0);
        // A fixed date lets the test predict the date that the update gives to the restart
        // program.
        EXPECT_EQ(sh("touch -d '2024-03-15 12:00' " + q(update)), 0);
    }
    std::string started() const { return readFile(root / "started.log"); }
    // Waits for the restart program, which runs on by itself (bounded; the test fails when it never
    // comes).
    std::string waitForStart() const {
        // 600 rounds of 50 ms bound the wait at about 30 seconds. It ends as soon as the log has
        // content.
        for (int i = 0; i < 600 && started().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return started();
    }
    // Must stay the first member. The folders below are built from it by their initialisers, which
    // run in the order of declaration, and update and base in turn need download.
    fs::path root;
    fs::path prog = root / "PROG";
    fs::path data = root / "DATA";
    fs::path download = root / "download";
    fs::path update = download / "ZORV_TOT.ZIP";
    fs::path base = download / "KERNSET.ZIP";
};

// The id must belong to a control of the dialog, as the result is used without a check. The tests
// read 100, the explanation, and 103, the line that shows the countdown.
std::string text(const frmZorvBijwerken& d, int id) {
    return d.control(id)->TextValue();
}

// Sends a real mouse click to the widget instead of calling the handler, so the button must be
// enabled and wired up for anything to happen.
void clickButton(frmZorvBijwerken& d, int id) {
    QTest::mouseClick(d.control(id)->widget(), Qt::LeftButton);
}

TEST(UpdateTemplate, EveryRow) {
    const DialogTemplate* t = TemplateLibrary::find("FRMZORVBIJWERKEN");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "ZORV update uitvoeren");
    EXPECT_EQ(t->cx, 296);
    EXPECT_EQ(t->cy, 91);
    EXPECT_EQ(t->font, (FontSpec{"MS Shell Dlg", 8, false}));
    struct Row {
        int id;
        ControlKind kind;
        const char* name;
        const char* text;
        bool bold;
    };
    const std::vector<Row> rows = {
        {100, ControlKind::FixedText, "ftToelichting", "PostInit()", true},
        {101, ControlKind::PushButton, "pbUitvoeren", "Uitvoeren", false},
        {102, ControlKind::PushButton, "pbAnnuleer", "Annuleer", false},
        {103, ControlKind::FixedText, "ftAktie", "", true}};
    ASSERT_EQ(t->controls.size(), rows.size());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        const ControlTemplate* c = t->control(r.id);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->kind, r.kind);
        EXPECT_EQ(c->name, r.name);
        EXPECT_EQ(c->text, r.text);
        EXPECT_LE(c->x + c->cx, t->cx);
        EXPECT_LE(c->y + c->cy, t->cy);
        // The bold rows carry a font of their own. The two buttons must have none.
        if (r.bold)
            EXPECT_EQ(c->font, (FontSpec{"MS Sans Serif", 10, true}));
        else
            EXPECT_FALSE(c->font);
    }
}

// The cases vary the command line, the folder of the program and the settings. Started from
// PROG/UPDATE, PROG/update or PROG itself, the dialog unpacks into PROG/; from PROG/UPDATE/sub it
// is PROG/UPDATE/. The text between the brackets of DataDir is taken over as given, with or
// without a final slash, and is "___" when the parameter is missing.
TEST(UpdateDialog, ReadsTheCommandLineAndFindsTheArchive) {
    const fs::path root = tempDir();
    // Two update archives with different spelling, in different folders, so the path the dialog
    // reports shows which one it chose. A configured ArchivePath wins over the folder beside PROG.
    writeFile(root / "PROG/download/ZORV_TOT.ZIP", "placed in the configured folder");
    writeFile(root / "download/zorv_tot.zip", "beside the program folder");
    writeFile(root / "download/kernset.zip", "base");
    fs::create_directories(root / "PROG/update");
    fs::create_directories(root / "PROG/UPDATE/sub");
    struct Case {
        std::string cmd;
        fs::path exeDir;
        std::string settings;
        std::string extractDir;
        std::string dataDir;
        std::string archive;
        bool testMode;
        bool nweVersie;
    };
    const std::string configured =
        "[Update]\nArchivePath=" + (root / "PROG/download/ZORV_TOT.ZIP").string() + "\n";
    const std::vector<Case> cases = {
        {"DataDir(/srv/DATA/)", root / "PROG/UPDATE", "", (root / "PROG/").string(), "/srv/DATA/",
         (root / "download/zorv_tot.zip").string(), false, false},
        {"", root / "PROG/update", "", (root / "PROG/").string(), "___",
         (root / "download/zorv_tot.zip").string(), false, false},
        {"x DataDir(/d) y", root / "PROG", "", (root / "PROG/").string(), "/d",
         (root / "download/zorv_tot.zip").string(), false, false},
        {"DataDir(/d/)", root / "PROG/UPDATE/sub", configured, (root / "PROG/UPDATE/").string(),
         "/d/", (root / "PROG/download/ZORV_TOT.ZIP").string(), false, false},
        {"NweVersie(TRUE)", root / "PROG/UPDATE", configured, (root / "PROG/").string(), "___",
         (root / "PROG/download/ZORV_TOT.ZIP").string(), false, true},
        {"TestVersie(TRUE) DataDir(/e/)", root / "PROG/UPDATE", "", (root / "PROG/").string(),
         "/e/", (root / "download/zorv_tot.zip").string(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd + " in " + c.exeDir.string());
        // Both modes are global and the command line switches them on. Without this reset, a TRUE
        // from one case would still hold in the next.
        TestVersie(false);
        NweVersie(false);
        // Settings and program folder must be in place before the dialog is built, because its
        // constructor already works out the paths checked below.
        writeSettings(c.settings);
        setProgramDirForTests(c.exeDir.string());
        frmZorvBijwerken d({}, c.cmd);
        EXPECT_EQ(d.cExtractDir(), c.extractDir);
        EXPECT_EQ(d.cDataDir(), c.dataDir);
        EXPECT_EQ(d.cFileNm_ZORV(), c.archive);
        EXPECT_EQ(TestVersie(), c.testMode);
        EXPECT_EQ(NweVersie(), c.nweVersie);
        EXPECT_EQ(AlgShellWindow().get(), d.handle().get());
        // Found archive: buttons ready, no countdown, the base archive beside it.
        EXPECT_FALSE(d.counting());
        EXPECT_TRUE(d.control(101)->widget()->isEnabled());
        // The base archive is sought beside the chosen archive. download holds kernset.zip, so
        // that spelling is found; PROG/download has no base archive, and the name stays
        // KERNSET.ZIP.
        EXPECT_EQ(fs::path(d.cFileNm_Basis()).filename(),
                  c.archive.find("zorv_tot") != std::string::npos ? "kernset.zip" : "KERNSET.ZIP");
        // The date in the text is that of the archive file itself.
        EXPECT_EQ(text(d, 100), "De Windows versie van ZORV kan worden gebracht op die van " +
                                    DToC(FileDate(c.archive)) +
                                    ".\r\n\r\nKlik op uitvoeren om deze update uit te voeren.");
    }
}

TEST(UpdateDialog, WithoutArchiveCountsDownAndStartsWhenTheDataFolderAsks) {
    struct Case {
        const char* settings;
        bool started;
    };
    for (const Case c : {Case{"[Update]\nRestartProgram=restart.sh\n", true}, Case{"", false}}) {
        SCOPED_TRACE(c.settings);
        // No archives are made in this layout, so the dialog finds nothing in download and goes
        // straight to the countdown.
        Layout l(tempDir() / (c.started ? "with" : "without"));
        writeSettings(c.settings);
        test::CwdGuard cwd(l.root);
        frmZorvBijwerken d({}, "DataDir(" + l.data.string() + "/)");
        EXPECT_EQ(text(d, 100), "Het update bestand " +
                                    (l.root / "download/ZORV_TOT.ZIP").string() +
                                    " is niet aanwezig.\r\n\r\nUpdate wordt niet uitgevoerd.");
        EXPECT_FALSE(d.control(101)->widget()->isEnabled());
        EXPECT_FALSE(d.control(102)->widget()->isEnabled());
        EXPECT_TRUE(d.counting());
        EXPECT_EQ(text(d, 103), "5");
        // Timer is called by hand, so the test does not wait for real seconds. The text starts at
        // 5, four calls bring it to 1, and the fifth reaches 0 and tries to start the program.
        for (const char* shown : {"4", "3", "2", "1"}) {
            d.Timer();
            EXPECT_EQ(text(d, 103), shown);
        }
        // Without a RestartProgram the last tick reports the failure in a box, so its answer has
        // to be ready before that tick.
        if (!c.started) test::ui().answerBox(IDOK);
        d.Timer();
        EXPECT_EQ(text(d, 103), "0");
        EXPECT_FALSE(d.counting());
        d.Timer();  // nothing more
        EXPECT_EQ(d.countdown(), 0);
        if (c.started) {
            // The parameter ends in a slash, but pwd prints the folder without one. A single line
            // in the log also shows that the extra tick after 0 started nothing more.
            EXPECT_EQ(l.waitForStart(), l.data.string() + "\n");
        } else {
            const auto boxes = test::ui().boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Opstarten van Windows versie ZORV is mislukt.");
            EXPECT_EQ(l.started(), "");
        }
        // The second case expects exactly one box, so earlier calls are dropped here.
        test::ui().clear();
    }
}

TEST(UpdateDialog, TestModePickerTakesOnlyAnExistingUpdateArchive) {
    const fs::path root = tempDir();
    fs::create_directories(root / "PROG");
    setProgramDirForTests((root / "PROG").string());
    writeFile(root / "elsewhere/ZORV_TOT.ZIP", "picked");
    writeFile(root / "elsewhere/other.zip", "wrong name");
    struct Case {
        std::string answer;
        std::string box;  // the warning, "" for none
        std::string archive;
    };
    const std::string searched = (root / "download/ZORV_TOT.ZIP").string();
    // Three answers to the file dialog: a good archive, an existing file with the wrong name, and
    // the right name where no file exists. The last two give a warning, keep the path that was
    // searched at first, and begin the countdown.
    const std::vector<Case> cases = {
        {(root / "elsewhere/ZORV_TOT.ZIP").string(), "",
         (root / "elsewhere/ZORV_TOT.ZIP").string()},
        {(root / "elsewhere/other.zip").string(),
         "U moet een het bestand ZORV_TOT.ZIP selekteren.\r\n\r\nUpdate wordt niet uitgevoerd.",
         searched},
        {(root / "gone/ZORV_TOT.ZIP").string(),
         "Het bestand " + (root / "gone/ZORV_TOT.ZIP").string() +
             " bestaat niet.\r\n\r\nUpdate wordt niet uitgevoerd.",
         searched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        test::ui().clear();
        // The file dialog and the warning come up inside the constructor, so both answers are
        // queued before the dialog is built.
        test::ui().answerFile(c.answer);
        if (!c.box.empty()) test::ui().answerBox(IDOK);
        frmZorvBijwerken d({}, "TestVersie(TRUE)");
        const auto dialogs = test::ui().callsOf(UiCall::Kind::FileDialog);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].caption, "ZORV_TOT.ZIP niet in " + (root / "download/").string());
        const auto boxes = test::ui().boxes();
        ASSERT_EQ(boxes.size(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty()) {
            EXPECT_EQ(boxes[0].text, c.box);
        }
        EXPECT_EQ(d.cFileNm_ZORV(), c.archive);
        EXPECT_EQ(d.counting(), !c.box.empty());
        if (!c.box.empty()) {
            // In test mode the text also shows the internal values, here the command line and the
            // folder for unpacking.
            EXPECT_NE(text(d, 100).find("cDosParam\t\tTestVersie(TRUE)\r\ncExtractDir\t\t" +
                                        (root / "PROG/").string()),
                      std::string::npos);
        }
    }
}

// Makes two fresh keys per test: one of the publisher the program should accept, and one of a
// stranger whose signatures it should refuse.
class WholeUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        setKivZipUnzipStartDelay(std::chrono::milliseconds(0));
        publisher_.emplace("Publisher");
        other_.emplace("Stranger");
        // Skipping in SetUp passes over the test body, but TearDown still runs and cleans up
        // whatever was made.
        if (!publisher_->ok() || !other_->ok())
            GTEST_SKIP() << "SKIPPED: gpg cannot make a key here";
    }
    void TearDown() override {
        // Destroying the keys stops their agents and removes their folders.
        publisher_.reset();
        other_.reset();
    }
    // Optional, because a key has no default constructor and is to be generated in SetUp.
    std::optional<SigningKey> publisher_, other_;
};

TEST_F(WholeUpdate, SignedArchivesAreUnpackedAndTheProgramStartsOnce) {
    Layout l(tempDir());
    l.makeArchives();
    // Signing comes after the archives are complete, since a signature covers their exact bytes.
    publisher_->sign(l.update);
    publisher_->sign(l.base);
    publisher_->exportTo(l.root / "keys/publisher.gpg");
    writeSettings("[Update]\nPublisherKeyring=" + (l.root / "keys/publisher.gpg").string() +
                  "\nRestartProgram=restart.sh\n");
    test::CwdGuard cwd(l.root);
    // Read now, because a successful update removes the archive and its date with it.
    const Date date = FileDate(l.update.string());
    frmZorvBijwerken d({}, "DataDir(" + l.data.string() + "/)");
    d.show();
    // The whole update runs within this click, so the results can be checked right after it.
    clickButton(d, 101);
    EXPECT_EQ(text(d, 100), "Windows versie van ZORV is gebracht op die van " + DToC(date) +
                                ".\r\n\r\nZORV wordt direkt weer opgestart ...");
    EXPECT_FALSE(d.updateFailed());
    EXPECT_EQ(readFile(l.prog / "new.txt"), "new");
    EXPECT_EQ(readFile(l.prog / "common.txt"), "from update");
    EXPECT_EQ(readFile(l.prog / "base.txt"), "base");
    EXPECT_FALSE(fs::exists(l.update));
    EXPECT_FALSE(fs::exists(l.base));
    struct stat st {};
    ASSERT_EQ(::stat((l.prog / "restart.sh").c_str(), &st), 0);
    // The restart program gets the date of the update archive without the time: 12:00 on 15 March
    // 2024 becomes 00:00 of that day.
    EXPECT_EQ(std::chrono::system_clock::from_time_t(st.st_mtime),
              test::localTime(2024, 3, 15, 0, 0, 0));
    EXPECT_FALSE(d.control(101)->widget()->isEnabled());
    EXPECT_EQ(text(d, 103), "5");
    // The click has not started the program yet. That happens in the countdown, whose fifth tick
    // goes from 1 to 0 and also closes the dialog.
    EXPECT_EQ(l.started(), "");
    for (int i = 0; i < 5; ++i) d.Timer();
    EXPECT_EQ(l.waitForStart(), l.data.string() + "\n");
    EXPECT_FALSE(d.isVisible());
}

// Runs the signature check with the settings folder, keyring and archive under names outside
// ASCII, where a wrong conversion of the path would make a file impossible to find.
TEST_F(WholeUpdate, AKeyringInASettingsFolderOutsideAsciiChecksSignedArchives) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const fs::path root = tempDir() / name;
        // Lasts for one round of the loop, so the next name sets its own settings folder.
        test::EnvGuard config("XDG_CONFIG_HOME", (root / "config").string());
        publisher_->exportTo(root / "config" / "zorv" / "publisher.gpg");
        const fs::path archive = root / "download" / "ZORV_TOT.ZIP";
        writeFile(archive, "archive bytes");
        publisher_->sign(archive);
        // The keyring is given without a folder, so it has to be found in the zorv folder below
        // XDG_CONFIG_HOME.
        UpdateSignatureCheck check("publisher.gpg");
        // The check hands out a copy of the archive. The lines below make sure that the copy has
        // the same bytes and that the original and its signature are still there.
        const auto copy = check.checkedCopy(pathFromUtf8(archive.string()));
        ASSERT_TRUE(copy) << check.error();
        EXPECT_EQ(readFile(pathToUtf8(*copy).bytes()), "archive bytes");
        EXPECT_EQ(readFile(archive), "archive bytes");
        EXPECT_TRUE(fs::exists(archive.string() + ".sig"));
    }
}

// Each case starts from a correct, signed layout and spoils one thing. In six cases the signature
// check refuses before anything is unpacked; in the seventh the signature is right and the
// unpacking itself fails.
TEST_F(WholeUpdate, RefusedOrFailedUpdatesKeepTheArchivesAndStartNothing) {
    struct Case {
        const char* name;
        std::function<void(Layout&)> prepare;  // after both archives were signed by the publisher
        const char* keyringLine;
        const char* archiveNamed;
        bool extractionFailed;
    };
    const auto refused = [](const std::string& name) {
        return "Het update bestand " + name +
               " is niet ondertekend of de handtekening klopt niet.\r\n\r\nUpdate wordt niet "
               "uitgevoerd.";
    };
    // The first archive that does not pass is the one named in the text. In "base unsigned" the
    // update archive is in order, yet nothing of it may be unpacked, so both must be checked
    // before unpacking starts.
    const std::vector<Case> cases = {
        {"unsigned", [](Layout& l) { fs::remove(l.update.string() + ".sig"); },
         "keys/publisher.gpg", "ZORV_TOT.ZIP", false},
        {"tampered", [](Layout& l) { std::ofstream(l.update, std::ios::app) << "x"; },
         "keys/publisher.gpg", "ZORV_TOT.ZIP", false},
        {"other key", [this](Layout& l) { other_->sign(l.update); }, "keys/publisher.gpg",
         "ZORV_TOT.ZIP", false},
        {"base unsigned", [](Layout& l) { fs::remove(l.base.string() + ".sig"); },
         "keys/publisher.gpg", "KERNSET.ZIP", false},
        {"no keyring", [](Layout&) {}, nullptr, "ZORV_TOT.ZIP", false},
        {"keyring of another", [](Layout&) {}, "keys/other.gpg", "ZORV_TOT.ZIP", false},
        {"damaged but signed",
         [this](Layout& l) {
             // The bytes are damaged first and signed afterwards, so the signature fits the
             // damaged content and the failure can only come from unpacking. Bytes from 40 up to
             // the middle are changed, and the length stays the same.
             std::string bytes = readFile(l.update);
             for (size_t i = 40; i < bytes.size() / 2; ++i) bytes[i] = char(bytes[i] ^ 0x33);
             writeFile(l.update, bytes);
             publisher_->sign(l.update);
         },
         "keys/publisher.gpg", "ZORV_TOT.ZIP", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> boxes;
        test::ui().setFailureHandler([&](const std::string& what) { boxes.push_back(what); });
        Layout l(tempDir() / c.name);
        l.makeArchives();
        publisher_->sign(l.update);
        publisher_->sign(l.base);
        publisher_->exportTo(l.root / "keys/publisher.gpg");
        other_->exportTo(l.root / "keys/other.gpg");
        // Runs after signing and exporting, because the cases change or replace what those steps
        // made.
        c.prepare(l);
        // Read after prepare, so the later comparison is with the spoiled archives: even those
        // must stay as they were.
        const std::string update = readFile(l.update), base = readFile(l.base);
        // A null keyringLine leaves the setting out altogether, which must lead to refusal just
        // like a wrong keyring.
        writeSettings(
            std::string("[Update]\nRestartProgram=restart.sh\n") +
            (c.keyringLine ? "PublisherKeyring=" + (l.root / c.keyringLine).string() + "\n" : ""));
        test::CwdGuard cwd(l.root);
        frmZorvBijwerken d({}, "DataDir(" + l.data.string() + "/)");
        d.show();
        clickButton(d, 101);
        const std::string named = (l.download / c.archiveNamed).string();
        EXPECT_EQ(text(d, 100), c.extractionFailed
                                    ? "Windows versie van ZORV kon niet worden bijgewerkt.\r\n\r\n"
                                      "Het update bestand " +
                                          named + " is bewaard."
                                    : refused(named));
        EXPECT_TRUE(d.updateFailed());
        EXPECT_EQ(readFile(l.update), update);
        EXPECT_EQ(readFile(l.base), base);
        EXPECT_FALSE(fs::exists(l.prog / "base.txt"));
        // After a failed extraction a part of the update may already be in PROG, so new.txt and
        // common.txt are checked for the refused cases alone. base.txt must be missing in both
        // kinds.
        if (!c.extractionFailed) {
            EXPECT_FALSE(fs::exists(l.prog / "new.txt"));
            EXPECT_EQ(readFile(l.prog / "common.txt"), "old");
        }
        // The countdown also runs after a failure and closes the dialog. The start marker and
        // RestartProgram are both present here, so it is the failed update that keeps the program
        // from starting.
        for (int i = 0; i < 5; ++i) d.Timer();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(l.started(), "");
        test::ui().clear();
    }
}

#ifdef ZORV_UPDATE_EXE
TEST(UpdaterProgram, WithoutArchiveItCountsDownStartsTheProgramAndEnds) {
    Layout l(tempDir());
    writeSettings("[Update]\nRestartProgram=restart.sh\n");
    const fs::path exe = l.prog / "UPDATE/ZORV_UPDATE";
    // The real program runs as a process of its own, which the program folder set for this test
    // process does not reach. It is therefore copied to the place in the layout where it would
    // normally stand.
    fs::copy_file(ZORV_UPDATE_EXE, exe);
    // The updater inherits the environment when it starts, so this has to be set before start is
    // called.
    setenv("ZORV_UPDATE_TEST_TICK_MS", "5", 1);
    Process updater;
    ASSERT_TRUE(updater.start({exe.string(), "DataDir(" + l.data.string() + "/)"}));
    // The limit of 60 seconds turns an updater that hangs into a failed test.
    ASSERT_EQ(updater.waitFor(std::chrono::seconds(60)), Process::WaitResult::Ended);
    EXPECT_EQ(updater.exitCode(), 0);
    // The restart program runs on by itself and may write its line after the updater has ended,
    // hence the wait.
    EXPECT_EQ(l.waitForStart(), l.data.string() + "\n");
}
#endif

}  // namespace
}  // namespace zorv
