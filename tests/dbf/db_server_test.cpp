/*
 * Exercises the table server against real files in a temporary folder: finding fields, copying
 * records as arrays, creating tables, waiting for locks and copying in index order. Messages,
 * traces and status windows are read back through the test user interface, where an answer is set
 * before a call that shows a box. The waiting tests replace the steady clock by a counter that
 * moves on with each sleep, so seconds pass without real delay. One server then holds a lock while
 * a second one waits for it. Hooks and clocks that a test installs have to be put back before it
 * ends.
 */
#include "lib/dbf/db_server.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "lib/dbf/dbf_files.h"
#include "lib/dialogs/field_specs.h"
#include "lib/dialogs/status_lines.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/times.h"
#include "platform/runtime/clock.h"
#include "tests/dbf/table_fixture.h"
#include "tests/platform/dbf/ntx_damage.h"
#include "tests/support/cwd_guard.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using Mode = DbfTable::OpenMode;

// One field of each type C, N, D, L and M. The memo field gives the table a second file on disk,
// which the disk size and copy tests count on.
const std::vector<DbfField> kFive = {{"NAAM", 'C', 30, 0},
                                     {"BEDRAG", 'N', 8, 2},
                                     {"DATUM", 'D', 8, 0},
                                     {"BETAALD", 'L', 1, 0},
                                     {"OPMERK", 'M', 10, 0}};

// The two records differ in every field, so after copying record 1 over record 2 each field proves
// by itself that it was written.
std::string fiveTable() {
    return test::makeTable(
        "FIVE.DBF", kFive,
        {{Value("Jansen"), Value(12.5), Value(Date::fromYmd(2024, 3, 1)), Value(true),
          Value("memo 1")},
         {Value("Pietersen"), Value(3.0), Value(Date()), Value(false), Value("")}});
}

// One lookup: the name, type and length asked for, and the field number expected.
struct VeldCase {
    const char* name;
    const char* type;
    int len;
    int expected;
};

// Field numbers count from 1 and 0 means no match. Name and type ignore case, and length 0 accepts
// any length: NAAM with C and 0 gives 1, but with 10 it gives 0, because the field is 30 wide. NAA
// shows that part of a name is not enough.
TEST(DbServerFields, VeldNrMatchesNameTypeAndLength) {
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(fiveTable()), Mode::Shared).ok());
    const VeldCase cases[] = {
        {"naam", "c", 0, 1}, {"NAAM", "C", 30, 1},  {"NAAM", "C", 10, 0},  {"NAAM", "", 0, 0},
        {"NAA", "C", 0, 0},  {"bedrag", "N", 8, 2}, {"BEDRAG", "C", 0, 0}, {"OPMERK", "m", 0, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.VeldNr(c.name, c.type, c.len), c.expected) << c.name << c.type << c.len;
}

TEST(DbServerFields, RecordArrayCopiesOneRecordToAnother) {
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(fiveTable()), Mode::Shared).ok());
    ASSERT_TRUE(s.goTo(1).ok());
    const Array rec = s.Record2Array();
    ASSERT_EQ(rec.size(), 5u);
    // Each element is a pair of type letter and value. The array counts from 0 and fieldGet from
    // 1, so rec[1] is the field that fieldGet(2) reads.
    EXPECT_EQ(rec[1].asArray()->at(0).asString(), "N");
    EXPECT_DOUBLE_EQ(rec[1].asArray()->at(1).asNumber(), 12.5);

    ASSERT_TRUE(s.goTo(2).ok());
    // The table is open shared, so the record must be locked before Array2Record may write to it.
    ASSERT_TRUE(s.rLock().ok());
    EXPECT_TRUE(s.Array2Record(rec));
    EXPECT_TRUE(test::ui().boxes().empty());
    // Only the first six characters are compared, so filling up to the field width of 30 plays no
    // part.
    EXPECT_EQ(s.fieldGet(1).asString().substr(0, 6), "Jansen");
    EXPECT_DOUBLE_EQ(s.fieldGet(2).asNumber(), 12.5);
    EXPECT_EQ(s.fieldGet(3).asDate(), Date::fromYmd(2024, 3, 1));
    EXPECT_TRUE(s.fieldGet(4).asLogic());
    EXPECT_EQ(s.fieldGet(5).asString(), "memo 1");
}

// Two kinds of mismatch have different results. A wrong number of elements is refused before the
// first write; a wrong type letter skips that one field, while the others are written. Both return
// false and show a message.
TEST(DbServerFields, Array2RecordRefusesAWrongShape) {
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(fiveTable()), Mode::Shared).ok());
    ASSERT_TRUE(s.goTo(2).ok());
    ASSERT_TRUE(s.rLock().ok());
    Array rec = s.Record2Array();
    rec[0] = Value::array({Value("C"), Value("Nieuw")});

    // Four elements for five fields. The new name is already in rec[0], so finding Pietersen
    // afterwards proves that the count was checked first.
    Array shorter(rec.begin(), rec.end() - 1);
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(s.Array2Record(shorter));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, "Struktuur van bestand en record-info is niet gelijk.");
    EXPECT_EQ(s.fieldGet(1).asString().substr(0, 9), "Pietersen");  // nothing written

    test::ui().clear();
    rec[1] = Value::array({Value("C"), Value("99")});  // wrong letter for BEDRAG
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(s.Array2Record(rec));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text,
              "Struktuur van veld 2 in bestand en record-info is niet gelijk.");
    EXPECT_EQ(s.fieldGet(1).asString().substr(0, 5), "Nieuw");  // the others are written
    EXPECT_DOUBLE_EQ(s.fieldGet(2).asNumber(), 3.0);
}

// A refused write returns false without a message box; the reason goes to the trace, which is why
// the test mode is switched on.
TEST(DbServerFields, Array2RecordFailsWhenTheTableRefusesAWrite) {
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(fiveTable()), Mode::Shared).ok());
    ASSERT_TRUE(s.goTo(2).ok());
    Array rec = s.Record2Array();
    rec[0] = Value::array({Value("C"), Value("Nieuw")});
    TestVersie(true);

    struct Case {
        const char* label;
        bool lock;
        Value bedrag;
    };
    // The order matters: nothing in the loop releases the lock, so the unlocked case has to come
    // first. It also needs the old name still in the record.
    const Case cases[] = {
        {"shared table, record not locked", false, Value(3.0)},
        {"a number too wide for N 8.2", true, Value(123456789.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ui().clear();
        if (c.lock) {
            ASSERT_TRUE(s.rLock().ok());
        }
        // 123456789 has nine digits before the point, already more than the whole field width of
        // 8, so the value cannot be stored. In the unlocked case the number is the one already
        // there, so only the missing lock can cause the failure.
        rec[1] = Value::array({Value("N"), c.bedrag});
        EXPECT_FALSE(s.Array2Record(rec));
        EXPECT_TRUE(test::ui().boxes().empty());
        ASSERT_FALSE(test::ui().traces().empty());
        EXPECT_NE(test::ui().traces()[0].text.find("FIVE.DBF"), std::string::npos)
            << test::ui().traces()[0].text;
        EXPECT_DOUBLE_EQ(s.fieldGet(2).asNumber(), 3.0);
        // Unlocked, not even the matching name was written.
        if (!c.lock) {
            EXPECT_EQ(s.fieldGet(1).asString().substr(0, 9), "Pietersen");
        }
    }
}

// A table without a memo field counts only its own file; with one, the size is the sum of both
// files. The last check keeps the sum from passing with an empty memo file.
TEST(DbServerFields, DiskSizeCountsTheMemoFile) {
    const std::string plain = test::makeTable("PLAIN.DBF", {{"NAAM", 'C', 10, 0}}, {{Value("a")}});
    const std::string memo = fiveTable();
    DbServer a, b;
    ASSERT_TRUE(a.open(test::osPath(plain), Mode::Shared).ok());
    ASSERT_TRUE(b.open(test::osPath(memo), Mode::Shared).ok());
    EXPECT_EQ(a.DiskSize(), fs::file_size(plain));
    EXPECT_EQ(b.DiskSize(), fs::file_size(memo) + fs::file_size(b.memoPath().bytes()));
    EXPECT_GT(fs::file_size(b.memoPath().bytes()), 0u);
}

// A mode outside 0 to 4 does not fail: it gives question marks followed by the number itself.
TEST(DbServerFields, ConcurrencyControlAsText) {
    const std::pair<int, const char*> cases[] = {{0, "ccNone"},   {1, "ccOptimistic"},
                                                 {2, "ccStable"}, {3, "ccRepeatable"},
                                                 {4, "ccFile"},   {7, "??  7"}};
    DbServer s;
    for (const auto& [mode, text] : cases) {
        s.setConcurrencyControl(mode);
        EXPECT_EQ(s.ConcurrecnyControlText(), text);
    }
}

// ---- creating tables ----

const std::vector<FieldDesc> kDesc = {{"", "NAAM", {"C", 20, 0}}, {"", "BEDRAG", {"N", 10, 2}}};

TEST(MaakDbf, CreatesAMissingTableInTheDefaultFolderQuietly) {
    resetDefaultDbfDirForTests();
    test::CwdGuard cwd(test::tempDir());
    // Called after the working folder has changed, so that the temporary folder becomes the
    // default. The reset above drops the folder an earlier test may have set. Without this call,
    // MaakDbf shows the warning tested further down.
    DefaultDbfDir(true);
    DbServer s;
    EXPECT_TRUE(s.MaakDbf("NIEUW.DBF", kDesc, "DBFNTX"));
    EXPECT_TRUE(test::ui().boxes().empty());
    EXPECT_EQ(statusWindow(), nullptr);
    // A second server reads the table back, so the check rests on what is in the file and not on
    // the state of the server that made it.
    DbServer t;
    ASSERT_TRUE(t.open(test::osPath(test::tempDir() / "NIEUW.DBF"), Mode::Shared).ok());
    EXPECT_EQ(t.VeldNr("BEDRAG", "N", 10), 2);
    EXPECT_EQ(t.fields()[1].decimals, 2);
}

// The checks fix what the ready-made descriptions yield. The first figure in their names is not
// always the width: fsNumeriek_2_0 gives a field 12 wide with 2 decimals, and fsNumeriek_6_2 one 6
// wide with 2 decimals.
TEST(MaakDbf, TakesTheReadyMadeFieldDescriptions) {
    resetDefaultDbfDirForTests();
    test::CwdGuard cwd(test::tempDir());
    DefaultDbfDir(true);
    const std::vector<FieldDesc> desc = {{"", "DATUM", fsDatum()},
                                         {"", "BEDRAG", fsNumeriek_2_0()},
                                         {"", "KLEIN", fsNumeriek_6_2()}};
    DbServer s;
    ASSERT_TRUE(s.MaakDbf("SPECS.DBF", desc));
    DbServer t;
    ASSERT_TRUE(t.open(test::osPath(test::tempDir() / "SPECS.DBF"), Mode::Shared).ok());
    EXPECT_EQ(t.VeldNr("DATUM", "D", 8), 1);
    EXPECT_EQ(t.VeldNr("BEDRAG", "N", 12), 2);
    EXPECT_EQ(t.VeldNr("KLEIN", "N", 6), 3);
    EXPECT_EQ(t.fields()[1].decimals, 2);
    EXPECT_EQ(t.fields()[2].decimals, 2);
}

// No default folder is set after the reset, so the table is still made, but only after a message
// that names the current folder.
TEST(MaakDbf, WarnsBeforeCreatingOutsideTheDefaultFolder) {
    resetDefaultDbfDirForTests();
    test::CwdGuard cwd(test::tempDir());
    test::ui().answerBox(IDOK);
    DbServer s;
    EXPECT_TRUE(s.MaakDbf("ANDERS.DBF", kDesc));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_NE(
        test::ui().boxes()[0].text.find("wordt direkt na deze melding gemaakt in " + CurDriveDir()),
        std::string::npos);
    EXPECT_TRUE(fs::exists(test::tempDir() / "ANDERS.DBF"));
}

// An existing table gives false without a message, whether it is named by file name alone or by
// full path. Comparing the bytes before and after shows that the file was not made anew.
TEST(MaakDbf, LeavesAnExistingTableAlone) {
    const std::string path = test::makeTable("BESTAAT.DBF", {{"X", 'C', 5, 0}}, {{Value("abc")}});
    const std::string before = test::readFile(path);
    test::CwdGuard cwd(test::tempDir());
    DbServer s;
    EXPECT_FALSE(s.MaakDbf("BESTAAT.DBF", kDesc));
    EXPECT_FALSE(s.MaakDbf(path, kDesc));
    EXPECT_TRUE(test::ui().boxes().empty());
    EXPECT_EQ(test::readFile(path), before);
}

TEST(MaakDbf, RefusesAFolderWithoutWriteRightsWithAWarning) {
    // Every probe name is taken before it can be made: the folder counts as not writable.
    setProbeHookForTests([](const std::string& probe) { test::writeFile(probe, "bezet"); });
    const std::pair<bool, const char*> cases[] = {
        {true, "<.><.>U heeft geen schrijfrechten in deze map. Deze"},
        {false,
         "<.><.>U heeft geen schrijfrechten in deze map en dit is niet de standaard data-map."},
    };
    for (const auto& [isDefault, ending] : cases) {
        SCOPED_TRACE(isDefault);
        resetDefaultDbfDirForTests();
        test::CwdGuard cwd(test::tempDir());
        // Only this call separates the two cases; it decides which ending the warning gets.
        if (isDefault) DefaultDbfDir(true);
        test::ui().clear();
        test::ui().answerBox(IDOK);
        DbServer s;
        EXPECT_FALSE(s.MaakDbf("X.DBF", kDesc));
        ASSERT_EQ(test::ui().boxes().size(), 1u);
        std::string expected =
            std::string("WAARSCHUWING:<.><.>X.DBF zou moeten worden gemaakt in ") + CurDriveDir() +
            ending;
        // Turns the line break marks into the breaks the box shows. The search may restart at the
        // beginning each time, since the replacement contains no mark and every round removes one.
        for (auto at = expected.find("<.>"); at != std::string::npos; at = expected.find("<.>"))
            expected.replace(at, 3, "\r\n");
        // Compares only as many characters as are expected, so the text after the chosen ending is
        // left open.
        EXPECT_EQ(test::ui().boxes()[0].text.substr(0, expected.size()), expected);
        EXPECT_FALSE(fs::exists(test::tempDir() / "X.DBF"));
        EXPECT_EQ(statusWindow(), nullptr);
    }
    // An empty hook ends the blocking of probe names; left in place, it would make folders in
    // later tests count as not writable too.
    setProbeHookForTests({});
}

TEST(MaakDbf, GivesUpAfterFiveSecondsOfFailedCreates) {
    // A steady clock that moves on with every sleep.
    auto now = SteadyClock::time_point{};
    // The first function tells the time, the second stands in for sleeping and only adds the
    // duration. The five seconds of retries therefore take almost no real time.
    setSteadyClock([&] { return now; }, [&](SteadyClock::duration d) { now += d; });
    resetDefaultDbfDirForTests();
    test::CwdGuard cwd(test::tempDir());
    DefaultDbfDir(true);
    DbServer s;
    // Q is not a valid field type, so every attempt to create the table fails and only the time
    // limit can end the retries.
    const std::vector<FieldDesc> bad = {{"", "NAAM", {"Q", 5, 0}}};
    EXPECT_FALSE(s.MaakDbf("FOUT.DBF", bad));
    EXPECT_GT(now - SteadyClock::time_point{}, std::chrono::seconds(5));
    EXPECT_LT(now - SteadyClock::time_point{}, std::chrono::seconds(6));
    EXPECT_EQ(statusWindow(), nullptr);
    // The functions refer to the local variable now, so they must be taken out before it goes out
    // of scope.
    setSteadyClock({}, {});
}

// ---- waiting operations ----

class WaitTest : public ::testing::Test {
protected:
    // Opens the same table twice, so that a lock of holder_ stands in the way of waiter_ as
    // another user's would. A failing ASSERT in here makes GoogleTest skip the test body.
    void SetUp() override {
        path_ =
            test::makeTable("WACHT.DBF", {{"NAAM", 'C', 10, 0}}, {{Value("een")}, {Value("twee")}});
        ASSERT_TRUE(holder_.open(test::osPath(path_), Mode::Shared).ok());
        ASSERT_TRUE(waiter_.open(test::osPath(path_), Mode::Shared).ok());
        setSteadyClock([this] { return now_; },
                       [this](SteadyClock::duration d) {
                           now_ += d;
                           // The release happens inside the waiter's own sleep, which keeps the
                           // test to one thread with a fixed course. Without a value in releaseAt_
                           // the lock is held for good. An operation that never slept would never
                           // see it released.
                           if (releaseAt_ && now_ - SteadyClock::time_point{} >= *releaseAt_)
                               holder_.unlock();
                       });
    }
    // The clock functions hold a pointer to this fixture, so they have to go before the fixture is
    // destroyed.
    void TearDown() override { setSteadyClock({}, {}); }
    // Seconds of simulated time since zero; it grows only when the code under test sleeps.
    double elapsed() const {
        return std::chrono::duration<double>(now_ - SteadyClock::time_point{}).count();
    }

    std::string path_;
    DbServer holder_, waiter_;
    SteadyClock::time_point now_{};
    // Moment of release, counted from time zero and not from the start of the wait. Empty means
    // holder_ keeps its lock.
    std::optional<std::chrono::seconds> releaseAt_;
};

TEST_F(WaitTest, ALockReleasedAfterTwoSecondsIsWaitedFor) {
    releaseAt_ = std::chrono::seconds(2);
    struct Op {
        const char* label;
        std::function<bool(DbServer&)> run;
    };
    const Op ops[] = {
        {"file lock", [](DbServer& s) { return s.WachtFLock(); }},
        {"record lock", [](DbServer& s) { return s.WachtRLock(1); }},
        {"append", [](DbServer& s) { return s.WachtAppend(); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.label);
        // Back to zero for each operation. Otherwise the clock would already be past releaseAt_,
        // and the first sleep would release the lock without the two seconds of waiting.
        now_ = {};
        ASSERT_TRUE(holder_.fLock().ok());
        EXPECT_TRUE(op.run(waiter_));
        // At least 2.0 shows that the lock was really waited for; less than 2.5 shows that it is
        // tried again soon after the release.
        EXPECT_GE(elapsed(), 2.0);
        EXPECT_LT(elapsed(), 2.5);
        EXPECT_EQ(statusWindow(), nullptr);
        // The status window paints; user input waits until the operation is over.
        EXPECT_GT(test::ui().inputlessPumps(), 0);
        EXPECT_EQ(test::ui().pumps(), 0);
        waiter_.commit();
        // Gives up the lock just obtained, or the file lock of holder_ would be refused in the
        // next round.
        waiter_.unlock();
    }
}

// releaseAt_ stays empty, so only the time limit ends the wait. The upper bound of 5.5 checks that
// giving up comes soon after the fifth second.
TEST_F(WaitTest, AHeldLockGivesUpAfterFiveSeconds) {
    ASSERT_TRUE(holder_.fLock().ok());
    EXPECT_FALSE(waiter_.WachtFLock());
    EXPECT_GT(elapsed(), 5.0);
    EXPECT_LT(elapsed(), 5.5);
    EXPECT_EQ(statusWindow(), nullptr);
    EXPECT_TRUE(test::ui().boxes().empty());  // the caller reports
}

// Waiting helps only when somebody else's lock is in the way. A read-only table or a record number
// past the end will not change with time, so these must return false without one sleep.
TEST_F(WaitTest, FailuresOtherThanALockFailAtOnce) {
    DbServer reader;
    ASSERT_TRUE(reader.open(test::osPath(path_), Mode::ReadOnly).ok());
    struct Op {
        const char* label;
        std::function<bool()> run;
    };
    const Op ops[] = {
        {"file lock, read-only", [&] { return reader.WachtFLock(); }},
        {"record lock, read-only", [&] { return reader.WachtRLock(1); }},
        {"append, read-only", [&] { return reader.WachtAppend(); }},
        {"record lock past the end", [&] { return waiter_.WachtRLock(99); }},
    };
    // Another user's lock is there too: it must not make these wait.
    ASSERT_TRUE(holder_.fLock().ok());
    for (const auto& op : ops) {
        SCOPED_TRACE(op.label);
        now_ = {};
        EXPECT_FALSE(op.run());
        // Exactly zero: a single sleep, however short, would already have moved the clock.
        EXPECT_EQ(elapsed(), 0.0);
        EXPECT_EQ(statusWindow(), nullptr);
    }
    // No pumping either, so no status window was painted in between.
    EXPECT_EQ(test::ui().inputlessPumps(), 0);
}

// The lock is obtained at the first attempt, so the clock does not move. Without an argument the
// current record is the one locked.
TEST_F(WaitTest, AFreeLockOpensNoStatusWindow) {
    EXPECT_TRUE(waiter_.WachtRLock());
    EXPECT_EQ(elapsed(), 0.0);
    EXPECT_TRUE(waiter_.isLocked(waiter_.recNo()));
}

// Number 0 means the current record. Any other number first moves there, so after WachtRLock(1)
// the server stands on record 1 and the lock on record 2 is gone.
TEST_F(WaitTest, RLockWithoutNumberLocksTheCurrentRecord) {
    ASSERT_TRUE(waiter_.goTo(2).ok());
    EXPECT_TRUE(waiter_.WachtRLock(0));
    EXPECT_EQ(waiter_.recNo(), 2u);
    EXPECT_TRUE(waiter_.isLocked(2));
    EXPECT_TRUE(waiter_.WachtRLock(1));
    EXPECT_EQ(waiter_.recNo(), 1u);
    EXPECT_TRUE(waiter_.isLocked(1));
    EXPECT_FALSE(waiter_.isLocked(2));  // released first
}

// The argument says whether earlier locks are released, and the default is to release them. The
// table starts with two records, so the first append stands on record 3 and the second brings the
// count to 4.
TEST_F(WaitTest, AppendKeepsOtherLocksOnlyWhenAsked) {
    ASSERT_TRUE(waiter_.goTo(1).ok());
    ASSERT_TRUE(waiter_.rLock().ok());
    EXPECT_TRUE(waiter_.WachtAppend(false));
    EXPECT_TRUE(waiter_.isLocked(1));
    EXPECT_EQ(waiter_.recNo(), 3u);
    EXPECT_TRUE(waiter_.WachtAppend());
    EXPECT_FALSE(waiter_.isLocked(1));
    EXPECT_EQ(waiter_.recCount(), 4u);
}

// Deleting only sets a mark: the server stays on the record, which can still be read and asked for
// that mark.
TEST_F(WaitTest, DeleteMarksTheCurrentRecord) {
    ASSERT_TRUE(waiter_.goTo(1).ok());
    ASSERT_TRUE(waiter_.rLock().ok());
    EXPECT_TRUE(waiter_.WachtDelete());
    EXPECT_EQ(waiter_.recNo(), 1u);
    EXPECT_TRUE(waiter_.deleted());
}

// One skip past the last record leaves no current record to mark, so the call returns false. Both
// existing records are then visited to see that neither was marked in its place.
TEST_F(WaitTest, DeleteAtTheEndDeletesNothing) {
    ASSERT_TRUE(waiter_.goBottom().ok());
    waiter_.skip();
    ASSERT_TRUE(waiter_.eof());
    EXPECT_FALSE(waiter_.WachtDelete());
    EXPECT_FALSE(waiter_.goTo(1).ok() && waiter_.deleted());
    EXPECT_FALSE(waiter_.goTo(2).ok() && waiter_.deleted());
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

// A copy in the order of an index whose keys are not in byte order (two keys
// swapped in a leaf) ends, with every record once.
TEST(DbServerCopy, CopyInTheOrderOfAnUnorderedIndexEnds) {
    // The names are a shuffle without duplicates: 7 and 300 have no common factor, so i * 7 % 300
    // takes each value from 0 to 299 once. Record 44, with i = 43, gives 301 % 300 = 1 and so
    // N1001.
    std::vector<Array> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({Value("N" + std::to_string(1000 + i * 7 % 300)), Value(double(i)),
                        Value(Date()), Value(true), Value("")});
    const std::string path = test::makeTable("ORDE.DBF", kFive, rows);
    const std::string ntx = (test::tempDir() / "ORDE.NTX").string();
    {
        // In a block of its own, so that the table and its index are closed before the index file
        // is changed byte by byte below.
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), Mode::Exclusive));
        ASSERT_TRUE(t.createIndex(test::osPath(ntx), "NAAM"));
    }
    std::string b = test::readFile(ntx);
    test::swapTwoKeys(b);
    test::writeFile(ntx, b);

    DbServer server;
    ASSERT_TRUE(server.open(test::osPath(path), Mode::Exclusive));
    ASSERT_TRUE(server.SetIndex(ntx));
    const std::string target = (test::tempDir() / "KOPIE.DBF").string();
    ASSERT_TRUE(server.CopyDB(target));
    DbfTable copy;
    ASSERT_TRUE(copy.open(test::osPath(target), Mode::ReadOnly));
    EXPECT_EQ(copy.recCount(), 300u);
    // A set drops duplicates. 300 records with 300 different names therefore means that none was
    // copied twice and none was left out.
    std::set<std::string> names;
    for (uint32_t n = 1; n <= copy.recCount(); ++n) {
        ASSERT_TRUE(copy.goTo(n));
        names.insert(copy.fieldGet(1).asString());
    }
    EXPECT_EQ(names.size(), 300u);
}

// A copy in the order of an index out of date (one record's name changed in
// the table alone, its key moved past the others) copies every record or
// fails with the reason, leaving no file; the record stays.
TEST(DbServerCopy, CopyInTheOrderOfAnIndexOutOfDateIsWholeOrRefused) {
    std::vector<Array> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({Value("N" + std::to_string(10 + i)), Value(double(i)), Value(Date()),
                        Value(true), Value("")});
    const std::string path = test::makeTable("OUD.DBF", kFive, rows);
    const std::string ntx = (test::tempDir() / "OUD.NTX").string();
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), Mode::Exclusive));
        ASSERT_TRUE(t.createIndex(test::osPath(ntx), "NAAM"));
        // Closed and opened again without the index, so that the change below reaches the table
        // alone. The index still holds N12 for record 3, while the table now says Z.
        t.close();
        ASSERT_TRUE(t.open(test::osPath(path), Mode::Exclusive));
        ASSERT_TRUE(t.goTo(3));
        ASSERT_TRUE(t.fieldPut(1, "Z"));
    }
    for (const Mode mode : {Mode::Exclusive, Mode::Shared}) {
        DbServer server;
        ASSERT_TRUE(server.open(test::osPath(path), mode));
        ASSERT_TRUE(server.SetIndex(ntx));
        // A place in the middle, so the check after the copy can tell a restored position from one
        // left at the start or the end.
        ASSERT_TRUE(server.goTo(6));
        const std::string target = (test::tempDir() / "KOPIE.DBF").string();
        // Both outcomes are accepted. A successful copy must hold all ten records, and a refusal
        // must give the reason and leave nothing behind.
        const DbfStatus s = server.CopyDB(target);
        if (s) {
            DbfTable copy;
            ASSERT_TRUE(copy.open(test::osPath(target), Mode::ReadOnly));
            EXPECT_EQ(copy.recCount(), 10u);
        } else {
            EXPECT_NE(s.description().find("out of date"), std::string::npos) << s.description();
            // The three files are the table, its memo file and the index; a fourth would be a
            // remainder of the failed copy.
            EXPECT_EQ(std::distance(fs::directory_iterator(test::tempDir()), {}), 3);
        }
        EXPECT_EQ(server.recNo(), 6u);
        // Clears the target for the next mode, where the count of three has to hold again.
        // Removing a file that does not exist is no error here.
        fs::remove(target);
        fs::remove(test::tempDir() / "KOPIE.DBT");
    }
}

}  // namespace
}  // namespace zorv
