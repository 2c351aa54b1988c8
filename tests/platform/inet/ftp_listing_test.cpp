/*
 * Checks the two parsers that turn one line of an FTP directory listing into an entry, and the
 * check on file names. Tables pair each line with the entry expected from it; a line that must be
 * refused has to give an empty optional. LIST lines are read against a fixed today and MLSD lines
 * in a time zone the test sets, so the results do not hang on the machine's clock or zone. A last
 * test feeds cut and altered lines to both parsers and checks just what must hold for an entry
 * they still return.
 */
#include "platform/inet/ftp_listing.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/runtime/date.h"

namespace zorv::inet {
namespace {

// For a line with parsed false the later fields are fillers and are not compared. Year 0 on a
// parsed line means that no date is expected.
struct ListCase {
    const char* line;
    bool parsed;
    const char* name;
    int64_t size;
    int year, month, day;
    const char* time;
    bool directory;
};

TEST(FtpListing, ListLinesInUnixAndDosForms) {
    // Years are worked out from this day: Jan 05 and Mar 01 lie before it and become 2024, Dec 24
    // becomes 2023.
    const Date today = Date::fromYmd(2024, 3, 10);
    // Some rows pin edge cases: a link's name stops before " -> ", double spaces in a name stay, a
    // missing group column does not shift the size, and 5000000000 needs more than 32 bits. In the
    // DOS form 12:05AM is 00:05, year 99 is 1999 and a <DIR> has size 0.
    const ListCase cases[] = {
        {"-rw-r--r--   1 owner    group        1234 Jan 05 12:34 readme.txt", true, "readme.txt",
         1234, 2024, 1, 5, "12:34:00", false},
        // A date without a year later than tomorrow lies in last year.
        {"-rw-r--r--   1 owner    group          10 Dec 24 08:00 kerst.txt", true, "kerst.txt", 10,
         2023, 12, 24, "08:00:00", false},
        {"drwxr-xr-x   2 owner    group        4096 Feb 29  2020 oud", true, "oud", 4096, 2020, 2,
         29, "00:00:00", true},
        {"-rw-r--r--   1 owner    group           7 Mar 01 10:00 met  twee spaties", true,
         "met  twee spaties", 7, 2024, 3, 1, "10:00:00", false},
        {"lrwxrwxrwx   1 owner    group           7 Mar 01 10:00 link -> doel", true, "link", 7,
         2024, 3, 1, "10:00:00", false},
        {"-rw-r--r--   1 1001        5000000000 Mar 01 10:00 zonder-groep.bin", true,
         "zonder-groep.bin", 5000000000, 2024, 3, 1, "10:00:00", false},
        {"03-09-24  02:15PM                 2500 dos.txt", true, "dos.txt", 2500, 2024, 3, 9,
         "14:15:00", false},
        {"12-31-99  12:05AM       <DIR>          Map Met Spatie", true, "Map Met Spatie", 0, 1999,
         12, 31, "00:05:00", true},
        {"total 12", false, "", 0, 0, 0, 0, "", false},
        {"drwxr-xr-x   2 owner    group        4096 Jan 05 12:34 ..", false, "", 0, 0, 0, 0, "",
         false},
        {"-rw-r--r--   1 owner    group        1234 Foo 05 12:34 x", false, "", 0, 0, 0, 0, "",
         false},
        {"-rw-r--r--   1 owner    group        1234 Jan 32 12:34 x", false, "", 0, 0, 0, 0, "",
         false},
        {"-rw-r--r--   1 owner    group        1234 Jan 05 25:00 x", false, "", 0, 0, 0, 0, "",
         false},
        {"-rw-r--r--   1 owner    group        1234 Jan 05 12:34", false, "", 0, 0, 0, 0, "",
         false},
        {"13-09-24  02:15PM                 2500 fout.txt", false, "", 0, 0, 0, 0, "", false},
        {"03-09-24  13:15PM                 2500 fout.txt", false, "", 0, 0, 0, 0, "", false},
        {"garbage", false, "", 0, 0, 0, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto e = parseListLine(c.line, today);
        // Stops the test on a wrong verdict, before filler fields could be compared with a real
        // entry.
        ASSERT_EQ(e.has_value(), c.parsed);
        if (!e) continue;
        EXPECT_EQ(e->name, c.name);
        EXPECT_EQ(e->size, c.size);
        EXPECT_EQ(e->date, Date::fromYmd(c.year, c.month, c.day));
        EXPECT_EQ(e->time, c.time);
        EXPECT_EQ(e->directory, c.directory);
    }
}

TEST(FtpListing, MlsdLinesGiveLocalTime) {
    // The expected times need this zone, and tzset makes the C library take it up. 22:15:30 UTC on
    // 1 July becomes 00:15:30 on 2 July, so the date must move along with the time.
    setenv("TZ", "Europe/Amsterdam", 1);
    tzset();
    // Fact names and values match in either case, and the name starts after the first space, so
    // later spaces and semicolons belong to it. A line without a type is refused; one without
    // modify is read, with no date or time.
    const ListCase cases[] = {
        // Summer time: UTC + 2.
        {"type=file;size=12500;modify=20240701221530; data.bin", true, "data.bin", 12500, 2024, 7,
         2, "00:15:30", false},
        {"Type=DIR;Modify=20240115080000;Perm=el; sub dir", true, "sub dir", 0, 2024, 1, 15,
         "09:00:00", true},
        {"type=file;size=3; name;with;semicolons", true, "name;with;semicolons", 3, 0, 0, 0, "",
         false},
        {"type=cdir;modify=20240101000000; .", false, "", 0, 0, 0, 0, "", false},
        {"type=pdir;modify=20240101000000; ..", false, "", 0, 0, 0, 0, "", false},
        {"type=OS.unix=symlink; link", false, "", 0, 0, 0, 0, "", false},
        {"size=3; geen-type", false, "", 0, 0, 0, 0, "", false},
        {"type=file;size=-3; negatief", false, "", 0, 0, 0, 0, "", false},
        {"type=file;modify=20241301000000; maand13", false, "", 0, 0, 0, 0, "", false},
        {"type=file;size=3;", false, "", 0, 0, 0, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto e = parseMlsdLine(c.line);
        ASSERT_EQ(e.has_value(), c.parsed);
        if (!e) continue;
        EXPECT_EQ(e->name, c.name);
        EXPECT_EQ(e->size, c.size);
        // Year 0 marks the row without a modify fact, which must give a default Date.
        EXPECT_EQ(e->date, c.year ? Date::fromYmd(c.year, c.month, c.day) : Date());
        EXPECT_EQ(e->time, c.time);
        EXPECT_EQ(e->directory, c.directory);
    }
}

TEST(FtpListing, UsableNames) {
    EXPECT_TRUE(usableName("gewoon.txt"));
    // Bytes above 0x7F, here a UTF-8 letter, are allowed, while 0x7F itself is refused below.
    EXPECT_TRUE(usableName("caf\xC3\xA9 met spatie"));
    for (const char* bad : {"", "a/b", "../x", "regel\neinde", "tab\tje", "del\x7F"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(usableName(bad));
    }
}

// Damaged lines: every prefix and random byte changes of good lines are read
// or refused, never more.
TEST(FtpListing, DamagedLinesNeverCrash) {
    const std::string good[] = {
        "type=file;size=12500;modify=20240701221530; data.bin",
        "-rw-r--r--   1 owner    group        1234 Jan 05 12:34 readme.txt",
        "03-09-24  02:15PM                 2500 dos.txt",
        "12-31-1999  12:05AM       <DIR>          Map",
    };
    // A fixed seed gives the same changes on each run, so a failure can be repeated.
    std::mt19937 rng(2008);
    int read = 0;
    for (const auto& line : good) {
        // Runs from the empty string up to and including the whole line.
        for (size_t n = 0; n <= line.size(); ++n) {
            const std::string cut = line.substr(0, n);
            if (parseMlsdLine(cut)) ++read;
            if (parseListLine(cut, Date::fromYmd(2024, 3, 10))) ++read;
        }
        for (int round = 0; round < 2000; ++round) {
            std::string m = line;
            // One to four hits; they may fall on the same place or write the byte already there.
            for (int hits = 1 + static_cast<int>(rng() % 4); hits > 0; --hits)
                m[rng() % m.size()] = static_cast<char>(rng() % 256);
            for (const auto& e : {parseMlsdLine(m), parseListLine(m, Date::fromYmd(2024, 3, 10))}) {
                if (!e) continue;
                ++read;
                EXPECT_GE(e->size, 0);
                // A time is either missing or in the full "hh:mm:ss" form.
                EXPECT_TRUE(e->time.empty() || e->time.size() == 8);
            }
        }
    }
    // Without a line that was read, the checks in the loop above would have tested nothing.
    EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace zorv::inet
