// Access databases read by the reader process: damaged files, readers that
// crash, hang or send garbage, and the limits from the settings.

#include "platform/sql/reader_process.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "platform/runtime/clock.h"
#include "platform/settings/settings.h"
#include "platform/sql/mdb_source.h"
#include "platform/sql/sql_list_tables.h"
#include "sql_test_support.h"
#include "support/zorv_test.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

const std::string accessDriver = "Driver=Microsoft Access Driver (*.mdb);Dbq=";

void settings(const std::string& sql) {
    writeFile(fs::path(std::getenv("XDG_CONFIG_HOME")) / "zorv" / "zorv.ini", "[SQL]\n" + sql);
    Settings::instance().reload();
}

// A reader program: a shell script that does `body` (the real reader is $REAL).
OsPath fakeReader(const std::string& body) {
    const fs::path path = tempDir() / "reader.sh";
    writeFile(path, "#!/bin/sh\nREAL='" +
                        sql::ReaderProcess::besideLibrary(pathToUtf8("zorv_mdb_reader")).bytes() +
                        "'\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return test::osPath(path);
}

std::string damagedPrefix(const std::string& file) {
    return "The file " + file + " is damaged or not a valid Access file (";
}

// The status names the file and one of `reasons`, in the one form.
void expectDamaged(const std::string& status, const std::string& file,
                   const std::vector<std::string>& reasons) {
    EXPECT_EQ(status.rfind(damagedPrefix(file), 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() < 2 ? 0 : status.size() - 2), ").") << status;
    bool found = false;
    for (const auto& r : reasons) found = found || status.find(r) != std::string::npos;
    EXPECT_TRUE(found) << status;
}

// No reader process is left running or unreaped.
void expectNoChildren() {
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

class ReaderFixture : public ::testing::Test {
protected:
    void TearDown() override { sql::MdbSource::setReaderProgram(OsPath()); }
};

}  // namespace

TEST(ReaderLimits, ComeFromTheSettings) {
    struct Case {
        const char* ini;
        uint64_t megabytes;
        int seconds;
    };
    const Case cases[] = {
        {"", 1024, 60},
        {"ReaderMemoryMB=256\nReaderSeconds=5\n", 256, 5},
        {"ReaderMemoryMB=-3\nReaderSeconds=abc\n", 1024, 60},
        {"ReaderMemoryMB=0\nReaderSeconds=10s\n", 1024, 60},
        {"ReaderMemoryMB=99999999999999999999\nReaderSeconds=0\n", 1024, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        settings(c.ini);
        const auto l = sql::ReaderLimits::fromSettings();
        EXPECT_EQ(l.memoryBytes, c.megabytes << 20);
        EXPECT_EQ(l.seconds, c.seconds);
    }
}

// Zeroed 4 KB pages (what a bad disk leaves) make libmdb loop or grow without
// end; each ends in the status, within the lowered limits, and the
// program goes on with the intact file.
TEST_F(ReaderFixture, ZeroedPagesEndInTheStatusWithinTheLimits) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
    const std::string whole = readFile(file);
    struct Case {
        size_t page;
        int megabytes;
        std::vector<std::string> reasons;
    };
    // On a busy machine the wait for an answer may run out first.
    const std::string wait = "no answer from the reader within 3 s";
    const Case cases[] = {
        // it grows too, more slowly: which limit it meets first depends on the machine
        {368, 256, {"processor time of 3 s", "at its memory limit of 256 MB", wait}},
        {372, 64, {"at its memory limit of 64 MB", wait}},
        {421, 64, {"at its memory limit of 64 MB", wait}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        settings("ReaderMemoryMB=" + std::to_string(c.megabytes) + "\nReaderSeconds=3\n");
        std::string damaged = whole;
        ASSERT_LE((c.page + 1) * 4096, damaged.size());
        damaged.replace(c.page * 4096, 4096, std::string(4096, '\0'));
        const auto copy =
            writeFile(tempDir() / ("page" + std::to_string(c.page) + ".mdb"), damaged);
        SQLConnection conn;
        EXPECT_FALSE(conn.DriverConnect(nullptr, 3, accessDriver + copy.string()));
        expectDamaged(conn.status().description(), copy.string(), c.reasons);
        expectNoChildren();
    }
    SQLConnection conn;
    ASSERT_TRUE(conn.DriverConnect(nullptr, 3, accessDriver + file));
    SQLSelect s("SELECT COUNT(*) FROM [Order Details]", conn);
    EXPECT_EQ(s.getData(1), Value(2155)) << s.status().description();
}

TEST_F(ReaderFixture, AReaderThatFailsOnTheCatalogueGivesTheStatus) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
    struct Case {
        const char* what;
        std::string body;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"crash", "kill -SEGV $$", "the reader crashed with a memory access fault"},
        {"abort", "kill -ABRT $$", "the reader crashed with an abort"},
        {"killed", "kill -KILL $$", "the reader crashed with a kill signal"},
        {"processor time", "kill -XCPU $$", "the reader used up its processor time of 60 s"},
        {"exit code", "exit 7", "the reader ended with code 7"},
        {"no answer, clean exit", "exit 0", "malformed: it ends early"},
        {"garbage", "printf 'hello, this is no answer'", "malformed: unknown message"},
        {"huge message", "printf 'C\\377\\377\\377\\177'",
         "malformed: a message of 2147483647 bytes"},
        {"lying count", "printf 'C\\004\\000\\000\\000\\377\\377\\377\\377'",
         "malformed: the catalogue does not decode"},
        {"cut message", "printf 'C\\144\\000\\000\\000abc'", "malformed: it ends early"},
        {"rows instead of a catalogue", "printf 'B\\004\\000\\000\\000\\000\\000\\000\\000'",
         "malformed: the catalogue does not decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql::MdbSource::setReaderProgram(fakeReader(c.body));
        SQLConnection conn;
        EXPECT_FALSE(conn.DriverConnect(nullptr, 3, accessDriver + file));
        expectDamaged(conn.status().description(), file, {c.reason});
        expectNoChildren();
    }
    sql::MdbSource::setReaderProgram(test::osPath(tempDir() / "no-such-reader"));
    SQLConnection conn;
    EXPECT_FALSE(conn.DriverConnect(nullptr, 3, accessDriver + file));
    EXPECT_NE(conn.status().description().find("cannot be started"), std::string::npos)
        << conn.status().description();
}

// A reader that fails after the catalogue: the SELECT ends in the status on
// the direct road and through the engine alike.
TEST_F(ReaderFixture, AReaderThatFailsOnTheRowsGivesTheStatus) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
    struct Case {
        const char* what;
        std::string rows;  // what the reader does for the rows
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"killed", "kill -KILL $$", "a kill signal"},
        {"cut after the fields", "\"$REAL\" \"$@\" | dd bs=1 count=2000 status=none",
         "malformed: it ends early"},
        {"garbage fields", "printf 'Hxxxx'", "malformed: a message of"},
        {"fields that do not decode", "printf 'H\\001\\000\\000\\000\\377'",
         "malformed: the table's fields do not decode"},
        {"rows that do not decode", "printf 'H\\004\\000\\000\\000\\000\\000\\000\\000'",
         ""},  // a table without fields is another table: "cannot be read"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql::MdbSource::setReaderProgram(
            fakeReader("[ \"$3\" = catalogue ] && exec \"$REAL\" \"$@\"\n" + c.rows));
        SQLConnection conn;
        ASSERT_TRUE(conn.DriverConnect(nullptr, 3, accessDriver + file))
            << conn.status().description();
        for (const char* where : {"", " WHERE 1"}) {
            SQLSelect s(std::string("SELECT * FROM [Order Details]") + where, conn);
            while (!s.eof()) s.skip();
            EXPECT_TRUE(s.status().failed()) << where;
            if (c.reason.empty())
                EXPECT_NE(s.status().description().find("The table Order Details cannot be read."),
                          std::string::npos)
                    << s.status().description();
            else
                expectDamaged(s.status().description(), file, {c.reason});
        }
        expectNoChildren();
    }
}

// A reader that never answers is stopped at the time limit; window events
// run while the program waits.  The steady clock runs ahead by 5 s a call.
TEST_F(ReaderFixture, AReaderThatNeverAnswersIsStoppedWhileEventsRun) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
    settings("ReaderSeconds=20\n");
    auto now = SteadyClock::now();
    setSteadyClock([&now] { return now += std::chrono::seconds(5); });
    sql::MdbSource::setReaderProgram(fakeReader("exec sleep 300"));
    SQLConnection conn;
    EXPECT_FALSE(conn.DriverConnect(nullptr, 3, accessDriver + file));
    setSteadyClock({});
    expectDamaged(conn.status().description(), file, {"no answer from the reader within 20 s"});
    EXPECT_GT(test::ui().pumps(), 0);
    expectNoChildren();
}

// A scan stopped early (the next block already asked for) starts again from
// the first row: the reader's answers stay in step with the commands.
TEST(MdbReader, ScansStoppedEarlyStartAgainFromTheFirstRow) {
    ZORV_REQUIRE_SHARED_FIXTURE(file, "mdb/nwind.mdb");
    SQLConnection conn;
    ASSERT_TRUE(conn.DriverConnect(nullptr, 3, accessDriver + file));
    SQLSelect s(
        "SELECT s.ShipperID, (SELECT d.OrderID FROM [Order Details] d WHERE d.OrderID > 10247 + "
        "s.ShipperID LIMIT 1), EXISTS (SELECT 1 FROM Orders o WHERE o.OrderID = 11075 + "
        "s.ShipperID) FROM Shippers s ORDER BY s.ShipperID",
        conn);
    ASSERT_EQ(s.numResultColumns(), 3) << s.status().description();
    const auto rows = allRows(s);
    EXPECT_FALSE(s.status().failed()) << s.status().description();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][1], Value(static_cast<int>(10249 + i)));
        EXPECT_EQ(rows[i][2], Value(i < 2 ? 1 : 0));  // the last order is 11077
    }
}

// The catalogue is read once while the file stays the same: a new connection
// (each SELECT has one) starts no reader for it; a changed file is read again.
TEST_F(ReaderFixture, TheCatalogueIsReadAgainOnlyWhenTheFileChanges) {
    ZORV_REQUIRE_SHARED_FIXTURE(fixture, "mdb/nwind.mdb");
    const fs::path copy = tempDir() / "starts.mdb", log = tempDir() / "starts.log";
    fs::copy_file(fixture, copy, fs::copy_options::overwrite_existing);
    sql::MdbSource::setReaderProgram(
        fakeReader("echo \"$3\" >> '" + log.string() + "'\nexec \"$REAL\" \"$@\""));
    auto connectAndCount = [&] {
        SQLConnection conn;
        EXPECT_TRUE(conn.DriverConnect(nullptr, 3, accessDriver + copy.string()))
            << conn.status().description();
        SQLSelect s("SELECT COUNT(*) FROM Shippers", conn);
        EXPECT_EQ(s.getData(1), Value(3)) << s.status().description();
    };
    connectAndCount();
    connectAndCount();
    EXPECT_EQ(readFile(log), "catalogue\nrows\nrows\n");

    // the same size, another time of change
    fs::last_write_time(copy, fs::last_write_time(copy) - std::chrono::hours(1));
    connectAndCount();
    EXPECT_EQ(readFile(log), "catalogue\nrows\nrows\ncatalogue\nrows\n");
    expectNoChildren();
}
