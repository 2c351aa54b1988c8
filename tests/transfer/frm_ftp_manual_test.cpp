/*
 * Drives the FTP window against a test server whose root is a folder on disk, and checks rows,
 * captions, status line, message boxes and the files on both sides. The fixture fills that root
 * with fixed names, sizes and dates before each test, and the tests open the window through
 * FtpManual with one or more logins. Answers to dialogs and boxes are scripted before the call
 * that raises them, since that call needs the answer to go on. The transfer test swaps in its own
 * UI service and clock to look at the window in the middle of an upload.
 */
#include "lib/transfer/frm_ftp_manual.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <filesystem>

#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/transfer/frm_ftp_progress.h"
#include "lib/transfer/internet_connection.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/list_view.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "tests/platform/inet/ftp_test_server.h"

namespace zorv {
namespace {

using test::FtpServerOptions;
using test::FtpTestServer;
using test::readFile;
using test::tempDir;
using test::writeFile;

// The file clock may have another epoch and tick than the system clock, so the local time is first
// cast to the file clock's duration and then converted with from_sys.
void setTime(const std::filesystem::path& p, int year, int month, int day, int hour) {
    const auto t = test::localTime(year, month, day, hour, 0, 0);
    std::filesystem::last_write_time(
        p, std::filesystem::file_time_type::clock::from_sys(
               std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(t)));
}

class FtpManualWindow : public ::testing::Test {
protected:
    void SetUp() override {
        FtpTestServer::settings("AllowPlain=1\n");
        setInternetConnectedForTests([] { return true; });
        server_ = std::make_unique<FtpTestServer>();
        // A skip here leaves out the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with a window that was never opened.
        if (!server_->running())
            GTEST_SKIP() << "SKIPPED: no FTP test server: " << server_->problem();
        const auto& root = server_->root();
        writeFile(root / "b-klein.txt", std::string(100, 'b'));
        writeFile(root / "a-groot.bin", std::string(30000, 'a'));
        writeFile(root / "c-midden.dat", std::string(5000, 'c'));
        writeFile(root / "pub" / "data" / "diep.txt", "diep");
        std::filesystem::create_directories(root / "zmap");
        // Date and size put the files in the same order: b, c, a. Only the folders tell the two
        // sorts apart: by date zmap (2018) comes before pub (2019), by size pub comes first.
        setTime(root / "b-klein.txt", 2020, 1, 1, 10);
        setTime(root / "a-groot.bin", 2022, 6, 1, 10);
        setTime(root / "c-midden.dat", 2021, 3, 1, 10);
        // Set after pub/data exists, because creating an entry in pub changes the modification
        // time of pub itself.
        setTime(root / "pub", 2019, 1, 1, 10);
        setTime(root / "zmap", 2018, 1, 1, 10);
    }
    void TearDown() override {
        if (window_) {
            window_->pbEinde();
            // No event loop runs between tests, so pending deferred deletions are carried out
            // here, while the server still exists.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The connection hook and the test version flag outlive the fixture, so both are put back
        // for the next test.
        setInternetConnectedForTests({});
        TestVersie(false);
    }
    // An empty user stands for the server's own user; host and password come from the running
    // server, so this needs server_ to be set.
    FtpLogin login(std::string description, std::string dir = {}, std::string user = {}) const {
        return {std::move(description), server_->host(), user.empty() ? server_->user() : user,
                server_->password(), std::move(dir)};
    }
    // Takes the names from the window's rows, not from the list's texts, where a folder reads "
    // Sub-directory: zmap" instead of "zmap".
    std::vector<std::string> shownNames() const {
        std::vector<std::string> out;
        for (const auto& r : window_->rows()) out.push_back(r.name);
        return out;
    }
    bool shows(const std::string& name) const {
        const auto names = shownNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Rows count from 0 and list items from 1, so rows[0] is item 1. A name that is not in the
    // rows leaves the selection as it was.
    void select(const std::string& name) {
        const auto& rows = window_->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name)
                window_->control<ListView>(100)->SelectItem(static_cast<int>(i) + 1);
    }
    // Items count from 1 here and from 0 in Qt, so sortBy(3) sets index 2. The dispatch then
    // passes the selection on to the window.
    void sortBy(int item) {
        auto* box = window_->control<ComboBox>(105);
        box->setCurrentIndex(item - 1);
        window_->dispatchSelect(*box);
    }

    std::unique_ptr<FtpTestServer> server_;
    // Becomes null when the window is destroyed, so TearDown and the upload probe can test whether
    // it still exists.
    QPointer<frmFtpManual> window_;
};

TEST_F(FtpManualWindow, OneLoginConnectsAtOnce) {
    window_ = FtpManual({login("Testserver")});
    // Logins count from 1 in the order they were given; 0 means that there is no connection.
    ASSERT_EQ(window_->activeLogin(), 1);
    EXPECT_TRUE(test::ui().boxes().empty());
    EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::Choice).empty());
    EXPECT_EQ(window_->Caption(), "FTP: Testserver");
    EXPECT_EQ(window_->control(101)->TextValue(), "Sluiten");
    // The three files in the root add up to 100 + 30000 + 5000 = 35100 bytes, which is 34 whole KB
    // of 1024 bytes. Folders and the file below pub do not count.
    EXPECT_EQ(window_->statusLine(), "34 KB  Verbonden met " + server_->host());
    EXPECT_EQ(window_->FtpLoginParameter(2), server_->host());
    // isVisibleTo asks whether the button would show if the window did, so the check does not
    // depend on the window being on screen.
    EXPECT_FALSE(window_->control(106)->widget()->isVisibleTo(window_));
    // Sort by date: files, then folders, each oldest first.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"b-klein.txt", "c-midden.dat", "a-groot.bin",
                                                      "zmap", "pub"}));
    const ListViewItem first = window_->control<ListView>(100)->GetItem(1);
    ASSERT_EQ(first.texts.size(), 4u);
    EXPECT_EQ(first.texts[0], "b-klein.txt");
    EXPECT_EQ(first.texts[2], "10:00:00");
    EXPECT_EQ(first.texts[3], "100 B");
    EXPECT_EQ(window_->control<ListView>(100)->GetItem(4).texts[0], "    Sub-directory: zmap");
    // Columns count from 1 here while texts counts from 0: column 4 is the size found in texts[3].
    EXPECT_TRUE(window_->control<ListView>(100)->IsRightAligned(4));
    EXPECT_FALSE(window_->control<ListView>(100)->IsRightAligned(1));
    // Verbind closes the connection.
    window_->pbConnect();
    EXPECT_EQ(window_->activeLogin(), 0);
    EXPECT_EQ(window_->Caption(), "Upload van bestanden met FTP");
    EXPECT_EQ(window_->statusLine(), "Niet verbonden");
    EXPECT_EQ(window_->control(101)->TextValue(), "Verbinden");
    EXPECT_EQ(window_->control<ListView>(100)->ItemCount(), 0);
}

TEST_F(FtpManualWindow, SortKeys) {
    window_ = FtpManual({login("Testserver", "/pub")});
    ASSERT_EQ(window_->activeLogin(), 1);
    // Made after the window has read /pub, so the names expected below appear only because
    // choosing a sort key reads the folder again.
    std::filesystem::create_directories(server_->root() / "pub" / "alfa");
    writeFile(server_->root() / "pub" / "z.txt", "12");
    struct Case {
        int item;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {2, {"z.txt", "..", "alfa", "data"}},  // Naam
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        sortBy(c.item);
        EXPECT_EQ(shownNames(), c.order);
    }
    // Changes the folder on the connection only; the sortBy that follows brings the new folder
    // into the list.
    window_->ftp().SetCurDir("/");
    sortBy(3);
    // By size: 100, 5000 and 30000 bytes. The folders follow in name order, unlike the sort by
    // date, which puts zmap before pub.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"b-klein.txt", "c-midden.dat", "a-groot.bin",
                                                      "pub", "zmap"}));
    sortBy(2);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"a-groot.bin", "b-klein.txt", "c-midden.dat",
                                                      "pub", "zmap"}));
}

TEST_F(FtpManualWindow, ChoiceOfThreeLoginsAndACancelledChoice) {
    const FtpLogins three = {login("Een"), login("Twee", "/pub"), login("Drie")};
    window_ = FtpManual(three);
    // Opening with several logins connects to the first one without asking. The choice appears
    // only when the user connects again after closing that connection.
    EXPECT_EQ(window_->activeLogin(), 1);
    window_->pbConnect();
    EXPECT_EQ(window_->activeLogin(), 0);
    EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::Choice).empty());
    // Answer 0 is a cancelled choice: the window stays unconnected and shows no box.
    test::ui().answerChoice(0);
    window_->pbConnect();
    EXPECT_EQ(window_->activeLogin(), 0);
    ASSERT_EQ(test::ui().callsOf(UiCall::Kind::Choice).size(), 1u);
    EXPECT_TRUE(test::ui().boxes().empty());
    test::ui().answerChoice(2);
    // There are only three logins, so number 5 matches none and the window asks; answer 2 then
    // picks "Twee", which starts in /pub.
    window_->FtpConnect(5);
    const auto choices = test::ui().callsOf(UiCall::Kind::Choice);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1].caption, "Kies verbinding");
    EXPECT_EQ(choices[1].choices, (std::vector<std::string>{"Een", "Twee", "Drie"}));
    EXPECT_EQ(window_->activeLogin(), 2);
    EXPECT_EQ(window_->ftp().GetCurDir(), "/pub");
    // /pub holds only the folder data, hence 0 B. The directory is named because it is not the
    // root.
    EXPECT_EQ(window_->statusLine(), "0 B  Verbonden met " + server_->host() + " Directory /pub");
    // A second connect while connected only says so.
    test::ui().answerBox(IDOK);
    window_->FtpConnect(1);
    EXPECT_EQ(
        test::ui().boxes().back().text,
        "Er is reeds een verbinding aktief.\r\nVerbreek deze om een nieuwe connectie te maken.");
}

TEST_F(FtpManualWindow, FolderNavigationBothWays) {
    window_ = FtpManual({login("Nav", "/pub/data")});
    ASSERT_EQ(window_->ftp().GetCurDir(), "/pub/data");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"diep.txt", ".."}));
    select("diep.txt");
    // A double click on a file must leave the current folder alone.
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    EXPECT_EQ(window_->ftp().GetCurDir(), "/pub/data");
    select("..");
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    EXPECT_EQ(window_->ftp().GetCurDir(), "/pub");
    select("data");
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    EXPECT_EQ(window_->ftp().GetCurDir(), "/pub/data");
    select("..");
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    // Each step fills the list anew, so ".." has to be selected again before the next double
    // click.
    select("..");
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    EXPECT_EQ(window_->ftp().GetCurDir(), "/");
    EXPECT_FALSE(shows(".."));
    EXPECT_EQ(window_->statusLine().find(" Directory "), std::string::npos);
    // A folder that went away: the warning names it.
    std::filesystem::remove_all(server_->root() / "zmap");
    // The row is still in the list because nothing has read the folder since zmap was removed on
    // disk; only opening it shows that it is gone.
    select("zmap");
    test::ui().answerBox(IDOK);
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    // rfind with position 0 tests the start of the text only, so whatever follows the first
    // sentence is left open.
    EXPECT_EQ(
        test::ui().boxes().back().text.rfind("De directory zmap is voor U niet te openen.", 0), 0u);
    EXPECT_EQ(window_->ftp().GetCurDir(), "/");
}

TEST_F(FtpManualWindow, UpdateAccountSeesOnlyFiles) {
    window_ = FtpManual({login("Update", "/pub", "zorvupd")});
    ASSERT_EQ(window_->activeLogin(), 1);
    // This account gets to see no folders, so data is missing from /pub. The ".." row stays, as it
    // is the way back up.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{".."}));
    window_->ftp().SetCurDir("/");
    // SetCurDir does not touch the list, so it is filled again by hand. The root has no "..",
    // which leaves just the three files.
    window_->ZetInhoud();
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"b-klein.txt", "c-midden.dat", "a-groot.bin"}));
}

TEST_F(FtpManualWindow, UploadDownloadAndDelete) {
    window_ = FtpManual({login("Test")});
    ASSERT_EQ(window_->activeLogin(), 1);
    const auto local = writeFile(tempDir() / "lokaal.bin", std::string(12500, 'L'));
    test::ui().answerFile(local.string());
    window_->pbUpload();
    EXPECT_EQ(readFile(server_->root() / "lokaal.bin"), std::string(12500, 'L'));
    const auto dialogs = test::ui().callsOf(UiCall::Kind::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "Selecteer bestand dat U wilt uploaden");
    EXPECT_EQ(window_->progressWindow()->Caption(), "Upload");
    // The progress window is hidden after a transfer but not destroyed, so its caption can still
    // be read.
    EXPECT_FALSE(window_->progressWindow()->isVisible());
    EXPECT_TRUE(shows("lokaal.bin"));

    select("a-groot.bin");
    const auto target = tempDir() / "opgeslagen.bin";
    test::ui().answerFile(target.string());
    // A download needs two answers, the local name and the box that reports where the file was
    // saved; an upload that succeeds needs only the file name.
    test::ui().answerBox(IDOK);
    window_->pbDownload();
    EXPECT_EQ(readFile(target), std::string(30000, 'a'));
    EXPECT_EQ(test::ui().callsOf(UiCall::Kind::FileDialog).back().caption, "Bestand opslaan als");
    EXPECT_EQ(test::ui().boxes().back().text,
              "Bestand opgeslagen onder de naam " + target.string());
    EXPECT_EQ(test::ui().boxes().back().caption, "Zorv melding");
    EXPECT_EQ(window_->progressWindow()->Caption(), "Bestand downloaden");
    EXPECT_EQ(window_->progressWindow()->Toelichting(),
              "Download van bestand naar " + target.string());
    EXPECT_EQ(window_->statusLine(), "Download a-groot.bin");

    // Download, then upload: the caption reads "Upload" again.
    test::ui().answerFile(local.string());
    window_->pbUpload();
    EXPECT_EQ(window_->progressWindow()->Caption(), "Upload");

    // A cancelled dialog does nothing.
    test::ui().answerFile(std::nullopt);
    // Nothing is scripted beyond the cancelled dialog, so a message box here would fail the test
    // through the recording UI.
    window_->pbUpload();

    // Delete: NEEJA, no keeps the file, yes removes it.
    select("b-klein.txt");
    test::ui().answerBox(IDNO);
    window_->pbVerwijder();
    const auto question = test::ui().boxes().back();
    EXPECT_EQ(question.caption, "Verwijderen b-klein.txt");
    EXPECT_EQ(question.text, "Wilt U het bestand b-klein.txt van de server verwijderen ?");
    // The mask keeps only the default button bits of the style: the second button, No, must be the
    // default, so that a bare Enter deletes nothing.
    EXPECT_EQ(question.style & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_TRUE(std::filesystem::exists(server_->root() / "b-klein.txt"));
    select("b-klein.txt");
    test::ui().answerBox(IDYES);
    window_->pbVerwijder();
    EXPECT_FALSE(std::filesystem::exists(server_->root() / "b-klein.txt"));
    EXPECT_FALSE(shows("b-klein.txt"));

    // No selection and folders.
    window_->control<ListView>(100)->SelectItem(0);
    for (auto action : {&frmFtpManual::pbVerwijder, &frmFtpManual::pbDownload}) {
        test::ui().answerBox(IDOK);
        (window_->*action)();
    }
    select("pub");
    for (auto action : {&frmFtpManual::pbVerwijder, &frmFtpManual::pbDownload}) {
        test::ui().answerBox(IDOK);
        (window_->*action)();
    }
    // The two loops raised four boxes, delete before download each time: first without a
    // selection, then with a folder. They are therefore read back from the end.
    const auto boxes = test::ui().boxes();
    ASSERT_GE(boxes.size(), 4u);
    EXPECT_EQ(boxes[boxes.size() - 4].text,
              "U moet eerst een bestand selekteren voordat U iets kunt verwijderen.");
    EXPECT_EQ(boxes[boxes.size() - 3].text,
              "U moet eerst een bestand selekteren voordat U iets kunt downloaden.");
    EXPECT_EQ(boxes[boxes.size() - 2].text, "Een directory kunt U niet verwijderen.");
    EXPECT_EQ(boxes[boxes.size() - 1].text, "Een directory kunt U niet downloaden.");
}

// The list shows every name as the server spells it, a download offers that
// name as the local one and fetches that file, not another.
TEST_F(FtpManualWindow, NamesOutsideWindows1252ListAndDownloadAsThemselves) {
    const std::string nihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";  // 日本語.txt
    const std::string kot = "\xD0\xBA\xD0\xBE\xD1\x82.txt";                  // кот.txt
    writeFile(server_->root() / nihongo, "nihongo");
    writeFile(server_->root() / kot, "kot");
    window_ = FtpManual({login("Test")});
    ASSERT_EQ(window_->activeLogin(), 1);
    // The server's folder holds UTF-8 names while the rows hold the program's own text form, so
    // names are converted before they are compared.
    ASSERT_TRUE(shows(pathFromUtf8(nihongo)));
    ASSERT_TRUE(shows(pathFromUtf8(kot)));
    for (const auto& [name, data] : {std::pair{nihongo, "nihongo"}, std::pair{kot, "kot"}}) {
        SCOPED_TRACE(name);
        select(pathFromUtf8(name));
        const auto target = tempDir() / ("neer-" + name);
        test::ui().answerFile(pathFromUtf8(target.string()));
        test::ui().answerBox(IDOK);
        window_->pbDownload();
        const auto dialog = test::ui().callsOf(UiCall::Kind::FileDialog).back();
        // The way back to UTF-8 must give the exact server name; a replaced character would show
        // up here.
        EXPECT_EQ(pathToUtf8(LeesAlleenFileNm(dialog.text)).bytes(), name);
        // The two files differ in content, so fetching the wrong one cannot pass.
        EXPECT_EQ(readFile(target), data);
        EXPECT_EQ(test::ui().boxes().back().text,
                  "Bestand opgeslagen onder de naam " + pathFromUtf8(target.string()));
    }
}

// Runs a probe at every event pump.
class ProbeUi : public RecordingUi {
public:
    std::function<void()> probe;
    // Runs the probe inside the pump, so in the middle of whatever call of the window is waiting
    // for events.
    void pumpEvents() override {
        RecordingUi::pumpEvents();
        if (probe) probe();
    }
};

// Puts the test's UI service back however the test ends.
class UiSwap {
public:
    // setUi hands back the service it replaces. Holding it here also keeps the object behind
    // test::ui() alive until it is put back.
    explicit UiSwap(std::unique_ptr<UiService> replacement)
        : previous_(setUi(std::move(replacement))) {}
    ~UiSwap() { setUi(std::move(previous_)); }
    UiSwap(const UiSwap&) = delete;
    UiSwap& operator=(const UiSwap&) = delete;

private:
    std::unique_ptr<UiService> previous_;
};

// A steady clock that moves 20 ms on every reading, so every block lets events run.
class SteppingClock {
public:
    SteppingClock() {
        // Both hooks capture this, so the destructor has to clear them before the object goes.
        // Five readings move the clock 100 ms without any real waiting.
        setSteadyClock([this] { return now_ += std::chrono::milliseconds(20); },
                       [this](SteadyClock::duration d) { now_ += d; });
    }
    ~SteppingClock() { setSteadyClock({}, {}); }

private:
    SteadyClock::time_point now_{};
};

TEST_F(FtpManualWindow, BusyDuringATransferAndACloseStopsIt) {
    auto probeUi = std::make_unique<ProbeUi>();
    ProbeUi* ui = probeUi.get();
    // The listener set a failure handler on its own UI only, so the replacement needs one too.
    ui->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    UiSwap swap(std::move(probeUi));
    window_ = FtpManual({login("Test")});
    ASSERT_EQ(window_->activeLogin(), 1);
    // 4 MiB is meant to keep the upload going for at least the five pumps that the probe needs.
    const auto local = writeFile(tempDir() / "groot.bin", std::string(4 * 1024 * 1024, 'G'));
    SteppingClock clock;
    int pumps = 0;
    bool disabled = true;
    bool refused = true;
    ui->probe = [&] {
        // Counts only pumps during the transfer itself; those while connecting or after the end
        // are passed over.
        if (!window_ || !window_->busy() || !window_->progressWindow()->busy()) return;
        for (int id : {100, 101, 102, 103, 104, 105, 107})
            disabled = disabled && !window_->control(id)->widget()->isEnabled();
        // Asks to close exactly once, on the fifth pump. The close must be refused, yet it also
        // stops the transfer.
        if (++pumps == 5) refused = !window_->close();
    };
    ui->answerFile(local.string());
    ui->answerBox(IDOK);
    window_->pbUpload();
    // The probe refers to locals of this test, so it is taken away before the window pumps events
    // again.
    ui->probe = nullptr;
    EXPECT_GE(pumps, 5);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(refused);
    ASSERT_FALSE(ui->boxes().empty());
    // A stopped upload is reported as a failed one, and the part already sent must not stay on the
    // server.
    EXPECT_EQ(ui->boxes().back().text.rfind("De upload van groot.bin is mislukt.", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(server_->root() / "groot.bin"));
    EXPECT_TRUE(window_->control(101)->widget()->isEnabled());
    EXPECT_FALSE(window_->busy());
    window_->pbEinde();
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(FtpManualWindow, NoInternetWrongPasswordAndTestButton) {
    setInternetConnectedForTests([] { return false; });
    test::ui().answerBox(IDOK);
    window_ = FtpManual({login("Test")});
    EXPECT_EQ(window_->activeLogin(), 0);
    EXPECT_EQ(test::ui().boxes().back().text,
              "Er is geen Internet verbinding beschikbaar hierdoor is verbinding met server niet "
              "gemaakt.");
    EXPECT_EQ(window_->statusLine(), "Niet verbonden");
    // window_ does not own the window, so the old one is closed before the next FtpManual result
    // replaces it.
    window_->pbEinde();

    setInternetConnectedForTests([] { return true; });
    // Set before the window opens, as the test button 106 must be visible in it below.
    TestVersie(true);
    FtpLogin wrong = login("Fout");
    wrong.password = "Verkeerd-Wachtwoord-3";
    test::ui().answerBox(IDOK);
    window_ = FtpManual({wrong});
    EXPECT_EQ(window_->activeLogin(), 0);
    EXPECT_EQ(test::ui().boxes().back().text,
              "Het maken van de verbinding met de server is mislukt.");
    window_->pbEinde();

    window_ = FtpManual({login("Test")});
    ASSERT_EQ(window_->activeLogin(), 1);
    EXPECT_TRUE(window_->control(106)->widget()->isVisibleTo(window_));
    window_->pbTestVersie();
    const auto traces = test::ui().traces();
    ASSERT_FALSE(traces.empty());
    const std::string& text = traces.back().text;
    EXPECT_NE(text.find("Host:\t\t" + server_->host() + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("UserName:\t" + server_->user() + "\r\n\r\nCurDir:\t\t"),
              std::string::npos);
    EXPECT_NE(text.find("RemoteDir:\t/\r\n"), std::string::npos);
    // The trace shows host and user, but neither the right password nor the wrong one may turn up
    // in the text of any recorded call.
    for (const auto& c : test::ui().calls()) {
        EXPECT_EQ(c.text.find(server_->password()), std::string::npos);
        EXPECT_EQ(c.text.find("Verkeerd-Wachtwoord-3"), std::string::npos);
    }
}

}  // namespace
}  // namespace zorv
