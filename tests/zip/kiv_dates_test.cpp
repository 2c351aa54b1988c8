// MS-DOS date and time words, and the packed last-write time of a file.

#include "lib/zip/kiv_dates.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/runtime/cp1252.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Checks the conversions between dates or times and 16-bit words, then the 32-bit value that joins
// them, date in the high half and time in the low half. The file tests stamp real files through
// utimensat, ask KivGetFileDateTime for the value by exact name and by pattern, and compare the
// two. A result of 0 stands for no usable file or a time that cannot be packed.
TEST(KivDates, DateWords) {
    struct Case {
        Date date;
        uint16_t word;
    } cases[] = {{Date::fromYmd(1979, 1, 1), 0},
                 {Date(), 0},
                 {Date::fromYmd(1980, 1, 1), 0x21},
                 {Date::fromYmd(2005, 3, 15), 12911},
                 {Date::fromYmd(2107, 12, 31), static_cast<uint16_t>((127 << 9) | (12 << 5) | 31)},
                 {Date::fromYmd(2108, 1, 1), static_cast<uint16_t>((0 << 9) | (1 << 5) | 1)}};
    // The word is (year - 1980) << 9 | month << 5 | day, so 15 March 2005 is 25 * 512 + 3 * 32 +
    // 15 = 12911. The year has seven bits: 2108 gives 128, which wraps to 0 and yields the same
    // word as 1 January 1980.
    for (const Case& c : cases) EXPECT_EQ(KivDate2PackedWord(c.date), c.word) << DToS(c.date);
    EXPECT_EQ(KivPackedWord2Date(12911), Date::fromYmd(2005, 3, 15));
    EXPECT_TRUE(KivPackedWord2Date(0).isNull()) << "month 0";
    EXPECT_TRUE(KivPackedWord2Date(static_cast<uint16_t>((25 << 9) | (2 << 5) | 30)).isNull())
        << "30 February";
}

TEST(KivDates, TimeWords) {
    struct Case {
        const char* text;
        uint16_t word;
        const char* back;
    } cases[] = {{"13:45:30", 28079, "13:45:30"},
                 {"13:45:31", 28079, "13:45:30"},
                 {"00:00:00", 0, "00:00:00"},
                 {"23:59:59", static_cast<uint16_t>((23 << 11) | (59 << 5) | 29), "23:59:58"},
                 {"07:05", static_cast<uint16_t>((7 << 11) | (5 << 5)), "07:05:00"}};
    // The word is hour << 11 | minute << 5 | second / 2: 13:45:30 is 26624 + 1440 + 15 = 28079.
    // Halving drops the odd second, so 13:45:31 comes back as 13:45:30, and a text without seconds
    // counts as second 0.
    for (const Case& c : cases) {
        EXPECT_EQ(KivTime2PackedWord(c.text), c.word) << c.text;
        EXPECT_EQ(KivPackedWord2Time(c.word), c.back) << c.text;
    }
}

TEST(KivDates, FileDateTimeOfTheFirstMatch) {
    const auto dir = test::tempDir();
    const auto b = test::writeFile(dir / "b.dat", "b");
    // Written after b.dat, so a pattern that took the first file created would return the wrong
    // time.
    const auto a = test::writeFile(dir / "A.dat", "a");
    std::filesystem::create_directory(dir / "sub.dat");
    time_t moment = 0;
    // The packed value is turned into a moment as local time, which keeps the expected value the
    // same in whatever time zone the test runs.
    ASSERT_TRUE(kivUnpackLocalTime(uint32_t{KivDate2PackedWord(Date::fromYmd(2001, 2, 3))} << 16 |
                                       KivTime2PackedWord("04:05:06"),
                                   moment));
    const timespec times[2] = {{moment, 0}, {moment, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    const uint32_t expected = uint32_t{KivDate2PackedWord(Date::fromYmd(2001, 2, 3))} << 16 |
                              KivTime2PackedWord("04:05:06");
    EXPECT_EQ(KivGetFileDateTime(a.string()), expected);
    EXPECT_EQ(KivGetFileDateTime((dir / "*.DAT").string()), expected) << "A.dat sorts first";
    EXPECT_EQ(KivGetFileDateTime((dir / "sub.dat").string()), 0u) << "a folder";
    EXPECT_EQ(KivGetFileDateTime((dir / "none*").string()), 0u);
    EXPECT_EQ(KivGetFileDateTime((dir / "none").string()), 0u);
    EXPECT_NE(KivGetFileDateTime(b.string()), 0u);
    // About 25 December 1979 in UTC, days before 1980, so no local time zone can carry it over the
    // limit.
    const timespec old[2] = {{315000000, 0}, {315000000, 0}};  // 1979
    ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), old, 0), 0);
    EXPECT_EQ(KivGetFileDateTime(b.string()), 0u) << "before 1980 cannot be packed";
}

// The first match of a pattern, named outside ASCII, is the file read.
TEST(KivDates, FirstMatchNamedOutsideAscii) {
    for (const char* name : {"café.dat", "отчёт.dat"}) {
        SCOPED_TRACE(name);
        const auto dir = test::tempDir() / "match";
        // Both rounds use one folder. Without clearing it, the first round's file would still
        // match "*.DAT" in the second.
        std::filesystem::remove_all(dir);
        const auto file = test::writeFile(dir / name, "x");
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        const uint32_t expected = KivGetFileDateTime(pathFromUtf8(file.string()));
        EXPECT_NE(expected, 0u);
        EXPECT_EQ(KivGetFileDateTime(pathFromUtf8((dir / "*.DAT").string())), expected);
    }
}

// "?" in a pattern stands for one whole character, whatever its bytes.
TEST(KivDates, AQuestionMarkMatchesOneWholeCharacter) {
    const auto dir = test::tempDir() / "one-character";
    std::filesystem::remove_all(dir);
    const auto ye = test::writeFile(dir / "\xE4\xB8\x9A.dat", "x");  // 业.dat
    const auto two = test::writeFile(dir / "ab.dat", "x");
    const timespec y2001[2] = {{1000000000, 0}, {1000000000, 0}};
    const timespec y2005[2] = {{1110000000, 0}, {1110000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ye.c_str(), y2001, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, two.c_str(), y2005, 0), 0);
    const uint32_t expected = KivGetFileDateTime(pathFromUtf8(ye.string()));
    ASSERT_NE(expected, 0u);
    EXPECT_EQ(KivGetFileDateTime(pathFromUtf8((dir / "?.dat").string())), expected);
    EXPECT_EQ(KivGetFileDateTime(pathFromUtf8((dir / "???.dat").string())), 0u);
}

}  // namespace
}  // namespace zorv
