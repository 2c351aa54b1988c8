/*
 * Drives the diagnostic log through LogInfo, whose first argument is a mode and whose second is
 * the information for it, and checks the entries, the written file and the windows shown. The log
 * is shared by the whole process and starts switched off, so tests turn it on with ONOFF before
 * adding entries. File name, entry limit and other settings stay in force between calls, which is
 * why the fixture resets the log before and after each test. The last tests feed ShowGCDump
 * made-up memory records and read the dump file it writes.
 */
#include "lib/general/diagnostic_log.h"

#include <ctime>
#include <filesystem>
#include <regex>

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/clock.h"
#include "tests/general/folder_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::FolderGuard;

// 2026-03-14 10:00:00 local time.
WallClock::time_point tenOClock() {
    std::tm tm{};
    // Years count from 1900 and months from 0, so 126 and 2 mean March 2026. With tm_isdst at -1,
    // mktime works out for itself whether summer time applies.
    tm.tm_year = 126;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = 10;
    tm.tm_isdst = -1;
    return WallClock::from_time_t(std::mktime(&tm));
}

class DiagnosticLog : public ::testing::Test {
protected:
    void SetUp() override {
        resetLogForTests();
        dir_ = test::tempDir();
        // The dump is written under a bare file name, so the working folder must be the test's
        // own.
        FolderGuard::enter(dir_);
        now_ = tenOClock();
        // The clock reads now_ at the moment it is asked, so a test moves time on by adding to
        // now_.
        setClock([this] { return now_; });
    }
    void TearDown() override {
        // The clock function holds a pointer to this fixture and has to go before the fixture
        // does.
        setClock({});
        setGCDumpSource({});
        resetLogForTests();
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    // One warning box with this text, answered.
    void expectWarning(const std::string& text) {
        const auto boxes = test::ui().boxes();
        // A failed ASSERT leaves this helper but not the test that called it. It keeps boxes[0]
        // from being read when there is no box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Zorv waarschuwing");
        EXPECT_EQ(boxes[0].text, text);
    }

    FolderGuard guard_;
    fs::path dir_;
    WallClock::time_point now_;
};

int g_routineLine = 0;
// Adds an entry from inside a named routine. The line that ProcLine reports is kept in
// g_routineLine, so the tests can build "NAME (line)" without a fixed number that breaks when the
// source moves.
void addFromRoutine(const std::string& text, const char* name = "TESTROUTINE") {
    ZORV_ROUTINE(name);
    g_routineLine = ProcLine(0);
    LogInfo("ADDINFO", text);
}

TEST_F(DiagnosticLog, AddInfoWhileOffAddsNothing) {
    LogInfo("ADDINFO", "x");
    EXPECT_TRUE(LogEntries().empty());
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST_F(DiagnosticLog, OnOffNeedsCapitals) {
    test::ui().answerBox(IDOK);
    // Only the exact capitals count: "On" gives the warning and leaves the log off, with no entry
    // made.
    LogInfo("ONOFF", "On");
    expectWarning("Bij mode ONOFF moet cInfo On of OFF zijn.");
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(DiagnosticLog, UnknownModeWarns) {
    test::ui().answerBox(IDOK);
    LogInfo("addinfo", "x");
    expectWarning("Onbekende mode: addinfo");
}

TEST_F(DiagnosticLog, LineFormatInTheWrittenFile) {
    LogInfo("ONOFF", "ON");
    // Entries show the seconds since logging was switched on, so this one gets 1.50. With the next
    // 100 seconds the total is 101.5, and the closing line reads 10:01:41.
    now_ += std::chrono::milliseconds(1500);
    addFromRoutine("eerste regel");
    now_ += std::chrono::seconds(100);
    LogInfo("ONOFF", "OFF");
    // One call sets the file name and writes, and it works although logging is already off.
    LogInfo("FILE write", file("log.txt"));
    EXPECT_TRUE(test::ui().calls().empty());

    const std::string routine = "TESTROUTINE (" + std::to_string(g_routineLine) + ")";
    // The lines for on and off carry the clock time, 8 characters, in the routine column, and are
    // padded to the width of the longest routine. The closing line has blanks in place of the
    // seconds.
    const std::string expected = "    0.00 10:00:00" + std::string(routine.size() - 8, ' ') +
                                 " Aktiveren LogInfo\r\n" + "    1.50 " + routine +
                                 " eerste regel\r\n" + "         10:01:41" +
                                 std::string(routine.size() - 8, ' ') + " Deaktiveren LogInfo\r\n";
    EXPECT_EQ(test::readFile(dir_ / "log.txt"), expected);
}

TEST_F(DiagnosticLog, LongerRoutineWidensEveryLine) {
    LogInfo("ONOFF", "ON");
    addFromRoutine("a", "KORT");
    LogInfo("FILE write", file("log.txt"));
    const std::string before = test::readFile(dir_ / "log.txt");
    addFromRoutine("b", "EEN:VEEL_LANGERE_NAAM");
    // Without a name, "write" uses the file set by the earlier FILE call.
    LogInfo("write", "");
    const std::string after = test::readFile(dir_ / "log.txt");
    const std::string wide = "EEN:VEEL_LANGERE_NAAM (" + std::to_string(g_routineLine) + ")";
    const std::string narrow = "KORT (" + std::to_string(g_routineLine) + ")";
    EXPECT_NE(before.find(narrow + " a\r\n"), std::string::npos);
    // The column width applies to the whole file at each write, so the older entry is padded as
    // well. Both names carry the same line number and differ by 17 characters, hence 17 spaces.
    EXPECT_NE(after.find(narrow + std::string(wide.size() - narrow.size(), ' ') + " a\r\n"),
              std::string::npos);
    EXPECT_NE(after.find(wide + " b\r\n"), std::string::npos);
}

TEST_F(DiagnosticLog, ShorteningKeepsFirstMarkerAndTail) {
    for (size_t maxLen : {40u, 5u}) {
        SCOPED_TRACE(maxLen);
        resetLogForTests();
        // The limit of 40 is left unset here, so that round tests the default.
        if (maxLen != 40) LogInfo("MAXARRAYLEN", std::to_string(maxLen));
        LogInfo("ONOFF", "ON");
        // Starts at 2 because the switch-on line is the first entry, which makes "e" plus k the
        // k-th one.
        for (size_t k = 2; k <= 2 * maxLen + 1; ++k) LogInfo("ADDINFO", "e" + std::to_string(k));
        const auto& e = LogEntries();
        // With a limit of 5, e2 to e11 are added. What remains is the switch-on line, "Copy last
        // 5" and e5 to e11: 9 entries, or the limit plus 4. The list may thus grow past the limit
        // again after it has been shortened.
        ASSERT_EQ(e.size(), maxLen + 4);
        EXPECT_EQ(e[0].text, "Aktiveren LogInfo");
        EXPECT_EQ(e[1].text, "Copy last " + std::to_string(maxLen));
        EXPECT_EQ(e[1].routine, "");
        EXPECT_EQ(e[2].text, "e" + std::to_string(maxLen));
        EXPECT_EQ(e.back().text, "e" + std::to_string(2 * maxLen + 1));
    }
}

TEST_F(DiagnosticLog, TestModeAddsTheStateLines) {
    TestVersie(true);
    LogInfo("FILE", file("log.txt"));
    LogInfo("ONOFF", "ON write");
    const std::string text = test::readFile(dir_ / "log.txt");
    // dwProcLen is 0 because no entry came from a named routine, and fSecondsStart is the
    // switch-on time in seconds since midnight: 10 times 3600.
    EXPECT_NE(text.find("\r\n\r\n---------------\r\n      cFileNm: " + file("log.txt") +
                        "\r\n     lLogging: T\r\n    lWriteAll: T\r\n    dwProcLen: "
                        "0\r\nfSecondsStart: 36000\r\n"),
              std::string::npos)
        << text;
}

TEST_F(DiagnosticLog, WriteAllRewritesOnEveryCall) {
    // FILE without "write" only sets the name. It is "ON write" that makes the calls after it
    // write the file.
    LogInfo("FILE", file("all.txt"));
    LogInfo("ONOFF", "ON write");
    EXPECT_NE(test::readFile(dir_ / "all.txt").find("Aktiveren LogInfo"), std::string::npos);
    LogInfo("ADDINFO", "tweede");
    EXPECT_NE(test::readFile(dir_ / "all.txt").find("tweede"), std::string::npos);
    LogInfo("ONOFF", "OFF");
    LogInfo("ADDINFO", "niet meer");  // off: no entry, but the file is rewritten
    EXPECT_NE(test::readFile(dir_ / "all.txt").find("Deaktiveren LogInfo"), std::string::npos);
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST_F(DiagnosticLog, WriteFailures) {
    LogInfo("ONOFF", "ON");
    test::ui().answerBox(IDOK);
    LogInfo("write", "");
    expectWarning("Bij mode WRITE moet cFileNm gevuld zijn.");

    test::ui().clear();
    // "plain" is a file, so nothing can be created beneath it and the write fails on whatever
    // platform the test runs.
    test::writeFile(dir_ / "plain", "x");
    test::ui().answerBox(IDOK);
    LogInfo("FILE write", file("plain/log.txt"));
    expectWarning("Info niet naar bestand " + file("plain/log.txt") + " kunnen schrijven.");
    EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::TextViewer).empty());
}

TEST_F(DiagnosticLog, WriteAndShowOpensTheFile) {
    LogInfo("ONOFF", "ON");
    LogInfo("FILE write|show", file("log.txt"));
    const auto viewer = test::ui().callsOf(UiCall::Kind::TextViewer);
    ASSERT_EQ(viewer.size(), 1u);
    EXPECT_EQ(viewer[0].text, file("log.txt"));
}

TEST_F(DiagnosticLog, ShowWithoutAFile) {
    // An empty log and no file.
    test::ui().answerBox(IDOK);
    LogInfo("show", "");
    expectWarning("Er is geen LogInfo te tonen.");

    // "FILE show" with a missing file shows nothing; with an existing one opens it.
    test::ui().clear();
    LogInfo("FILE show", file("missing.txt"));
    EXPECT_TRUE(test::ui().calls().empty());
    test::writeFile(dir_ / "old.txt", "oud");
    LogInfo("FILE show", file("old.txt"));
    ASSERT_EQ(test::ui().callsOf(UiCall::Kind::TextViewer).size(), 1u);

    // A log with entries goes to a progress window.
    test::ui().clear();
    LogInfo("ONOFF", "ON");
    // The file "old.txt" is still set at this point, yet "show" without FILE presents the entries
    // themselves.
    LogInfo("show", "");
    const auto progress = test::ui().callsOf(UiCall::Kind::Progress);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].caption, "Logged Info");
    EXPECT_NE(progress[0].text.find("Aktiveren LogInfo"), std::string::npos);
}

TEST_F(DiagnosticLog, ShowInTestModeAlwaysHasText) {
    TestVersie(true);
    // The log is empty, but test mode adds its state lines, so there is text to show and the
    // warning about an empty log stays away.
    LogInfo("show", "");
    ASSERT_EQ(test::ui().callsOf(UiCall::Kind::Progress).size(), 1u);
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(DiagnosticLog, ClearInfoEmptiesAndDeletesTheFile) {
    LogInfo("ONOFF", "ON");
    LogInfo("FILE write", file("log.txt"));
    ASSERT_TRUE(fs::exists(dir_ / "log.txt"));
    LogInfo("CLEARINFO", "");
    EXPECT_TRUE(LogEntries().empty());
    EXPECT_FALSE(fs::exists(dir_ / "log.txt"));
}

TEST_F(DiagnosticLog, MemoryFiguresEndTheRoutineColumn) {
    LogInfo("ONOFF", "ON");
    // The first call switches the memory figures on and the second switches them off. Neither adds
    // an entry, so four remain: the switch-on line and the three from the routine.
    LogInfo("GarbageCollectorInfo", "");
    addFromRoutine("met geheugen");
    addFromRoutine("nog eens");
    LogInfo("GarbageCollectorInfo", "");
    addFromRoutine("zonder");
    const auto& e = LogEntries();
    ASSERT_EQ(e.size(), 4u);
    // The figures are two numbers, right-aligned in three places, with an arrow between them.
    const std::regex figures(R"(TESTROUTINE \(\d+\) [ \d]{2}\d -> [ \d]{2}\d)");
    EXPECT_TRUE(std::regex_match(e[1].routine, figures)) << e[1].routine;
    EXPECT_TRUE(std::regex_match(e[2].routine, figures)) << e[2].routine;
    EXPECT_EQ(e[3].routine, "TESTROUTINE (" + std::to_string(g_routineLine) + ")");
}

TEST(GCVarType, Names) {
    // Codes without a name, such as 4, 0 or a negative one, give five asterisks.
    const std::pair<int, const char*> cases[] = {{3, "FLOAT"},  {5, "ARRAY"}, {6, "OBJECT"},
                                                 {7, "STRING"}, {4, "*****"}, {0, "*****"},
                                                 {-1, "*****"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(GCVarType(code), name) << code;
}

TEST_F(DiagnosticLog, GCDumpNeverWritesStringContents) {
    setGCDumpSource([] {
        // The fields are the creator, the type code, the address, the size, the reference and the
        // value as text. Creator 2 is printed as RegisterKID() and 1 as Compiler.
        return std::vector<GCDumpRecord>{
            {2, 7, 0x1000, 12, 0x2000, "wachtwoord12"},
            {1, 3, 0x3000, 8, 0x4000, "3.14"},
        };
    });
    ShowGCDump();
    const std::string text = test::readFile(dir_ / "GCDump.log");
    // A string is listed with its type and size but without its contents, which could be private.
    // The number's value is printed.
    EXPECT_EQ(text.find("wachtwoord12"), std::string::npos);
    EXPECT_NE(text.find("Active references to dynamic memory: 2"), std::string::npos);
    EXPECT_NE(text.find("Created by : RegisterKID()"), std::string::npos);
    EXPECT_NE(text.find("Dyn.Addr.  : 0x00001000 Ref: 0x00002000"), std::string::npos);
    EXPECT_NE(text.find("Size       : 12"), std::string::npos);
    EXPECT_NE(text.find("Type       : STRING"), std::string::npos);
    EXPECT_NE(text.find("Value      : 3.14"), std::string::npos);
    EXPECT_NE(text.find("Created by : Compiler"), std::string::npos);
    EXPECT_NE(text.find(std::string(57, '-')), std::string::npos);
    EXPECT_EQ(text.find("Maximum Entries"), std::string::npos);
    const auto viewer = test::ui().callsOf(UiCall::Kind::TextViewer);
    ASSERT_EQ(viewer.size(), 1u);
    EXPECT_EQ(viewer[0].text, "GCDump.log");
}

TEST_F(DiagnosticLog, GCDumpOfManyReferences) {
    setGCDumpSource([] {
        // With 130 records the heading gives the full count, but the dump stops at 100 blocks and
        // says that more may have existed.
        std::vector<GCDumpRecord> many(130, GCDumpRecord{1, 5, 0x10, 4, 0x20, "{...}"});
        return many;
    });
    // When there are this many references the file name carries month, day and time from the
    // clock: 03141000 is 14 March, 10:00. The old file must be replaced, not added to.
    test::writeFile(dir_ / "GCDump_03141000.log", "oude dump");
    ShowGCDump();
    const std::string text = test::readFile(dir_ / "GCDump_03141000.log");
    EXPECT_NE(text.find("Active references to dynamic memory: 130"), std::string::npos);
    EXPECT_NE(text.find(" Maximum Entries inserted - Possibly more existed"), std::string::npos);
    EXPECT_EQ(text.find("oude dump"), std::string::npos);
    size_t blocks = 0;
    // Each search starts one past the last hit; from the same position it would find that hit
    // again and never end.
    for (size_t p = text.find("Type       : ARRAY"); p != std::string::npos;
         p = text.find("Type       : ARRAY", p + 1))
        ++blocks;
    EXPECT_EQ(blocks, 100u);
    EXPECT_FALSE(fs::exists(dir_ / "GCDump.log"));
}

TEST_F(DiagnosticLog, GCDumpWithoutRecords) {
    // No dump source is set, and still a file is written, with a count of 0.
    ShowGCDump();
    EXPECT_NE(test::readFile(dir_ / "GCDump.log").find("Active references to dynamic memory: 0"),
              std::string::npos);
}

}  // namespace
}  // namespace zorv
