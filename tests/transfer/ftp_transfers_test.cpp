/*
 * Sends and fetches files between a temporary folder and a local FTP test server through KX_Ftp,
 * and checks what arrives as well as what the owner window was told on the way. A transfer reports
 * through the owner's bar, texts and infos, so the tests reset those fields, run one transfer and
 * then read them back. The order is connect, GetDirectory to fill the listing cache, then the
 * transfer, because a download takes the size for its bar from that cache. Tests that replace the
 * process-wide clock or UI service put it back before they check results.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "lib/general/diagnostic_log.h"
#include "lib/transfer/kx_ftp.h"
#include "platform/inet/wininet_codes.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/ui/recording_ui.h"
#include "tests/general/folder_names.h"
#include "tests/platform/inet/ftp_test_server.h"
#include "tests/transfer/fake_ftp_owner.h"

namespace zorv {
namespace {

using test::FakeFtpOwner;
using test::FtpServerOptions;
using test::FtpTestServer;
using test::readFile;
using test::tempDir;
using test::writeFile;

// The same seed gives the same bytes on each run, so a failure can be repeated. Keeping the low
// eight bits of each number yields arbitrary byte values, zeros and line ends included, so a
// transfer that altered text or stopped at a zero would show up in the comparison.
std::string bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Googletest builds a new object for each test, so the owner's records and the connection start
// fresh. The order of the members matters: ftp holds a pointer to owner and is declared after it,
// so it is destroyed first.
class FtpTransfers : public ::testing::Test {
protected:
    void SetUp() override { FtpTestServer::settings("AllowPlain=1\n"); }
    bool connect(FtpTestServer& server) {
        return ftp.ConnectRemote(server.host(), server.user(), server.password());
    }
    FakeFtpOwner owner;
    KX_Ftp ftp{&owner};
};

TEST_F(FtpTransfers, BothWaysWholeWithProgress) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    ASSERT_TRUE(connect(server));
    struct Case {
        size_t size;
        int high;        // progress range 1 .. high
        int advances;    // blocks read, the last one short
        const char* kb;  // final bytes text
    };
    // The numbers fit blocks of 2500 bytes: size / 2500 + 1 blocks, and a range that ends one
    // higher. 12500 bytes give five full blocks and an empty last one, so 6 advances and a high of
    // 7. An empty file still takes one block. The text counts whole units of 1024 bytes, so 2500
    // shows as 2.
    const Case cases[] = {
        {0, 2, 1, "0/0 Kb"},
        {2500, 3, 2, "2/2 Kb"},
        {12500, 7, 6, "12/12 Kb"},
        {3 * 1024 * 1024 + 17, 1260, 1259, "3072/3072 Kb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string data = bytes(c.size, static_cast<unsigned>(c.size));
        const std::string name = "f" + std::to_string(c.size) + ".bin";
        const auto local = writeFile(tempDir() / ("up-" + name), data);

        // Without this the "Busy sending.." of an earlier size would satisfy the search below.
        owner.infos.clear();
        ASSERT_TRUE(ftp.PutLowLevel(local.string(), name));
        EXPECT_EQ(ftp.Status(), "File send!");
        EXPECT_EQ(readFile(server.root() / name), data);
        EXPECT_EQ(owner.bar.maximum(), c.high);
        EXPECT_EQ(owner.bar.Position(), owner.bar.minimum());  // empty
        EXPECT_EQ(owner.bytes.TextValue(), c.kb);              // an upload keeps its last text
        EXPECT_NE(std::find(owner.infos.begin(), owner.infos.end(), "Busy sending.."),
                  owner.infos.end());

        // Puts the file's size in the cache. Without a listed size the bar would get the range of
        // an empty file, 1 to 2, and the check on its maximum would fail for the larger sizes.
        ftp.GetDirectory(name);
        const auto target = tempDir() / ("down-" + name);
        owner.bar.Position(0);
        ASSERT_TRUE(ftp.GetLowLevel(name, target.string()));
        EXPECT_EQ(ftp.Status(), "File downloaded");
        EXPECT_EQ(readFile(target), data);
        EXPECT_EQ(owner.bar.maximum(), c.high);
        // The bar is emptied at the end, so its own position no longer tells how far it came; the
        // highest position seen does. For 2500 bytes that is 1 + 2 = 3, the top of the range.
        EXPECT_EQ(owner.maxPosition, 1 + c.advances);
        EXPECT_EQ(owner.bytes.TextValue(), "");  // a download empties it
        owner.maxPosition = 0;
    }
    // Nothing of a receiving file stays beside the targets.
    for (const auto& e : std::filesystem::directory_iterator(tempDir()))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

// The bar moves one step a block.  The owner sees the steps right before
// window events run (at most every 10 ms) and after the last block, so with a
// clock that stands still it sees the first block and the end, and with one
// that moves 20 ms at every reading it sees every block.
TEST_F(FtpTransfers, TheOwnerSeesEveryBlockByTheLastOne) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    const std::string data = bytes(3 * 1024 * 1024 + 17, 5);  // 1259 blocks, the last one short
    const auto local = writeFile(tempDir() / "blokken.bin", data);
    writeFile(server.root() / "blokken.bin", data);
    ASSERT_TRUE(connect(server));
    ftp.GetDirectory("blokken.bin");
    std::vector<int> everyBlock;
    // The bar starts at 1 and moves once for each of the 1259 blocks, which ends at 1260.
    for (int p = 1; p <= 1260; ++p) everyBlock.push_back(p);
    struct Case {
        const char* name;
        std::chrono::milliseconds stepPerReading;
        std::vector<int> seen;  // positions at the asks after the range was set
    };
    const Case cases[] = {
        {"standing clock", std::chrono::milliseconds(0), {1, 2, 1260}},
        {"20 ms a reading", std::chrono::milliseconds(20), everyBlock},
    };
    for (const auto& c : cases) {
        for (const bool upload : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (upload ? ", upload" : ", download"));
            // Declared inside the loop, so each transfer starts from the same moment. Both
            // functions below hold a reference to it.
            SteadyClock::time_point now{std::chrono::hours(1)};
            // The first function moves the time on at each reading; the second adds the duration
            // it is given and returns at once, so nothing really waits.
            setSteadyClock([&] { return now += c.stepPerReading; },
                           [&](SteadyClock::duration d) { now += d; });
            owner.positions.clear();
            const bool ok = upload
                                ? ftp.PutLowLevel(local.string(), "terug.bin")
                                : ftp.GetLowLevel("blokken.bin", (tempDir() / "neer.bin").string());
            // Must come before the ASSERT: a failing ASSERT leaves the test at once, and the clock
            // would keep functions that refer to a variable that no longer exists.
            setSteadyClock({}, {});
            ASSERT_TRUE(ok);
            // An ASSERT and not an EXPECT, since begin() + 1 below is not valid on an empty
            // vector.
            ASSERT_FALSE(owner.positions.empty());
            // The first ask sets the range; the last one empties the bar.
            const std::vector<int> seen(owner.positions.begin() + 1, owner.positions.end());
            EXPECT_EQ(seen, c.seen);
            EXPECT_EQ(owner.bar.Position(), owner.bar.minimum());  // empty
            EXPECT_EQ(owner.bytes.TextValue(), upload ? "3072/3072 Kb" : "");
        }
    }
    // Both clock cases write to the same two names, so this compares what the last upload and the
    // last download left there.
    EXPECT_EQ(readFile(server.root() / "terug.bin"), data);
    EXPECT_EQ(readFile(tempDir() / "neer.bin"), data);
}

// A UI service that runs a probe at every event pump, for as long as it is in place.
class PumpProbe : public RecordingUi {
public:
    PumpProbe() = default;
    std::function<void()> probe;
    void pumpEvents() override {
        RecordingUi::pumpEvents();
        // An empty std::function throws when called, so a pump before the probe is set or after it
        // is cleared must pass it by.
        if (probe) probe();
    }
};

// The owner window may end while events run: the transfer goes on without it.
TEST_F(FtpTransfers, AnOwnerThatEndsWhileEventsRun) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    const std::string data = bytes(1024 * 1024, 9);
    const auto local = writeFile(tempDir() / "weg-eigenaar.bin", data);
    writeFile(server.root() / "weg-eigenaar.bin", data);
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        auto probeUi = std::make_unique<PumpProbe>();
        // setUi takes over the object, so this plain pointer is the way to reach the probe
        // afterwards. It may be used until the previous service is put back.
        PumpProbe* ui = probeUi.get();
        auto previous = setUi(std::move(probeUi));
        auto gone = std::make_unique<FakeFtpOwner>();
        // Hides the fixture's ftp. The owner has to be destroyed halfway, which the fixture's own
        // member cannot be, so this one gets an owner on the heap.
        KX_Ftp ftp(gone.get());
        ASSERT_TRUE(ftp.ConnectRemote(server.host(), server.user(), server.password()));
        ftp.GetDirectory("*.*");
        // Ends the owner a few blocks into the transfer.
        ui->probe = [&] {
            // The test on gone comes first because pumps go on after the reset, and bar may not be
            // touched then. Position 5 is reached after four blocks, while 1 MiB takes 420, so
            // most of the transfer runs without an owner.
            if (gone && gone->bar.Position() >= 5) gone.reset();
        };
        SteadyClock::time_point now{std::chrono::hours(1)};
        // With 20 ms a reading more than 10 ms pass between blocks, so events run at each block
        // and the probe gets its chance early in the transfer.
        setSteadyClock([&] { return now += std::chrono::milliseconds(20); },
                       [&](SteadyClock::duration d) { now += d; });
        const auto target = tempDir() / "zonder-eigenaar.bin";
        const bool ok = upload ? ftp.PutLowLevel(local.string(), "zonder-eigenaar.bin")
                               : ftp.GetLowLevel("weg-eigenaar.bin", target.string());
        setSteadyClock({}, {});
        // Cleared while the probe service is still in place; after the next line ui may point to a
        // destroyed object. The probe also refers to gone, which ends with this round.
        ui->probe = nullptr;
        setUi(std::move(previous));
        EXPECT_TRUE(ok);
        EXPECT_EQ(gone, nullptr);
        // The transfer ends with the pointer to the owner emptied, not left pointing at the
        // destroyed window.
        EXPECT_EQ(ftp.Owner(), nullptr);
        EXPECT_EQ(readFile(upload ? server.root() / "zonder-eigenaar.bin" : target), data);
    }
}

// No GetDirectory runs here, so the size is unknown to the client. The bar then gets the range of
// an empty file, 1 to 2, where a listed 7000 bytes would give 7000 / 2500 + 1 = 3 blocks and a
// maximum of 4. The data must not depend on that size: reading goes on to the end of the file.
TEST_F(FtpTransfers, ANameNotInTheCacheStillArrivesWhole) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    const std::string data = bytes(7000, 7);
    writeFile(server.root() / "niet-gelijst.bin", data);
    ASSERT_TRUE(connect(server));
    const auto target = tempDir() / "doel.bin";
    ASSERT_TRUE(ftp.GetLowLevel("niet-gelijst.bin", target.string()));
    EXPECT_EQ(readFile(target), data);
    EXPECT_EQ(owner.bar.maximum(), 2);
    EXPECT_EQ(owner.timeLeft.TextValue(), "");
}

// Names outside Windows-1252 and names that are not UTF-8 are listed with
// every character, fetched under their own name and sent back byte for byte.
TEST_F(FtpTransfers, ListedNamesKeepEveryCharacterBothWays) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "nihongo"},  // 日本語.txt
        {"\xD0\xBA\xD0\xBE\xD1\x82.txt", "kot"},                  // кот.txt
        {"\xE4\xB8\x9A.txt", "ye"},                               // 业.txt
        {"\xE4\xB8\x8A.txt", "shang"},                            // 上.txt
        {"caf\xC3\xA9.txt", "latin"},
        {"caf\xE9.txt", "latin-1"},  // not UTF-8
        {"a[1].txt", "brackets"},    // no character class
    };
    for (const auto& [name, data] : files) writeFile(server.root() / name, data);
    const auto before = test::namesIn(server.root());
    ASSERT_TRUE(connect(server));
    ftp.GetDirectory("*.*");
    std::vector<std::string> listed;
    // Turns the shown form of the name back into the bytes it has on disk, so that it can be
    // compared with the folder's own names.
    for (const auto& row : ftp.Dir()) listed.push_back(pathToUtf8(row.name).bytes());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, before);

    const std::filesystem::path local = tempDir() / "ftp-names";
    std::filesystem::create_directories(local);
    // Brought into the same form as the names KX_Ftp shows, because the two are joined into one
    // path below.
    const std::string localDir = pathFromUtf8(local.string()) + "/";
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        // Needed in each round: the narrower GetDirectory below replaces the cache with the rows
        // for one name, and the next file would not be found in it.
        ftp.GetDirectory("*.*");
        const std::string shown = ftp.GetName(pathFromUtf8(name));
        ASSERT_EQ(shown, pathFromUtf8(name));
        // Read as a character class, "a[1].txt" would match "a1.txt" and not itself, and the size
        // below would be 0.
        ftp.GetDirectory(shown);  // the name as a mask finds the file itself
        EXPECT_EQ(ftp.GetSize(shown), static_cast<int64_t>(data.size()));
        ASSERT_TRUE(ftp.GetLowLevel(shown, localDir + shown));
        EXPECT_EQ(readFile(local / name), data);
    }
    EXPECT_EQ(test::namesIn(local), before);
    EXPECT_EQ(test::namesIn(server.root()), before);

    // Sent back under another name that is not UTF-8 and one in Cyrillic.
    const std::vector<std::string> sent = {"kopie\xFF.txt", "\xD0\x9A\xD0\xBE\xD0\xBF.txt"};
    for (const auto& name : sent) {
        // The content is the name itself, so the two uploads differ although they come from the
        // same source file.
        const auto source = writeFile(tempDir() / "bron.txt", name);
        ASSERT_TRUE(ftp.PutLowLevel(pathFromUtf8(source.string()), pathFromUtf8(name)));
        EXPECT_EQ(readFile(server.root() / name), name);
    }
    ftp.GetDirectory("*.*");
    // The listing finds the name with the lone 0xFF byte again and gives its 10 bytes of content.
    EXPECT_EQ(ftp.GetSize(pathFromUtf8(sent[0])), static_cast<int64_t>(sent[0].size()));
}

// A download that fails must not touch an existing target, whether the owner stops it or the
// connection breaks. The two differ in what the user sees: a stop gives no message box, a break
// gives one with the text of the error.
TEST_F(FtpTransfers, AStoppedOrCutDownloadLeavesTheTargetAsItWas) {
    const std::string data = bytes(3 * 1024 * 1024, 3);
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "stopped");
        // A new server for each round, to which the fixture's ftp connects again. With -1 nothing
        // is cut.
        FtpTestServer server(FtpServerOptions().cuttingDownloadsAfter(cut ? 1000000 : -1));
        ZORV_REQUIRE_FTP_SERVER(server);
        writeFile(server.root() / "groot.bin", data);
        ASSERT_TRUE(connect(server));
        const auto target = writeFile(tempDir() / "bestaand.bin", "het oude bestand");
        // The 20th ask falls well inside the file, which takes 1259 blocks. The count of asks
        // starts at 0 again for each round.
        owner.stopAfter = cut ? -1 : 20;
        owner.stopAsks = 0;
        test::ui().clear();
        // The answer has to be waiting before the transfer starts, because the box appears inside
        // GetLowLevel.
        if (cut) test::ui().answerBox(IDOK);
        ftp.GetDirectory("groot.bin");
        EXPECT_FALSE(ftp.GetLowLevel("groot.bin", target.string()));
        EXPECT_EQ(ftp.Status(), "File not downloaded!");
        EXPECT_EQ(readFile(target), "het oude bestand");
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(tempDir()))
            files += e.is_regular_file();
        EXPECT_EQ(files, 2u);  // the target and zorv.ini, no partial file
        const auto boxes = test::ui().boxes();
        if (cut) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Zorv waarschuwing");
            EXPECT_EQ(boxes[0].text, KX_Ftp::InetErrorMsg(ftp.Error()));
            EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_CONNECTION_ABORTED);
        } else {
            EXPECT_TRUE(boxes.empty());
            // The connection is usable after the stop.
            EXPECT_EQ(ftp.GetDirectory("*.*").size(), 1u);
        }
    }
}

TEST_F(FtpTransfers, ATargetThatCannotBeCreated) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    writeFile(server.root() / "x.txt", "x");
    ASSERT_TRUE(connect(server));
    // An ordinary file used as a folder in the path. Creating something below it fails for every
    // user, root included, which a folder without write permission would not guarantee.
    const auto blocker = writeFile(tempDir() / "gewoon-bestand", "");
    EXPECT_FALSE(ftp.GetLowLevel("x.txt", (blocker / "doel.txt").string()));
    EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_INVALID_OPERATION);
    EXPECT_EQ(ftp.Status(), "File x.txt' niet received");
    // The connection still works.
    EXPECT_EQ(ftp.GetDirectory("*.*").size(), 1u);
    // A remote file that is not there: FALSE with the open's status.
    EXPECT_FALSE(ftp.GetLowLevel("weg.txt", (tempDir() / "weg.txt").string()));
    EXPECT_EQ(ftp.Status(), "Receiving file ...");
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "weg.txt"));
}

// Three ways for an upload to fail after the remote file may have been started. In each the client
// announces the removal of the partial file, removes it and ends with the same status.
TEST_F(FtpTransfers, AStoppedRefusedOrUnreadableUploadLeavesNoRemoteFile) {
    // 2 MiB is 839 blocks, so a stop after 50 asks comes long before the end.
    const auto local = writeFile(tempDir() / "upload.bin", bytes(2 * 1024 * 1024, 11));
    // A folder opens for reading but its first read fails.
    const auto unreadable = tempDir() / "een-map";
    std::filesystem::create_directories(unreadable);
    struct Case {
        const char* name;
        bool refuse;
        int stopAfter;
        std::filesystem::path from;
        int error;  ///< the expected Error, -1 for any other than 0
    };
    for (const Case& c : {Case{"stopped", false, 50, local, 0}, Case{"552", true, -1, local, -1},
                          Case{"unreadable", false, -1, unreadable, EISDIR}}) {
        SCOPED_TRACE(c.name);
        FtpTestServer server(c.refuse ? FtpServerOptions().refusingUploads() : FtpServerOptions());
        ZORV_REQUIRE_FTP_SERVER(server);
        ASSERT_TRUE(connect(server));
        owner.infos.clear();
        owner.stopAfter = c.stopAfter;
        owner.stopAsks = 0;
        EXPECT_FALSE(ftp.PutLowLevel(c.from.string(), "upload.bin"));
        EXPECT_EQ(ftp.Status(), "File not send!");
        const auto removing =
            std::find(owner.infos.begin(), owner.infos.end(), "Verwijder partiele upload!");
        ASSERT_NE(removing, owner.infos.end());
        // The failure status comes after the removal message, so the last thing the owner shows is
        // the result and not the clean-up.
        EXPECT_EQ(owner.infos.back(), "File not send!");
        EXPECT_FALSE(std::filesystem::exists(server.root() / "upload.bin"));
        // The stopped case carries 0 and passes both branches by; a new case is compared only with
        // -1 or a positive code.
        if (c.error == -1) {
            EXPECT_NE(ftp.Error(), 0);
        } else if (c.error > 0) {
            EXPECT_EQ(ftp.Error(), c.error);
        }
    }
    // A local file that is not there: FALSE and nothing else.
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    ASSERT_TRUE(connect(server));
    owner.stopAfter = -1;
    // A marker that any status written by the next call would replace. Finding it afterwards shows
    // that the call returned before it reported anything.
    ftp.Status("ervoor");
    EXPECT_FALSE(ftp.PutLowLevel((tempDir() / "bestaat-niet").string(), "x"));
    EXPECT_EQ(ftp.Status(), "ervoor");
}

TEST(FtpSecrets, NoPasswordInAnyUiCallLogOrTrace) {
    FtpTestServer tls(FtpServerOptions().withTls());
    ZORV_REQUIRE_FTP_SERVER(tls);
    LogInfo("ONOFF", "ON");
    // The right password goes through a full session, the wrong one through the failure path,
    // where error texts are put together. Both must keep it out.
    for (const std::string& password : {tls.password(), std::string("Fout-Wachtwoord-91")}) {
        FtpTestServer::settings("CaFile=" + tls.caFile() + "\n");
        FakeFtpOwner owner;
        KX_Ftp ftp(&owner);
        const bool ok = ftp.ConnectRemote(tls.host(), tls.user(), password);
        EXPECT_EQ(ok, password == tls.password());
        if (ok) {
            ftp.GetDirectory("*.*");
            writeFile(test::tempDir() / "p.txt", "p");
            EXPECT_TRUE(ftp.PutLowLevel((test::tempDir() / "p.txt").string(), "p.txt"));
        }
        // Gathers the places where a text can surface, from error detail and status to owner
        // infos, UI calls and log entries, in one string, so that one search covers them. A new
        // place where texts are shown belongs here too.
        std::string seen = ftp.errorDetail() + ftp.Status() + KX_Ftp::InetErrorMsg(ftp.Error());
        for (const auto& i : owner.infos) seen += i;
        for (const auto& c : test::ui().calls()) seen += c.caption + c.text;
        for (const auto& e : LogEntries()) seen += e.text;
        EXPECT_EQ(seen.find(password), std::string::npos);
    }
}

}  // namespace
}  // namespace zorv
