// The binary file object: closed-file behaviour, typed reads, block copies,
// the 2 GiB limit and the last-write date and time words.

#include "lib/zip/kiv_file_bin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "lib/zip/kiv_dates.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

using test::readFile;
using test::tempDir;
using test::writeFile;

// Runs KivFileBin against real files in the temporary folder and checks return value, error code,
// size and position after each kind of operation. An object starts closed and keeps its own error
// code; operations on it while closed give neutral results. Open or Create makes it usable, reads
// and writes move one shared position, and Close allows the same object to be opened again. The
// later tests cover block copies, the size limit and last-write times, which also work through a
// closed object by its path.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

TEST(KivFileBin, EveryOperationOnAClosedFileFailsSoftlyWithSix) {
    const std::string path = writeFile(tempDir() / "closed.bin", "0123456789").string();
    struct Case {
        const char* what;
        std::function<bool(KivFileBin&)> neutral;  // the operation gave its neutral result
    };
    // The cases capture buf and text by reference and expect them unchanged, so a read that
    // touched its target before noticing the closed file would fail here or in a later case.
    char buf[4] = {'x', 'x', 'x', 'x'};
    std::string text = "kept";
    const Case cases[] = {
        {"ReadBlock", [&](KivFileBin& f) { return f.ReadBlock(buf, 4) == 0 && buf[0] == 'x'; }},
        {"ReadBlock 0", [&](KivFileBin& f) { return f.ReadBlock(buf, 0) == 0; }},
        {"ReadBuffer", [&](KivFileBin& f) { return f.ReadBuffer(buf, 4) == 0; }},
        {"ReadStr", [](KivFileBin& f) { return f.ReadStr(4).empty(); }},
        {"Read", [&](KivFileBin& f) { return f.Read(text) == 0 && text == "kept"; }},
        {"ReadText", [&](KivFileBin& f) { return f.ReadText(text, 2) == 0 && text == "kept"; }},
        {"ReadLine", [](KivFileBin& f) { return f.ReadLine().empty(); }},
        {"ReadDWord", [](KivFileBin& f) { return f.ReadDWord() == 0; }},
        {"EOF", [](KivFileBin& f) { return f.Eof(); }},
        {"WriteBlock", [](KivFileBin& f) { return f.WriteBlock("ab", 2) == 0; }},
        {"WriteBlock 0", [](KivFileBin& f) { return f.WriteBlock("ab", 0) == 0; }},
        {"Write", [](KivFileBin& f) { return f.Write("abc") == 0; }},
        {"WriteLine", [](KivFileBin& f) { return f.WriteLine("abc") == 0; }},
        {"Seek", [](KivFileBin& f) { return f.Seek(5, 0) == 0; }},
        {"GoBottom", [](KivFileBin& f) { return f.GoBottom() == 0; }},
        {"Rewind", [](KivFileBin&) { return true; }},
        {"Commit", [](KivFileBin& f) { return f.Commit() == 6; }},
    };
    for (const Case& c : cases) {
        // A new object for each case starts without an error, so the 6 must come from the
        // operation under test.
        KivFileBin f(path);
        // Rewind is called here, outside its lambda, which just returns true.
        if (std::string(c.what) == "Rewind") f.Rewind();
        EXPECT_TRUE(c.neutral(f)) << c.what;
        EXPECT_EQ(f.ErrorCode(), 6u) << c.what;
        EXPECT_TRUE(f.Error()) << c.what;
        EXPECT_EQ(f.Size(), 0u) << c.what;
        EXPECT_EQ(f.Handle(), -1) << c.what;
    }
    // The write cases ran on this path too; the content shows that none of them reached the disk.
    EXPECT_EQ(readFile(path), "0123456789");
    KivFileBin f(path);
    EXPECT_EQ(f.Tell(), 0u);
    EXPECT_EQ(f.ErrorCode(), 0u) << "Tell leaves the error code";
    EXPECT_EQ(f.GetDateTime(), 0u);
    EXPECT_FALSE(f.SetDateTime(0x33210000));
}

TEST(KivFileBin, ZeroByteBlocksOnAnOpenFileLeaveTheErrorCode) {
    const std::string path = writeFile(tempDir() / "z.bin", "abc").string();
    KivFileBin f(path);
    ASSERT_GE(f.Open(0), 0);
    // Plants a code other than 0, so that a call which clears it can be told from one which leaves
    // it.
    f.Seek(-1, 0);  // refused: sets an error code
    ASSERT_EQ(f.ErrorCode(), 131u);
    // On an open file a zero count returns before the pointer or the error code is touched, while
    // on a closed file the same count gives 6. ReadBuffer has no such short cut: it goes through
    // with the read and resets the code to 0.
    EXPECT_EQ(f.ReadBlock(nullptr, 0), 0u);
    EXPECT_EQ(f.WriteBlock(nullptr, 0), 0u);
    EXPECT_EQ(f.ErrorCode(), 131u);
    EXPECT_EQ(f.ReadBuffer(nullptr, 0), 0u);
    EXPECT_EQ(f.ErrorCode(), 0u) << "ReadBuffer makes the call";
}

TEST(KivFileBin, TypedReadsOverOneByteString) {
    const std::string path =
        writeFile(tempDir() / "typed.bin", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x50, 0x4B, 0x03, 0x04,
                                                  0xFE, 0xFF, 0xFF, 0xFF, 0x80, 0x41, 0x42}))
            .string();
    KivFileBin f(path);
    ASSERT_GE(f.Open(0), 0);
    EXPECT_EQ(f.Size(), 15u);
    // The same two bytes FF FF read as -1 signed and as 65535 unsigned; GoTo(0) brings the
    // position back between the readings.
    EXPECT_EQ(f.ReadShort(), -1);
    f.GoTo(0);
    EXPECT_EQ(f.ReadWord(), 65535);
    f.GoTo(0);
    EXPECT_EQ(f.ReadDWord(), 4294967295u);
    // Low byte first, 50 4B 03 04 is 0x04034B50 = 67324752. The next four bytes are -2 as a signed
    // value, and 0x80 must come back as 128, not as a negative number.
    EXPECT_EQ(f.ReadDWord(), 67324752u);
    EXPECT_EQ(f.ReadLong(), -2);
    EXPECT_EQ(f.ReadByte(), 0x80);
    EXPECT_EQ(f.Tell(), 13u);
    // Shorter than asked at the end: what came is converted.
    EXPECT_EQ(f.ReadDWord(), 0x4241u);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.ReadByte(), 0);
    EXPECT_EQ(f.ErrorCode(), 0u);
}

TEST(KivFileBin, ReadFillsItsBufferWithTheBytesRead) {
    std::string content(3000, 'q');
    const std::string path = writeFile(tempDir() / "r.bin", content).string();
    KivFileBin f(path);
    ASSERT_GE(f.Open(0), 0);
    std::string empty;
    EXPECT_EQ(f.Read(empty), 2048u) << "an empty buffer reads 2048";
    EXPECT_EQ(empty.size(), 2048u);
    std::string ten(10, ' ');
    EXPECT_EQ(f.Read(ten), 10u);
    // 2048 + 10 bytes are already consumed, so 3000 - 2058 = 942 remain. The explicit count
    // overrides the ten-byte buffer, and the string is resized to what arrived.
    EXPECT_EQ(f.Read(ten, 5000), 942u) << "to the end";
    EXPECT_EQ(ten.size(), 942u);
    std::string storage = "0123";
    f.GoTo(0);
    // Unlike Read, ReadText does not grow its target: ten bytes are asked for, but the four
    // already in the string are the limit.
    EXPECT_EQ(f.ReadText(storage, 10), 4u) << "the text's own storage";
    EXPECT_EQ(storage, "qqqq");
}

TEST(KivFileBin, LinesAndWritesKeepTheSizeCurrent) {
    const std::string path = (tempDir() / "w.txt").string();
    KivFileBin f(path);
    ASSERT_GE(f.Create(), 0);
    // WriteLine counts the carriage return and line feed it adds, 5 + 2 = 7. Write with a count
    // takes the first 6 bytes, "second", so the size becomes 13 without reopening the file.
    EXPECT_EQ(f.WriteLine("first"), 7u);
    EXPECT_EQ(f.Write("second line", 6), 6u);
    EXPECT_EQ(f.Size(), 13u);
    f.Rewind();
    EXPECT_EQ(f.ReadLine(), "first");
    // The last line has no line end; the end of the file closes it.
    EXPECT_EQ(f.ReadLine(), "second");
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.Close(), 0u);
    EXPECT_EQ(readFile(path), "first\r\nsecond");

    // The file is replaced while f is closed, so the next Open must take the new size of 100
    // rather than keep 13.
    writeFile(path, std::string(100, 'a'));
    ASSERT_GE(f.Open(2), 0);
    // Without this the ten bytes would overwrite the start of the file and the size would stay at
    // 100.
    f.GoBottom();
    EXPECT_EQ(f.Write("0123456789"), 10u);
    EXPECT_EQ(f.Size(), 110u);
    EXPECT_EQ(f.Tell(), 110u);
}

TEST(KivFileBin, CopyFromMovesWholeBlocksUpToTheSourceEnd) {
    std::string content;
    for (int i = 0; i < 80000; ++i) content += static_cast<char>(i * 7);
    const std::string src = writeFile(tempDir() / "src.bin", content).string();
    KivFileBin from(src);
    ASSERT_GE(from.Open(0), 0);
    from.GoTo(10000);
    KivFileBin to((tempDir() / "dst.bin").string());
    ASSERT_GE(to.Create(), 0);
    // The copy starts at the source's current position, 10000, so 70000 of the 80000 bytes remain
    // and the larger count is cut to that. The final shorter block must be written as well.
    EXPECT_EQ(to.CopyFrom(from, 100000), 70000u);
    EXPECT_EQ(to.Size(), 70000u);
    to.Close();
    EXPECT_EQ(readFile(tempDir() / "dst.bin"), content.substr(10000));

    KivFileBin closed(src);
    ASSERT_GE(to.Open(2), 0);
    // A closed source gives 0 and leaves both error codes at 0, unlike a direct read from it,
    // which would set 6.
    EXPECT_EQ(to.CopyFrom(closed, 10), 0u);
    EXPECT_EQ(closed.ErrorCode(), 0u);
    EXPECT_EQ(to.ErrorCode(), 0u);
    // A closed target writes nothing, so the first block ends the copy.
    KivFileBin closedTarget((tempDir() / "none.bin").string());
    // Puts the source back at its start. It would otherwise be at its end, and the 0 would say
    // nothing about the closed target.
    from.GoTo(0);
    EXPECT_EQ(closedTarget.CopyFrom(from, 50000), 0u);
}

TEST(KivFileBin, OpeningAndCreatingFailuresGiveDosCodes) {
    // A plain file used as a folder in a path makes the "path not found" cases, 3; a missing name
    // in an existing folder gives 2, and creating a file over a folder gives 5.
    writeFile(tempDir() / "plain", "x");
    struct Case {
        std::string path;
        bool create;
        uint32_t code;
    } cases[] = {
        {(tempDir() / "missing.bin").string(), false, 2},
        {(tempDir() / "plain" / "under.bin").string(), false, 3},
        {(tempDir() / "plain" / "under.bin").string(), true, 3},
        {tempDir().string(), true, 5},
    };
    for (const Case& c : cases) {
        KivFileBin f(c.path);
        EXPECT_EQ(c.create ? f.Create() : f.Open(0), -1) << c.path;
        EXPECT_EQ(f.ErrorCode(), c.code) << c.path;
        EXPECT_FALSE(f.IsOpen());
    }
    KivFileBin missing((tempDir() / "missing.bin").string());
    // Leaves 2 as the last file error of the process, which Close on an object that was not opened
    // then returns. No other file operation may come between, or it could replace that code.
    missing.Open(0);
    KivFileBin other((tempDir() / "plain").string());
    EXPECT_EQ(other.Close(), 2u) << "a closed file takes the process's last file error";
    // Every write to this Linux device fails as if the disk were full, which gives code 112
    // without filling one. Where the device is missing the check is left out.
    if (std::filesystem::exists("/dev/full")) {
        KivFileBin full("/dev/full");
        ASSERT_GE(full.Open(1), 0);
        EXPECT_EQ(full.Write("abc"), 0u);
        EXPECT_EQ(full.ErrorCode(), 112u);
    }
    KivFileBin g((tempDir() / "plain").string());
    ASSERT_GE(g.Open(0), 0);
    // Seeking far beyond the one-byte file is allowed up to kMaxSize, 2147483647. One more step
    // from there would leave the range, so it is refused and the position is kept.
    g.Seek(static_cast<int32_t>(KivFileBin::kMaxSize), 0);
    g.Seek(1, 1);
    EXPECT_EQ(g.ErrorCode(), 223u);
    EXPECT_EQ(g.ErrString(), "File too large");
    EXPECT_EQ(g.Tell(), 2147483647u) << "a refused seek stays";
    struct {
        uint32_t code;
        const char* text;
    } texts[] = {{256, "Disk Full"}, {2, "File not found"}, {6, "Invalid handle"}, {0, ""}};
    for (const auto& t : texts) EXPECT_EQ(KivFileBin::errorText(t.code), t.text) << t.code;
}

TEST(KivFileBin, FilesOfTwoGibibytesAreRefused) {
    const auto path = tempDir() / "sparse.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << "PK";
    }
    std::filesystem::resize_file(path, 2147483648ull);  // sparse: no disk space used
    KivFileBin big(path.string());
    // The size is checked on opening: 2147483648 is one byte over the limit, so no handle is left
    // open and the file keeps its length.
    EXPECT_EQ(big.Open(2), -1);
    EXPECT_EQ(big.ErrorCode(), 223u);
    EXPECT_FALSE(big.IsOpen());
    EXPECT_EQ(std::filesystem::file_size(path), 2147483648ull);

    // Leaves room for exactly four bytes below the limit.
    std::filesystem::resize_file(path, 2147483647ull - 4);
    KivFileBin edge(path.string());
    ASSERT_GE(edge.Open(2), 0);
    EXPECT_EQ(edge.Size(), 2147483643u);
    edge.GoBottom();
    // 2147483643 + 8 would pass the limit, and the write is refused whole: had part of it been
    // written, the four bytes that follow would no longer fit.
    EXPECT_EQ(edge.Write("12345678"), 0u);
    EXPECT_EQ(edge.ErrorCode(), 223u);
    EXPECT_EQ(edge.Write("1234"), 4u) << "up to 2 GiB - 1 is in range";
    EXPECT_EQ(edge.Size(), 2147483647u);
    edge.Close();
    EXPECT_EQ(std::filesystem::file_size(path), 2147483647ull);
    std::filesystem::remove(path);
}

// Runs with TZ set to a zone with summer time, restoring it afterwards.
class WithZone {
public:
    explicit WithZone(const char* zone) {
        // Copied into a string at once, because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // The C library has to be told to read TZ again; localtime_r alone need not do so.
        tzset();
    }
    ~WithZone() {
        if (old_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", old_.c_str(), 1);
        tzset();
    }

private:
    std::string old_;
};

TEST(KivFileBin, DateAndTimeWordsRoundTripInSummerAndWinter) {
    // One hour ahead of UTC, two from the last Sunday of March to the last Sunday of October. The
    // object lives to the end of the test, so the old zone returns even when an ASSERT leaves
    // early.
    WithZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const std::string path = writeFile(tempDir() / "dated.bin", "x").string();
    struct Case {
        Date date;
        const char* time;
    } cases[] = {{Date::fromYmd(2005, 3, 15), "13:45:30"},
                 {Date::fromYmd(2023, 7, 1), "02:30:00"},
                 {Date::fromYmd(2023, 12, 31), "23:59:58"}};
    for (const Case& c : cases) {
        KivFileBin f(path);
        ASSERT_GE(f.Open(0), 0);
        const uint32_t packed =
            uint32_t{KivDate2PackedWord(c.date)} << 16 | KivTime2PackedWord(c.time);
        // Works on a file opened with mode 0, the mode the other tests use for reading.
        EXPECT_TRUE(f.SetDateTime(packed));
        EXPECT_EQ(f.GetDateTime(), packed) << c.time;
        f.Close();
        // After Close the object goes by its path, so this reads what reached the disk.
        EXPECT_EQ(f.DateChanged(), c.date);
        EXPECT_EQ(f.TimeChanged(), c.time);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        std::tm tm{};
        const time_t t = st.st_mtim.tv_sec;
        gmtime_r(&t, &tm);
        // Of the three dates only 1 July falls in summer time; 15 March 2005 is still before the
        // change.
        const int summer = c.date.month() == 7 ? 1 : 0;
        std::tm local{};
        localtime_r(&t, &local);
        // Adding 24 before the remainder keeps the difference positive when local time is already
        // past midnight and UTC is not. For 1 July, 02:30 local is 00:30 UTC, so the offset is 2.
        EXPECT_EQ((local.tm_hour - tm.tm_hour + 24) % 24, 1 + summer) << "UTC offset";
    }
    // Through the assigns on a closed file: the file is opened and closed again.
    KivFileBin f(path);
    EXPECT_EQ(f.DateChanged(Date::fromYmd(2010, 8, 9)), Date::fromYmd(2010, 8, 9));
    // Times are stored in steps of two seconds, so 9 becomes 8. The date set just before must
    // survive, as the next line checks.
    EXPECT_EQ(f.TimeChanged("07:08:09"), "07:08:08");
    EXPECT_EQ(f.DateChanged(), Date::fromYmd(2010, 8, 9));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.SetDateTime(0));
    KivFileBin none;
    // Without a name there is no file to stamp: TimeChanged hands back the text it was given, and
    // DateChanged gives a null date. A name whose file does not exist gives an empty time instead.
    EXPECT_EQ(none.TimeChanged("12:00:00"), "12:00:00");
    EXPECT_TRUE(none.DateChanged(Date::fromYmd(2010, 1, 1)).isNull());
    EXPECT_FALSE(none.Exist());
    KivFileBin missing((tempDir() / "nothing").string());
    EXPECT_EQ(missing.TimeChanged("12:00:00"), "");
}

}  // namespace
}  // namespace zorv
