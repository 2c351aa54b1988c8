#include "platform/dbf/ntx_index.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <thread>

#include "ntx_damage.h"
#include "platform/os/file_handle.h"
#include "platform/runtime/clock.h"
#include "support/zorv_test.h"

using namespace zorv;
using zorv::test::readFile;
using zorv::test::tempDir;
using zorv::test::writeFile;

namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

std::string key(int n, int len = 8) {
    char buf[32];
    snprintf(buf, sizeof buf, "K%07d", n);
    std::string k(buf);
    k.resize(static_cast<size_t>(len), ' ');
    return k;
}

DbfStatus build(const std::string& path, const Entries& entries, int keyLength = 8,
                bool unique = false) {
    size_t i = 0;
    return NtxIndex::create(test::osPath(path), {"NAAM", keyLength, 0, unique},
                            [&](std::string& k, uint32_t& r) {
                                if (i == entries.size()) return false;
                                k = entries[i].first;
                                r = entries[i].second;
                                ++i;
                                return true;
                            });
}

Entries walk(NtxIndex& ix, bool backward = false) {
    Entries out;
    EXPECT_TRUE(backward ? ix.last() : ix.first());
    for (size_t guard = 0; !ix.eof() && !ix.bof() && guard < 1000000; ++guard) {
        out.emplace_back(ix.key(), ix.record());
        EXPECT_TRUE(backward ? ix.prev() : ix.next());
    }
    if (backward) std::reverse(out.begin(), out.end());
    return out;
}

// Builds 300 entries with the even keys 2 to 600 at `path`, opened shared
// and writable by `ix` at key 100; none when that fails.
Entries evenKeysOpenedAt100(const std::string& path, NtxIndex& ix) {
    Entries e;
    for (uint32_t r = 1; r <= 300; ++r) e.emplace_back(key(static_cast<int>(r) * 2), r);
    if (!build(path, e) || !ix.open(test::osPath(path), true, true) || !ix.seek(key(100)))
        return {};
    return e;
}

std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

}  // namespace

// Built in one pass, then kept by inserts and removes with page splits and
// merges: the walk both ways always equals a sorted model.
TEST(NtxIndex, BuildInsertRemoveFollowTheModel) {
    const std::string path = (tempDir() / "model.ntx").string();
    std::mt19937 rng(42);
    std::multiset<std::pair<std::string, uint32_t>> model;
    Entries initial;
    for (uint32_t r = 1; r <= 3000; ++r) {
        initial.emplace_back(key(static_cast<int>(rng() % 500)), r);
        model.emplace(initial.back());
    }
    ASSERT_TRUE(build(path, initial));
    NtxIndex ix;
    ASSERT_TRUE(ix.open(test::osPath(path), true, false));
    EXPECT_EQ(ix.layout().expression, "NAAM");
    EXPECT_EQ(walk(ix), Entries(model.begin(), model.end()));
    uint32_t nextRec = 3001;
    for (int round = 0; round < 6000; ++round) {
        if (rng() % 2 == 0 || model.empty()) {
            std::pair<std::string, uint32_t> e{key(static_cast<int>(rng() % 500)), nextRec++};
            ASSERT_TRUE(ix.insert(e.first, e.second));
            model.insert(e);
        } else {
            auto it = model.begin();
            std::advance(it, static_cast<long>(rng() % model.size()));
            ASSERT_TRUE(ix.remove(it->first, it->second));
            model.erase(it);
        }
        if (round % 1500 == 0) {
            ASSERT_EQ(walk(ix), Entries(model.begin(), model.end())) << round;
        }
    }
    EXPECT_EQ(walk(ix), Entries(model.begin(), model.end()));
    EXPECT_EQ(walk(ix, true), Entries(model.begin(), model.end()));
    // Emptied by removes, then by clear(), and still sound after reopening.
    while (!model.empty()) {
        ASSERT_TRUE(ix.remove(model.begin()->first, model.begin()->second));
        model.erase(model.begin());
    }
    EXPECT_TRUE(walk(ix).empty());
    ASSERT_TRUE(ix.insert("ZZ", 9));
    ix.close();
    ASSERT_TRUE(ix.open(test::osPath(path), true, false));
    EXPECT_EQ(walk(ix), (Entries{{"ZZ      ", 9}}));
    ASSERT_TRUE(ix.clear());
    EXPECT_TRUE(walk(ix).empty());
}

// One-pass builds of every key length order as bytes compare (high bytes
// above low ones), equal keys by record, and keep the lowest record of a key
// when unique, whatever order the records come in.
TEST(NtxIndex, BuildOrdersAnyKeyLengthAsBytes) {
    const std::string path = (tempDir() / "lengths.ntx").string();
    std::mt19937 rng(7);
    for (int keyLength : {1, 3, 4, 8, 9, 11, 20}) {
        for (bool unique : {false, true}) {
            SCOPED_TRACE(std::to_string(keyLength) + (unique ? " unique" : ""));
            // Keys sharing long prefixes, from a few byte values, in shuffled records.
            const char alphabet[] = {'A', 'a', ' ', '\x7F', '\x80', '\xE9', '\xFF'};
            Entries in;
            std::vector<uint32_t> recs(1500);
            std::iota(recs.begin(), recs.end(), 1u);
            std::shuffle(recs.begin(), recs.end(), rng);
            for (uint32_t r : recs) {
                std::string k(size_t(keyLength), 'Q');
                for (size_t at = size_t(keyLength) * 2 / 3; at < k.size(); ++at)
                    k[at] = alphabet[rng() % 3 == 0 ? rng() % std::size(alphabet) : 0];
                in.emplace_back(k, r);
            }
            Entries want = in;
            std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
                const int c = std::memcmp(a.first.data(), b.first.data(), a.first.size());
                return c != 0 ? c < 0 : a.second < b.second;
            });
            if (unique)
                want.erase(
                    std::unique(want.begin(), want.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    want.end());
            ASSERT_TRUE(build(path, in, keyLength, unique));
            NtxIndex ix;
            ASSERT_TRUE(ix.open(test::osPath(path), false, false));
            EXPECT_EQ(walk(ix), want);
        }
    }
}

TEST(NtxIndex, SeekFindsTheFirstKeyWithThePrefix) {
    const std::string path = (tempDir() / "seek.ntx").string();
    Entries e;
    for (uint32_t r = 1; r <= 2000; ++r) e.emplace_back(key(static_cast<int>(r / 2) * 2), r);
    ASSERT_TRUE(build(path, e));
    NtxIndex ix;
    ASSERT_TRUE(ix.open(test::osPath(path), false, false));
    EXPECT_TRUE(ix.seek("K0000500"));
    EXPECT_EQ(ix.record(), 500u);  // the first of the two records with that key
    EXPECT_TRUE(ix.seek("K00005"));
    EXPECT_EQ(ix.key(), key(500));
    EXPECT_FALSE(ix.seek("K0000501"));  // not found: on the next greater key
    EXPECT_EQ(ix.key(), key(502));
    EXPECT_FALSE(ix.seek("Z"));
    EXPECT_TRUE(ix.eof());
    EXPECT_TRUE(ix.seek(""));
    EXPECT_EQ(ix.record(), 1u);
    EXPECT_TRUE(ix.prev());
    EXPECT_TRUE(ix.bof());
    EXPECT_EQ(ix.record(), 1u);
}

TEST(NtxIndex, UniqueKeepsTheLowestRecordOfEachKey) {
    const std::string path = (tempDir() / "uniek.ntx").string();
    ASSERT_TRUE(build(path, {{"B", 3}, {"A", 2}, {"B", 1}, {"A", 4}}, 4, true));
    NtxIndex ix;
    ASSERT_TRUE(ix.open(test::osPath(path), true, false));
    EXPECT_EQ(walk(ix), (Entries{{"A   ", 2}, {"B   ", 1}}));
    ASSERT_TRUE(ix.insert("A", 9));
    ASSERT_TRUE(ix.insert("C", 8));
    EXPECT_EQ(walk(ix), (Entries{{"A   ", 2}, {"B   ", 1}, {"C   ", 8}}));
    // A lower record of a key takes the entry, as a fresh build would have it.
    ASSERT_TRUE(ix.insert("C", 5));
    EXPECT_EQ(walk(ix), (Entries{{"A   ", 2}, {"B   ", 1}, {"C   ", 5}}));
}

// The header and one page of a small index, byte by byte.
TEST(NtxIndex, ByteLayoutOfASmallIndex) {
    const std::string path = (tempDir() / "klein.ntx").string();
    ASSERT_TRUE(NtxIndex::create(test::osPath(path), {"UPPER(NAAM)", 4, 0, true},
                                 [n = 0](std::string& k, uint32_t& r) mutable {
                                     if (n == 2) return false;
                                     k = n == 0 ? "BB" : "AAAA";
                                     r = static_cast<uint32_t>(n + 1);
                                     ++n;
                                     return true;
                                 }));
    const std::string b = readFile(path);
    ASSERT_EQ(b.size(), 2048u);
    auto u16 = [&](size_t o) {
        return static_cast<uint8_t>(b[o]) | (static_cast<uint8_t>(b[o + 1]) << 8);
    };
    auto u32 = [&](size_t o) {
        return static_cast<uint32_t>(u16(o)) | (static_cast<uint32_t>(u16(o + 2)) << 16);
    };
    EXPECT_EQ(u16(0), 6);      // signature
    EXPECT_EQ(u32(4), 1024u);  // root
    EXPECT_EQ(u32(8), 0u);     // no free page
    EXPECT_EQ(u16(12), 12);    // item size
    EXPECT_EQ(u16(14), 4);     // key length
    EXPECT_EQ(u16(16), 0);     // decimals
    EXPECT_EQ(u16(18), 71);    // 1020 / 14 - 1 items per page
    EXPECT_EQ(u16(20), 35);
    EXPECT_EQ(b.substr(22, 12), std::string("UPPER(NAAM)\0", 12));
    EXPECT_EQ(b[278], 1);  // unique
    const size_t page = 1024;
    EXPECT_EQ(u16(page), 2);  // two items
    const size_t first = page + u16(page + 2), second = page + u16(page + 4),
                 right = page + u16(page + 6);
    EXPECT_EQ(u16(page + 2), 2 + 2 * 72);
    EXPECT_EQ(u32(first), 0u);
    EXPECT_EQ(u32(first + 4), 2u);
    EXPECT_EQ(b.substr(first + 8, 4), "AAAA");
    EXPECT_EQ(u32(second + 4), 1u);
    EXPECT_EQ(b.substr(second + 8, 4), "BB  ");
    EXPECT_EQ(u32(right), 0u);
}

TEST(NtxIndex, FailedBuildLeavesNoFileAndKeepsTheOldOne) {
    const std::string blocker = (tempDir() / "gewoon_bestand").string();
    writeFile(blocker, "x");
    EXPECT_FALSE(build(blocker + "/sub.ntx", {{"A", 1}}));
    const std::string path = (tempDir() / "oud.ntx").string();
    ASSERT_TRUE(build(path, {{"A", 1}}));
    const std::string before = readFile(path);
    EXPECT_FALSE(NtxIndex::create(test::osPath(path), {"NAAM", 0, 0, false},
                                  [](std::string&, uint32_t&) { return false; }));
    EXPECT_FALSE(NtxIndex::create(test::osPath(path), {"NAAM", 251, 0, false},
                                  [](std::string&, uint32_t&) { return false; }));
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempDir()), {}), 2);
}

// Damaged files are refused on open with a reason, never a crash or hang.
TEST(NtxIndex, HostileFilesAreRefused) {
    const std::string good = (tempDir() / "goed.ntx").string();
    Entries e;
    for (uint32_t r = 1; r <= 200; ++r) e.emplace_back(key(static_cast<int>(r)), r);
    ASSERT_TRUE(build(good, e));
    const std::string bytes = readFile(good);
    ASSERT_GT(bytes.size(), 3 * 1024u);
    NtxIndex probe;
    ASSERT_TRUE(probe.open(test::osPath(good), false, false));
    probe.close();
    const auto set16 = test::setLe16;
    const auto set32 = test::setLe32;
    const auto u32at = test::le32At;
    const uint32_t root = static_cast<uint8_t>(bytes[4]) | (static_cast<uint8_t>(bytes[5]) << 8);
    ASSERT_NE(root, 1024u);  // the first page is a leaf
    std::vector<std::pair<std::string, std::function<void(std::string&)>>> cases = {
        {"signature", [&](std::string& b) { set16(b, 0, 7); }},
        {"key length", [&](std::string& b) { set16(b, 14, 900); }},
        {"key length", [&](std::string& b) { set16(b, 14, 30); }},  // item size no longer matches
        {"items per page", [&](std::string& b) { set16(b, 18, 500); }},
        {"root", [&](std::string& b) { set32(b, 4, 999999 * 1024); }},
        {"root", [&](std::string& b) { set32(b, 4, 1000); }},
        {"too many items", [&](std::string& b) { set16(b, root, 400); }},
        {"outside its page", [&](std::string& b) { set16(b, root + 2, 1020); }},
        {"outside the file",
         [&](std::string& b) { set32(b, root + static_cast<uint8_t>(b[root + 2]), 0x7FFFFC00); }},
        {"loop", [&](std::string& b) { set32(b, root + static_cast<uint8_t>(b[root + 2]), root); }},
        {"reached twice",
         [&](std::string& b) {
             set32(b, root + static_cast<uint8_t>(b[root + 4]),
                   u32at(b, root + static_cast<uint8_t>(b[root + 2])));
         }},
        {"header unreadable", [&](std::string& b) { b.resize(100); }},
        // The free list, from which page splits take their pages.
        {"free page outside the file", [&](std::string& b) { set32(b, 8, 0x7FFFFC00); }},
        {"free page listed twice",
         [&](std::string& b) {
             const auto end = static_cast<uint32_t>(b.size());
             b.append(1024, '\0');
             set32(b, 8, end);
             set32(b, end + 4, end);
         }},
    };
    for (const test::NtxDamage& damage : test::freeListDamages(root))
        cases.emplace_back(damage.reason, damage.apply);
    for (const auto& [reason, damage] : cases) {
        std::string b = bytes;
        damage(b);
        const std::string path = (tempDir() / "kapot.ntx").string();
        writeFile(path, b);
        NtxIndex ix;
        DbfStatus s = ix.open(test::osPath(path), false, false);
        EXPECT_FALSE(s) << reason;
        EXPECT_NE(s.description().find(reason), std::string::npos)
            << reason << " gave: " << s.description();
        EXPECT_FALSE(ix.isOpen());
    }
}

// Two openers of one shared index see each other's changes.
TEST(NtxIndex, SharedOpenersSeeEachOthersKeys) {
    const std::string path = (tempDir() / "gedeeld.ntx").string();
    Entries e;
    for (uint32_t r = 1; r <= 300; ++r) e.emplace_back(key(static_cast<int>(r) * 2), r);
    ASSERT_TRUE(build(path, e));
    NtxIndex a, b;
    ASSERT_TRUE(a.open(test::osPath(path), true, true));
    ASSERT_TRUE(b.open(test::osPath(path), true, true));
    ASSERT_TRUE(b.seek(key(100)));  // b caches its pages
    ASSERT_TRUE(a.insert(key(101), 999));
    EXPECT_TRUE(b.next());
    EXPECT_EQ(b.record(), 999u);
    ASSERT_TRUE(b.remove(key(102), 51));
    EXPECT_TRUE(a.seek(key(101)));
    EXPECT_TRUE(a.next());
    EXPECT_EQ(a.key(), key(104));
    EXPECT_EQ(walk(a).size(), 300u);
}

// A rebuild puts a new file in a shared index's place: its openers follow
// it at their next look and write into it; one of another layout is refused.
TEST(NtxIndex, SharedOpenersFollowARebuild) {
    const std::string path = (tempDir() / "herbouw.ntx").string();
    NtxIndex a;
    const Entries e = evenKeysOpenedAt100(path, a);
    ASSERT_FALSE(e.empty());
    Entries rebuilt(e.begin(), e.begin() + 100);
    rebuilt.emplace_back(key(101), 999);
    ASSERT_TRUE(build(path, rebuilt));
    EXPECT_TRUE(a.next());
    EXPECT_EQ(a.record(), 999u);
    ASSERT_TRUE(a.insert(key(103), 998));
    NtxIndex b;
    ASSERT_TRUE(b.open(test::osPath(path), false, true));
    EXPECT_EQ(walk(b).size(), 102u);
    EXPECT_EQ(walk(a), walk(b));

    ASSERT_TRUE(build(path, e, 10));
    for (int look = 0; look < 2; ++look) {
        const DbfStatus s = a.first();
        EXPECT_FALSE(s);
        EXPECT_NE(s.description().find("changed its layout"), std::string::npos) << s.description();
    }
}

// Indexes written here are read by another program's NTX reader, in order.
TEST(NtxIndex, PerlReaderReadsOurIndex) {
    int status = 0;
    run("perl -MXBase::Index -e 1 2>/dev/null", status);
    if (status != 0)
        GTEST_SKIP() << "SKIPPED: perl has no XBase::Index (Debian package libdbd-xbase-perl)";
    const std::string path = (tempDir() / "perl.ntx").string();
    std::mt19937 rng(7);
    std::multiset<std::pair<std::string, uint32_t>> model;
    Entries e;
    for (uint32_t r = 1; r <= 5000; ++r) {
        e.emplace_back(key(static_cast<int>(rng() % 100000)), r);
        model.emplace(e.back());
    }
    ASSERT_TRUE(build(path, e));
    {
        NtxIndex ix;
        ASSERT_TRUE(ix.open(test::osPath(path), true, false));
        for (uint32_t r = 5001; r <= 6000; ++r) {
            std::pair<std::string, uint32_t> n{key(static_cast<int>(rng() % 100000)), r};
            ASSERT_TRUE(ix.insert(n.first, n.second));
            model.insert(n);
        }
        for (int i = 0; i < 800; ++i) {
            auto it = model.begin();
            std::advance(it, static_cast<long>(rng() % model.size()));
            ASSERT_TRUE(ix.remove(it->first, it->second));
            model.erase(it);
        }
    }
    const std::string script = (tempDir() / "lees.pl").string();
    writeFile(script,
              "use XBase::Index; my $i = XBase::Index->new(shift, type => 'C') or die "
              "XBase::Index->errstr;\n"
              "$i->prepare_select; while (my ($k, $r) = $i->fetch) { print \"$k|$r\\n\" }\n");
    const std::string out = run("perl '" + script + "' '" + path + "'", status);
    ASSERT_EQ(status, 0) << out;
    std::string want;
    for (const auto& [k, r] : model) want += k.substr(0, 8) + "|" + std::to_string(r) + "\n";
    // The reader trims trailing blanks of keys; ours have none here.
    EXPECT_EQ(out, want);
}

namespace {

// The root of an index file, from its header.
uint32_t rootOf(const std::string& bytes) {
    return test::le32At(bytes, 4);
}

// Runs `work` in a child process (exit status 0 when it returned true). The
// child closes the files it inherits but `keep`: a lock of the parent's is
// then the parent's alone.
template <class Work>
pid_t inChild(Work work, std::initializer_list<int> keep = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 3; fd < 1024; ++fd)
            if (std::find(keep.begin(), keep.end(), fd) == keep.end()) ::close(fd);
        _exit(work() ? 0 : 1);
    }
    return pid;
}

int exitOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// An inner page with no key but a right-hand child is refused when it is
// read, at the open and when another program writes one while the index is
// open: a remove or insert then fails with the reason, it never reads
// outside the page.
TEST(NtxIndex, InnerPageWithoutKeysIsRefused) {
    const std::string path = (tempDir() / "leeg_binnen.ntx").string();
    Entries e;
    for (uint32_t r = 1; r <= 5; ++r) e.emplace_back(key(static_cast<int>(r)), r);
    ASSERT_TRUE(build(path, e));
    // A new root with nothing but the old root as its right-hand child.
    const std::string good = readFile(path);
    std::string bad = good;
    const auto added = static_cast<uint32_t>(bad.size());
    bad.append(1024, '\0');
    test::setLe16(bad, added, 0);
    test::setLe16(bad, added + 2, 4);
    test::setLe32(bad, added + 4, rootOf(good));
    test::setLe32(bad, 4, added);
    test::setLe16(bad, 2, 9);  // the change counter

    writeFile(path, bad);
    NtxIndex refused;
    const DbfStatus s = refused.open(test::osPath(path), true, false);
    EXPECT_FALSE(s);
    EXPECT_NE(s.description().find("inner page without keys"), std::string::npos)
        << s.description();

    writeFile(path, good);
    NtxIndex ix;
    ASSERT_TRUE(ix.open(test::osPath(path), true, true));
    ASSERT_TRUE(ix.find(key(3), 3));
    writeFile(path, bad);
    const std::vector<std::pair<const char*, std::function<DbfStatus()>>> changes = {
        {"remove", [&] { return ix.remove(key(1), 1); }},
        {"insert", [&] { return ix.insert(key(9), 9); }},
        {"first", [&] { return ix.first(); }},
    };
    for (const auto& [what, change] : changes) {
        const DbfStatus c = change();
        EXPECT_FALSE(c) << what;
        EXPECT_NE(c.description().find("inner page without keys"), std::string::npos)
            << what << ": " << c.description();
    }
    EXPECT_EQ(readFile(path), bad);
}

// A file cut while it is open: the move that cannot read its page fails
// once and ends the walk (EOF), so a loop until EOF ends.
TEST(NtxIndex, ReadErrorEndsTheWalk) {
    const std::string path = (tempDir() / "afgeknipt.ntx").string();
    Entries e;
    for (uint32_t r = 1; r <= 400; ++r) e.emplace_back(key(static_cast<int>(r)), r);
    ASSERT_TRUE(build(path, e));
    for (const bool backward : {false, true}) {
        NtxIndex ix;
        ASSERT_TRUE(ix.open(test::osPath(path), false, false));
        ASSERT_TRUE(backward ? ix.last() : ix.first());
        ASSERT_EQ(::truncate(path.c_str(), 2048), 0);  // leaves the header and the first leaf
        int failures = 0;
        for (int guard = 0; !ix.eof() && guard < 10000; ++guard)
            if (!(backward ? ix.prev() : ix.next())) ++failures;
        EXPECT_TRUE(ix.eof()) << backward;
        EXPECT_EQ(failures, 1) << backward;
        ASSERT_TRUE(build(path, e));
    }
}

// A file that ends part-way through a page (padded by another program)
// gets its new pages at whole-page offsets, and opens again afterwards.
TEST(NtxIndex, FileEndingInsideAPageGrowsByWholePages) {
    const std::string path = (tempDir() / "scheef.ntx").string();
    ASSERT_TRUE(build(path, {{key(0), 1}}));
    writeFile(path, readFile(path) + "x");
    std::multiset<std::pair<std::string, uint32_t>> model{{key(0), 1}};
    {
        NtxIndex ix;
        ASSERT_TRUE(ix.open(test::osPath(path), true, false));
        for (uint32_t r = 2; r <= 81; ++r) {
            ASSERT_TRUE(ix.insert(key(static_cast<int>(r * 7 % 100)), r));
            model.emplace(key(static_cast<int>(r * 7 % 100)), r);
        }
        for (uint32_t r = 2; r <= 81; r += 2) {
            ASSERT_TRUE(ix.remove(key(static_cast<int>(r * 7 % 100)), r));
            model.erase(model.find({key(static_cast<int>(r * 7 % 100)), r}));
        }
    }
    NtxIndex again;
    const DbfStatus s = again.open(test::osPath(path), false, false);
    ASSERT_TRUE(s) << s.description();
    EXPECT_EQ(walk(again), Entries(model.begin(), model.end()));
}

// Another opener's insert made while a rebuild runs (after its scan, before
// its rename) waits for the rebuild and goes into the new file: every opener
// finds it afterwards, the Perl reader too.
TEST(NtxIndex, InsertDuringARebuildLandsInTheNewFile) {
    const std::string path = (tempDir() / "tijdens.ntx").string();
    NtxIndex a;
    const Entries e = evenKeysOpenedAt100(path, a);
    ASSERT_FALSE(e.empty());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = -1;
    size_t i = 0;
    const DbfStatus built = NtxIndex::create(
        test::osPath(path), {"NAAM", 8, 0, false}, [&](std::string& k, uint32_t& r) {
            if (i == e.size()) {
                // The scan is over: another process inserts now.
                writer = inChild(
                    [&] {
                        // Its wait lasts as long as the lock is held, whatever the machine's speed.
                        setSteadyClock(
                            [] { return SteadyClock::time_point{}; },
                            [](SteadyClock::duration d) { std::this_thread::sleep_for(d); });
                        NtxIndex b;
                        const bool opened = bool(b.open(test::osPath(path), true, true));
                        const char go = 'x';
                        if (write(ready[1], &go, 1) != 1) return false;
                        return opened && bool(b.insert(key(101), 999));
                    },
                    {ready[1]});
                char go = 0;
                EXPECT_EQ(read(ready[0], &go, 1), 1);
                return false;
            }
            k = e[i].first;
            r = e[i].second;
            ++i;
            return true;
        });
    ASSERT_TRUE(built) << built.description();
    ASSERT_GT(writer, 0);
    EXPECT_EQ(exitOf(writer), 0);
    close(ready[0]);
    close(ready[1]);
    NtxIndex c;
    ASSERT_TRUE(c.open(test::osPath(path), false, true));
    for (NtxIndex* ix : {&a, &c}) {
        EXPECT_TRUE(ix->find(key(101), 999));
        EXPECT_EQ(walk(*ix).size(), 301u);
    }
    int status = 0;
    run("perl -MXBase::Index -e 1 2>/dev/null", status);
    if (status != 0) {
        std::printf("SKIPPED: the Perl part (perl has no XBase::Index)\n");
        return;
    }
    const std::string script = (tempDir() / "zoek.pl").string();
    writeFile(script,
              "use XBase::Index; my $i = XBase::Index->new(shift, type => 'C') or die "
              "XBase::Index->errstr;\n"
              "$i->prepare_select; my $n = 0; while (my ($k, $r) = $i->fetch) { $n++;"
              " print \"$k|$r\\n\" if $r == 999 } print \"$n\\n\";\n");
    const std::string out = run("perl '" + script + "' '" + path + "'", status);
    EXPECT_EQ(out, key(101) + "|999\n301\n");
}

// A rebuild that cannot lock the file it replaces (another opener holds it)
// waits while events run, then fails with the reason: both files stay as
// they were, no counter is written without the lock.
TEST(NtxIndex, RebuildWithoutTheOldFilesLockFailsAndChangesNothing) {
    const std::string path = (tempDir() / "bezet.ntx").string();
    Entries e;
    for (uint32_t r = 1; r <= 50; ++r) e.emplace_back(key(static_cast<int>(r)), r);
    ASSERT_TRUE(build(path, e));
    const std::string before = readFile(path);
    FileHandle holder;
    ASSERT_TRUE(holder.open(test::osPath(path), true));
    ASSERT_TRUE(holder.lock(FileHandle::Lock::Write, 0, 0));
    const test::SteppedClock clock;
    const int pumps = test::ui().inputlessPumps();
    bool scanned = false;
    const DbfStatus s =
        NtxIndex::create(test::osPath(path), {"NAAM", 8, 0, false}, [&](std::string&, uint32_t&) {
            scanned = true;
            return false;
        });
    EXPECT_FALSE(s);
    EXPECT_TRUE(s.isLockConflict());
    EXPECT_NE(s.description().find("not rebuilt"), std::string::npos) << s.description();
    EXPECT_FALSE(scanned);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempDir()), {}), 1);
    EXPECT_GE(clock.slept, std::chrono::seconds(5));
    EXPECT_GT(test::ui().inputlessPumps(), pumps);
}

// A rebuild of an index its maker cannot write (read-only to it): the
// openers follow it to the new file all the same.
TEST(NtxIndex, OpenersFollowARebuildOfAReadOnlyIndex) {
    const std::string path = (tempDir() / "alleen_lezen.ntx").string();
    Entries e;
    for (uint32_t r = 1; r <= 300; ++r) e.emplace_back(key(static_cast<int>(r)), r);
    ASSERT_TRUE(build(path, e));
    ::chmod(path.c_str(), 0444);
    NtxIndex a;
    ASSERT_TRUE(a.open(test::osPath(path), false, true));
    ASSERT_TRUE(a.seek(key(100)));
    // The rebuild runs without the right to write files regardless of their
    // mode (which root has), so it may not write the old file.
    const pid_t rebuilder = inChild([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (syscall(SYS_capget, &header, caps) != 0) return false;
        caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        if (syscall(SYS_capset, &header, caps) != 0) return false;
        FileHandle probe;
        if (probe.open(test::osPath(path), true)) return false;
        return bool(build(path, Entries(e.begin(), e.begin() + 10)));
    });
    ASSERT_EQ(exitOf(rebuilder), 0);
    EXPECT_EQ(walk(a).size(), 10u);
}

// A run of moves looks for another opener's change once, but looks again
// before it reads a page from the file: a page split since the run's look
// costs the walk no entry and shows none twice.
TEST(NtxIndex, RunLooksAgainBeforeReadingAPage) {
    // 600 entries, their keys 10 apart, for a reader `a` and a writer `b`.
    auto openBoth = [](const std::string& path, NtxIndex& a, NtxIndex& b) {
        Entries e;
        for (uint32_t r = 1; r <= 600; ++r) e.emplace_back(key(static_cast<int>(r) * 10), r);
        return build(path, e) && a.open(test::osPath(path), false, true) &&
               b.open(test::osPath(path), true, true);
    };
    // A key between each two: every page splits.
    auto splitAll = [](NtxIndex& b) {
        for (uint32_t r = 1; r <= 600; ++r)
            if (!b.insert(key(static_cast<int>(r) * 10 + 5), 1000 + r)) return false;
        return true;
    };
    for (const bool backward : {false, true}) {
        NtxIndex a, b;
        ASSERT_TRUE(openBoth((tempDir() / "reeks.ntx").string(), a, b));
        a.beginRun();
        ASSERT_TRUE(backward ? a.last() : a.first());
        Entries seen{{a.key(), a.record()}};
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(backward ? a.prev() : a.next());
            seen.emplace_back(a.key(), a.record());
        }
        ASSERT_TRUE(splitAll(b));
        while (!a.eof() && !a.bof()) {
            ASSERT_TRUE(backward ? a.prev() : a.next());
            if (!a.eof() && !a.bof()) seen.emplace_back(a.key(), a.record());
        }
        a.endRun();
        std::map<uint32_t, int> times;
        for (const auto& [k, r] : seen) ++times[r];
        for (uint32_t r = 1; r <= 600; ++r) EXPECT_EQ(times[r], 1) << "record " << r << backward;
        for (const auto& [r, n] : times) EXPECT_EQ(n, 1) << "record " << r << backward;
        if (backward) std::reverse(seen.begin(), seen.end());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << backward;
    }
    // Seeks in a run after another opener's splits.
    NtxIndex a, b;
    ASSERT_TRUE(openBoth((tempDir() / "zoek.ntx").string(), a, b));
    a.beginRun();
    ASSERT_TRUE(a.first());
    ASSERT_TRUE(splitAll(b));
    for (uint32_t r = 50; r <= 600; r += 50) {
        EXPECT_TRUE(a.seek(key(static_cast<int>(r) * 10))) << r;
        EXPECT_EQ(a.record(), r);
    }
    a.endRun();
}

// Opens of a large shared index while another process inserts into it (its
// pages split and the file grows meanwhile) all succeed: a sound index is
// never called damaged.
TEST(NtxIndex, OpensWhileAnotherProcessInsertsAllSucceed) {
    const std::string path = (tempDir() / "groot.ntx").string();
    Entries e;
    for (uint32_t r = 1; r <= 100000; ++r) e.emplace_back(key(static_cast<int>(r) * 2), r);
    ASSERT_TRUE(build(path, e));
    int ready[2], stop[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    // The writer inserts until told to stop; a lock it cannot get in its wait
    // is no fault here.
    const pid_t writer = inChild(
        [&] {
            NtxIndex w;
            if (!w.open(test::osPath(path), true, true)) return false;
            const char go = 'x';
            if (write(ready[1], &go, 1) != 1) return false;
            const int flags = fcntl(stop[0], F_GETFL);
            fcntl(stop[0], F_SETFL, flags | O_NONBLOCK);
            char end = 0;
            for (uint32_t r = 1; read(stop[0], &end, 1) != 1; ++r)
                (void)w.insert(key(static_cast<int>(r % 100000) * 2 + 1), 100000 + r);
            return true;
        },
        {ready[1], stop[0]});
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    int failed = 0;
    for (int i = 0; i < 12; ++i) {
        NtxIndex ix;
        const DbfStatus s = ix.open(test::osPath(path), false, true);
        if (!s) {
            ++failed;
            ADD_FAILURE() << "open " << i << ": " << s.description();
        }
    }
    const char end = 'x';
    ASSERT_EQ(write(stop[1], &end, 1), 1);
    EXPECT_EQ(exitOf(writer), 0);
    EXPECT_EQ(failed, 0);
    for (int fd : {ready[0], ready[1], stop[0], stop[1]}) close(fd);
    NtxIndex after;
    ASSERT_TRUE(after.open(test::osPath(path), false, false));
    EXPECT_GT(walk(after).size(), e.size());
}
