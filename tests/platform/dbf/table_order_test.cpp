#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "ntx_damage.h"
#include "platform/dbf/dbf_table.h"
#include "platform/dbf/deleted_setting.h"
#include "platform/dbf/index_key.h"
#include "platform/os/file_handle.h"
#include "platform/runtime/date.h"
#include "support/zorv_test.h"

using namespace zorv;
using zorv::test::tempDir;
using zorv::test::writeFile;

namespace {

const std::vector<DbfField> kStructure = {
    {"NAAM", 'C', 10, 0}, {"BEDRAG", 'N', 8, 2}, {"DATUM", 'D', 8, 0}, {"OK", 'L', 1, 0}};

struct Row {
    std::string naam;
    double bedrag;
    Date datum;
    bool ok;
};

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d);
}

std::string makeTable(const std::string& name, const std::vector<Row>& rows) {
    const std::string path = (tempDir() / name).string();
    std::remove(path.c_str());
    EXPECT_TRUE(DbfTable::create(test::osPath(path), kStructure));
    DbfTable t;
    EXPECT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    for (const Row& r : rows) {
        EXPECT_TRUE(t.append());
        EXPECT_TRUE(t.fieldPut(1, r.naam));
        EXPECT_TRUE(t.fieldPut(2, r.bedrag));
        EXPECT_TRUE(t.fieldPut(3, r.datum));
        EXPECT_TRUE(t.fieldPut(4, r.ok));
    }
    EXPECT_TRUE(t.close());
    return path;
}

const std::vector<Row> kRows = {
    {"Piet", 120.5, ymd(2023, 5, 1), true},    {"anna", -3.25, ymd(2021, 1, 9), false},
    {"Jan", 0, ymd(2024, 2, 29), true},        {"Bert", 75, Date(), false},
    {"Jansen", -100, ymd(2022, 7, 7), true},   {"Karel", 50, ymd(2020, 12, 31), true},
    {"Anna", 9999.99, ymd(2021, 1, 9), false}, {"Zus", 0.5, ymd(2025, 3, 3), true},
};

// `count` rows named "N" and a six-digit number, the numbers 100000 to
// 100000 + count - 1 in the order i * step % count (step prime to count).
std::vector<Row> shuffledRows(int count, int step) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(
            {"N" + std::to_string(100000 + (i * step) % count), double(i), Date(), true});
    return rows;
}

// Opens the table shared twice: `a` writes an index on NAAM, `b` opens it.
void openShared(const std::string& path, const std::string& ntx, DbfTable& a, DbfTable& b) {
    ASSERT_TRUE(a.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(a.createIndex(test::osPath(ntx), "NAAM"));
    ASSERT_TRUE(b.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(b.setIndex(test::osPath(ntx)));
}

std::vector<uint32_t> walk(DbfTable& t, bool backward = false) {
    std::vector<uint32_t> out;
    EXPECT_TRUE(backward ? t.goBottom() : t.goTop());
    for (int guard = 0; !t.eof() && guard < 100000; ++guard) {
        out.push_back(t.recNo());
        EXPECT_TRUE(t.skip(backward ? -1 : 1));
        if (t.bof()) break;
    }
    if (backward) std::reverse(out.begin(), out.end());
    return out;
}

// The record numbers ordered by a value read from the table, ties by number.
template <class Less>
std::vector<uint32_t> expectedOrder(DbfTable& t, Less less, bool (*keep)(DbfTable&) = nullptr) {
    std::vector<uint32_t> recs;
    for (uint32_t n = 1; n <= t.recCount(); ++n) {
        t.goTo(n);
        if (!keep || keep(t)) recs.push_back(n);
    }
    std::stable_sort(recs.begin(), recs.end(),
                     [&](uint32_t a, uint32_t b) { return less(t, a, b); });
    return recs;
}

std::string naamKey(DbfTable& t, uint32_t n) {
    t.goTo(n);
    return std::string(t.rawField(1));
}
double bedragOf(DbfTable& t, uint32_t n) {
    t.goTo(n);
    return t.fieldGet(2).asNumber();
}

struct TableRecord final : XbaseRecord {
    explicit TableRecord(const DbfTable& t) : t_(t) {}
    Value field(int n) const override { return t_.fieldGet(n); }
    bool deleted() const override { return t_.deleted(); }
    uint32_t recNo() const override { return t_.recNo(); }
    const DbfTable& t_;
};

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

class TableOrder : public ::testing::Test {
protected:
    void TearDown() override { resetDeletedSetting(); }
};

}  // namespace

// Key texts and key typing: one field keeps its type, length and decimals;
// an expression takes them from its value on the blank record.
TEST(IndexKey, TextsTypesAndRefusals) {
    const std::string path = makeTable("keys.dbf", {{"de Vries", -12.5, ymd(2024, 2, 29), true}});
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    ASSERT_TRUE(t.goTo(2).ok() == false);  // at EOF: the blank record
    const TableRecord blank(t);
    struct Case {
        const char* expr;
        char type;
        int length;
        int decimals;
        const char* key;  // of record 1
    };
    const Case cases[] = {
        {"NAAM", 'C', 10, 0, "de Vries  "},
        {"UPPER(NAAM)+DTOS(DATUM)", 'C', 18, 0, "DE VRIES  20240229"},
        // |-12.50| is 00012.50; each character c of a negative becomes 0x5C - c.
        {"BEDRAG", 'N', 8, 2, ",,,+*.',"},
        {"DATUM", 'D', 8, 0, "20240229"},
        {"OK", 'L', 1, 0, "T"},
        {"LEFT(NAAM,3)", 'C', 3, 0, "de "},
        {"YEAR(DATUM)", 'N', 13, 2, "0000002024.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        std::string why;
        auto k = IndexKey::make(c.expr, t.fields(), "KEYS", blank, CodePage(), &why);
        ASSERT_TRUE(k) << why;
        EXPECT_EQ(k->type(), c.type);
        EXPECT_EQ(k->length(), c.length);
        EXPECT_EQ(k->decimals(), c.decimals);
        ASSERT_TRUE(t.goTo(1));
        EXPECT_EQ(k->of(TableRecord(t)), c.key);
        t.goTo(99);
    }
    for (const char* bad : {"TRIM(NAAM)", "SPACE(300)", "NAAM+", "FOO", "&NAAM", "X->NAAM"}) {
        std::string why;
        EXPECT_FALSE(IndexKey::make(bad, t.fields(), "KEYS", blank, CodePage(), &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    // Number keys sort as the numbers do, negatives below zero.
    auto k = IndexKey::make("BEDRAG", t.fields(), "KEYS", blank, CodePage());
    ASSERT_TRUE(k);
    const double ascending[] = {-99999.99, -100, -5, -0.5, -0.01, 0, 0.25, 7, 100, 99999.99};
    for (size_t i = 1; i < std::size(ascending); ++i)
        EXPECT_LT(k->keyText(Value(ascending[i - 1])), k->keyText(Value(ascending[i])))
            << ascending[i - 1] << " < " << ascending[i];
    EXPECT_EQ(k->keyText(Value(-0.001)), k->keyText(Value(0.0)));
    // Seek values: a text on an N or D key is converted first.
    EXPECT_EQ(k->seekText(Value("-12.5")), k->keyText(Value(-12.5)));
    EXPECT_FALSE(k->seekText(Value(ymd(2020, 1, 1))));
}

TEST_F(TableOrder, NavigationSeekAndOrderChanges) {
    const std::string path = makeTable("nav.dbf", kRows);
    const std::string byName = (tempDir() / "nav_naam.ntx").string();
    const std::string byAmount = (tempDir() / "nav_bedrag.ntx").string();
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
    EXPECT_FALSE(t.seek(Value("Jan")));  // natural order
    EXPECT_TRUE(t.orderKeyVal().isNil());
    ASSERT_TRUE(t.createIndex(test::osPath(byName), "NAAM"));
    ASSERT_TRUE(t.createIndex(test::osPath(byAmount), "BEDRAG"));
    EXPECT_EQ(t.indexCount(), 2);
    EXPECT_EQ(t.indexOrd(), 2);
    EXPECT_EQ(t.indexKey(1), "NAAM");
    EXPECT_EQ(t.indexPath(0), test::osPath(byAmount));

    const auto amounts = expectedOrder(
        t, [](DbfTable& tt, uint32_t a, uint32_t b) { return bedragOf(tt, a) < bedragOf(tt, b); });
    EXPECT_EQ(walk(t), amounts);
    EXPECT_EQ(walk(t, true), amounts);
    ASSERT_TRUE(t.setOrder(1));
    const auto names = expectedOrder(
        t, [](DbfTable& tt, uint32_t a, uint32_t b) { return naamKey(tt, a) < naamKey(tt, b); });
    EXPECT_EQ(walk(t), names);
    EXPECT_EQ(walk(t, true), names);

    // Seek: a text is a prefix; not found leaves EOF.
    struct SeekCase {
        int order;
        Value value;
        bool found;
        uint32_t record;
    };
    const SeekCase seeks[] = {
        {1, Value("Jan"), true, 3},  {1, Value("Jans"), true, 5},
        {1, Value("Jo"), false, 9},  {1, Value(""), true, names.front()},
        {2, Value(-100.0), true, 5}, {2, Value("-3.25"), true, 2},
        {2, Value(1.0), false, 9},   {2, Value(9999.99), true, 7},
        {1, Value(12.0), false, 9},
    };
    for (size_t i = 0; i < std::size(seeks); ++i) {
        const SeekCase& c = seeks[i];
        SCOPED_TRACE("seek case " + std::to_string(i));
        ASSERT_TRUE(t.setOrder(c.order));
        EXPECT_EQ(t.seek(c.value), c.found);
        EXPECT_EQ(t.eof(), !c.found);
        EXPECT_EQ(t.recNo(), c.record);
    }

    // Order changes keep the record; a number past the list changes nothing.
    ASSERT_TRUE(t.setOrder(1));
    ASSERT_TRUE(t.seek(Value("Karel")));
    EXPECT_EQ(t.orderKeyVal().asString(), "Karel     ");
    ASSERT_TRUE(t.skip(1));
    EXPECT_EQ(t.recNo(), 1u);  // Piet
    EXPECT_FALSE(t.setOrder(3));
    EXPECT_EQ(t.indexOrd(), 1);
    EXPECT_EQ(t.recNo(), 1u);
    ASSERT_TRUE(t.setOrder(0));
    EXPECT_EQ(t.recNo(), 1u);
    ASSERT_TRUE(t.skip(1));
    EXPECT_EQ(t.recNo(), 2u);

    // Skip from a record reached by GoTo goes on in the active order.
    ASSERT_TRUE(t.setOrder(2));
    ASSERT_TRUE(t.goTo(3));  // amount 0
    ASSERT_TRUE(t.skip(1));
    EXPECT_EQ(t.recNo(), 8u);  // 0.5
    ASSERT_TRUE(t.skip(-2));
    EXPECT_EQ(t.recNo(), 2u);  // -3.25
    ASSERT_TRUE(t.skip(-10));
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 5u);  // stays on the first, -100

    // Deleted records hidden, filter set: both count in walks and seeks.
    ASSERT_TRUE(t.goTo(4));
    ASSERT_TRUE(t.rLock());
    ASSERT_TRUE(t.deleteRecord());
    ASSERT_TRUE(t.commit());
    SetDeleted(true);
    ASSERT_TRUE(t.setFilter("OK"));
    EXPECT_EQ(t.recNo(), 4u);  // the filter leaves the record where it is
    std::vector<uint32_t> shown;
    for (uint32_t r : amounts)
        if (r != 4 && kRows[r - 1].ok) shown.push_back(r);
    EXPECT_EQ(walk(t), shown);
    EXPECT_EQ(walk(t, true), shown);
    EXPECT_FALSE(t.seek(Value(-3.25)));  // anna: not OK
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.goTo(2));  // GoTo still reaches it
    t.clearFilter();
    EXPECT_TRUE(t.seek(Value(-3.25)));
    EXPECT_FALSE(t.seek(Value(75.0)));  // Bert: deleted
}

TEST_F(TableOrder, FilterTextsAcceptedAndRefused) {
    const std::string path = makeTable("filter.dbf", kRows);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    struct Case {
        const char* text;
        bool accepted;
        std::vector<uint32_t> records;
    };
    const std::vector<Case> cases = {
        {"BEDRAG > 50", true, {1, 4, 7}},
        {"NAAM = \"Jan\"", true, {3, 5}},
        {"TRIM(NAAM) == \"Jan\"", true, {3}},
        {"\"nn\" $ LOWER(NAAM) .AND. .NOT. OK", true, {2, 7}},
        {"filter->OK .OR. YEAR(DATUM) < 2021", true, {1, 3, 4, 5, 6, 8}},
        {"EMPTY(DATUM)", true, {4}},
        {"DTOS(DATUM) >= '2024' .OR. RECNO() = 1", true, {1, 3, 8}},
        // A division by zero on one record fails that record only.
        {"IIF(BEDRAG > 0, 100 / (BEDRAG - 50) > 0, .F.)", true, {1, 4, 7}},
        {"BEDRAG", false, {}},
        {"NAAM = ", false, {}},
        {"ONBEKEND > 1", false, {}},
        {"&NAAM", false, {}},
        {"ANDER->NAAM = 'x'", false, {}},
        {"NAAM := 'x'", false, {}},
        {"SYSTEM('ls')", false, {}},
        {"{|| .T.}", false, {}},
        {"100 / BEDRAG > 1", false, {}},  // no logic value on the blank record
    };
    ASSERT_TRUE(t.setFilter("OK"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DbfStatus s = t.setFilter(c.text);
        EXPECT_EQ(s.ok(), c.accepted) << s.description();
        if (!c.accepted) {
            EXPECT_FALSE(s.description().empty());
            EXPECT_EQ(t.filter(), "OK");  // a refused text keeps the filter set
            continue;
        }
        EXPECT_EQ(t.filter(), c.text);
        EXPECT_EQ(walk(t), c.records);
        EXPECT_EQ(walk(t, true), c.records);
        ASSERT_TRUE(t.setFilter("OK"));
    }
    // The reason of a refusal comes first; a long expression is cut.
    const std::string deep = std::string(20000, '(') + "OK" + std::string(20000, ')');
    const DbfStatus refused = t.setFilter(deep);
    EXPECT_EQ(refused.description().rfind("nested more than 64 levels (filter ((((", 0), 0u)
        << refused.description().substr(0, 200);
    EXPECT_LT(refused.description().size(), 200u);
    ASSERT_TRUE(t.setFilter("NAAM = 'Q'"));
    EXPECT_TRUE(t.goTop());
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.goBottom());
    EXPECT_TRUE(t.eof());
}

// Every open index follows appends, changed keys and moving off a record,
// whichever is active; a deleted mark changes no key; Pack rebuilds and Zap
// empties them.
TEST_F(TableOrder, EveryOpenIndexFollowsChanges) {
    const std::string path = makeTable("upkeep.dbf", kRows);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    const std::string ntx[] = {(tempDir() / "u_naam.ntx").string(),
                               (tempDir() / "u_bedrag.ntx").string(),
                               (tempDir() / "u_mix.ntx").string()};
    ASSERT_TRUE(t.createIndex(test::osPath(ntx[0]), "NAAM"));
    ASSERT_TRUE(t.createIndex(test::osPath(ntx[1]), "BEDRAG"));
    ASSERT_TRUE(t.createIndex(test::osPath(ntx[2]), "UPPER(NAAM)+DTOS(DATUM)"));
    ASSERT_TRUE(t.setOrder(2));

    // Each order shows every record once, in the order of its key read
    // from the table (equal keys in any order).
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const int keep = t.indexOrd();
        using KeyOf = std::function<std::string(DbfTable&)>;
        const KeyOf keys[] = {[](DbfTable& tt) { return std::string(tt.rawField(1)); },
                              [](DbfTable& tt) {
                                  char buf[32];
                                  snprintf(buf, sizeof buf, "%012.2f",
                                           tt.fieldGet(2).asNumber() + 1e6);
                                  return std::string(buf);
                              },
                              [](DbfTable& tt) {
                                  std::string s(tt.rawField(1));
                                  std::transform(s.begin(), s.end(), s.begin(), ::toupper);
                                  return s + DToS(tt.fieldGet(3).asDate());
                              }};
        for (int o = 1; o <= 3; ++o) {
            std::vector<std::string> want;
            for (uint32_t n = 1; n <= t.recCount(); ++n) {
                ASSERT_TRUE(t.goTo(n));
                want.push_back(keys[o - 1](t));
            }
            std::sort(want.begin(), want.end());
            ASSERT_TRUE(t.setOrder(o));
            std::vector<std::string> got;
            std::vector<uint32_t> recs = walk(t);
            for (uint32_t r : recs) {
                ASSERT_TRUE(t.goTo(r));
                got.push_back(keys[o - 1](t));
            }
            EXPECT_EQ(got, want) << "order " << o;
            std::sort(recs.begin(), recs.end());
            EXPECT_TRUE(std::adjacent_find(recs.begin(), recs.end()) == recs.end());
        }
        ASSERT_TRUE(t.setOrder(keep));
    };
    check("built");

    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(t.append());
        ASSERT_TRUE(t.fieldPut(1, "N" + std::to_string(rng() % 1000)));
        ASSERT_TRUE(t.fieldPut(2, (double(rng() % 200000) - 100000) / 100));
        ASSERT_TRUE(t.fieldPut(3, ymd(2000 + int(rng() % 30), 1 + int(rng() % 12), 1)));
    }
    // One record appended and left blank is indexed under the blank key.
    ASSERT_TRUE(t.append());
    check("appended");

    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(t.goTo(1 + rng() % t.recCount()));
        if (i % 3 == 0) {
            ASSERT_TRUE(t.deleteRecord());
        }
        if (i % 2 == 0) {
            ASSERT_TRUE(t.fieldPut(1, "W" + std::to_string(rng() % 50)));
        }
        ASSERT_TRUE(t.fieldPut(2, double(rng() % 1000) - 500));
        if (i % 5 == 0) {  // else written when moving off
            ASSERT_TRUE(t.commit());
        }
    }
    check("changed");

    ASSERT_TRUE(t.pack());
    check("packed");
    ASSERT_TRUE(t.close());

    // The files hold what the table holds after it is closed and opened again.
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
    for (const std::string& f : ntx) ASSERT_TRUE(t.setIndex(test::osPath(f)));
    EXPECT_EQ(t.indexOrd(), 1);
    check("reopened");
    t.close();
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    ASSERT_TRUE(t.setIndex(test::osPath(ntx[0])));
    ASSERT_TRUE(t.zap());
    ASSERT_TRUE(t.append());
    ASSERT_TRUE(t.fieldPut(1, "Enige"));
    ASSERT_TRUE(t.close());
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    ASSERT_TRUE(t.setIndex(test::osPath(ntx[0])));
    EXPECT_EQ(walk(t), std::vector<uint32_t>{1});
    EXPECT_TRUE(t.seek(Value("Enige")));
}

// A unique index holds each key while any record has it, on the lowest
// such record, whichever record's key changes.
TEST_F(TableOrder, UniqueIndexKeepsEveryKeyOnItsLowestRecord) {
    const std::string path = makeTable("unique.dbf", kRows);
    const std::string ntx = (tempDir() / "unique.ntx").string();
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    ASSERT_TRUE(t.createIndex(test::osPath(ntx), "UPPER(NAAM)", true));
    auto upperNaam = [&](uint32_t n) {
        std::string s(naamKey(t, n));
        std::transform(s.begin(), s.end(), s.begin(), ::toupper);
        return s;
    };
    // What a fresh build holds: the lowest record of each key, by key.
    auto fresh = [&] {
        std::map<std::string, uint32_t> lowest;
        for (uint32_t n = 1; n <= t.recCount(); ++n) lowest.emplace(upperNaam(n), n);
        std::vector<uint32_t> recs;
        for (const auto& kv : lowest) recs.push_back(kv.second);
        return recs;
    };
    ASSERT_EQ(walk(t), fresh());

    // The kept "ANNA" (record 2) changes: record 7 still has the key.
    ASSERT_TRUE(t.goTo(2));
    ASSERT_TRUE(t.fieldPut(1, "Zed"));
    ASSERT_TRUE(t.commit());
    ASSERT_TRUE(t.seek(Value("ANNA")));
    EXPECT_EQ(t.recNo(), 7u);
    // Record 1 takes the key of record 8: the lower record holds it.
    ASSERT_TRUE(t.goTo(1));
    ASSERT_TRUE(t.fieldPut(1, "zus"));
    ASSERT_TRUE(t.goTo(3));  // written when moving off
    ASSERT_TRUE(t.seek(Value("ZUS")));
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_FALSE(t.seek(Value("PIET")));
    EXPECT_EQ(walk(t), fresh());

    // Many changes among a few keys, with appends in between.
    std::mt19937 rng(5);
    for (int i = 0; i < 120; ++i) {
        if (i % 10 == 0) {
            ASSERT_TRUE(t.append());
        } else {
            ASSERT_TRUE(t.goTo(1 + rng() % t.recCount()));
        }
        ASSERT_TRUE(t.fieldPut(1, "K" + std::to_string(rng() % 5)));
        if (i % 3 == 0) {
            ASSERT_TRUE(t.commit());
        }
        if (i % 20 == 19) {
            ASSERT_TRUE(t.commit());
            ASSERT_EQ(walk(t), fresh()) << "after change " << i;
        }
    }
    ASSERT_TRUE(t.close());
    // The file holds the same after opening again.
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    ASSERT_TRUE(t.setIndex(test::osPath(ntx)));
    EXPECT_EQ(walk(t), fresh());
}

TEST_F(TableOrder, SharedOpenersSeeEachOthersKeys) {
    const std::string path = makeTable("shared.dbf", kRows);
    const std::string ntx = (tempDir() / "shared.ntx").string();
    DbfTable a, b;
    ASSERT_NO_FATAL_FAILURE(openShared(path, ntx, a, b));
    EXPECT_FALSE(b.seek(Value("Mies")));
    for (int i = 0; i < 60; ++i) {  // enough to split pages under the other opener
        ASSERT_TRUE(a.append());
        ASSERT_TRUE(a.fieldPut(1, "Mies" + std::to_string(i)));
        ASSERT_TRUE(a.commit());
    }
    ASSERT_TRUE(b.seek(Value("Mies42")));
    EXPECT_EQ(b.recNo(), 8u + 43u);
    ASSERT_TRUE(b.rLock());
    ASSERT_TRUE(b.fieldPut(1, "Aaron"));
    ASSERT_TRUE(b.unlock());
    ASSERT_TRUE(a.goTop());
    EXPECT_EQ(a.recNo(), 8u + 43u);
    EXPECT_EQ(walk(a).size(), 68u);
    EXPECT_EQ(walk(b), walk(a));
}

// A walk in index order on a shared table, one Skip(1) after another as a
// program walks it, reads what the same walk reads on the table opened
// exclusively and, per step, the record afresh (another opener may have
// changed it) and one small look for another opener's change (at most 16
// bytes), counted by the table's own read counter.
TEST_F(TableOrder, SharedWalkLooksForChangesWithOneSmallReadPerStep) {
    const uint32_t count = 3000;
    const std::string path = makeTable("wandel.dbf", shuffledRows(int(count), 7919));
    const std::string ntx = (tempDir() / "wandel.ntx").string();
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        ASSERT_TRUE(t.createIndex(test::osPath(ntx), "NAAM"));
    }
    auto walkReads = [&](DbfTable::OpenMode mode) {
        DbfTable t;
        EXPECT_TRUE(t.open(test::osPath(path), mode));
        EXPECT_TRUE(t.setIndex(test::osPath(ntx)));
        const FileHandle::ReadCount before = t.fileReads();
        uint32_t records = 0;
        for (t.goTop(); !t.eof(); t.skip(1)) ++records;
        EXPECT_EQ(records, count);
        FileHandle::ReadCount r = t.fileReads();
        r.reads -= before.reads;
        r.bytes -= before.bytes;
        return r;
    };
    const FileHandle::ReadCount alone = walkReads(DbfTable::OpenMode::Exclusive);
    const FileHandle::ReadCount shared = walkReads(DbfTable::OpenMode::Shared);
    const uint64_t steps = count + 1;  // GoTop and a Skip(1) per record
    const uint64_t recordBytes = 1 + 10 + 8 + 8 + 1;
    EXPECT_LE(shared.reads, alone.reads + 2 * steps + 2) << alone.reads;
    EXPECT_LE(shared.bytes, alone.bytes + steps * (recordBytes + 16)) << alone.bytes;
}

// Another opener's append, key change, delete or rebuild of the index
// between two steps of a walk in index order shows at the next step.
TEST_F(TableOrder, SharedWalkSeesAnotherOpenersChangeAtTheNextStep) {
    const std::string path = makeTable("stap.dbf", shuffledRows(400, 37));
    const std::string ntx = (tempDir() / "stap.ntx").string();
    DbfTable a, b;
    ASSERT_NO_FATAL_FAILURE(openShared(path, ntx, a, b));
    SetDeleted(true);
    ASSERT_TRUE(a.goTop());
    ASSERT_TRUE(a.skip(150));
    // Gives record n (0: the current one) the name, under a record lock.
    auto setName = [](DbfTable& t, uint32_t n, const std::string& name) {
        EXPECT_TRUE(n == 0 || t.goTo(n));
        EXPECT_TRUE(t.rLock());
        EXPECT_TRUE(t.fieldPut(1, name));
        EXPECT_TRUE(t.unlock());
        return t.recNo();
    };
    // Each change leaves the record that a's next step must reach.
    const std::vector<std::pair<const char*, std::function<uint32_t(const std::string& key)>>>
        changes = {
            {"append",
             [&](const std::string& key) {
                 EXPECT_TRUE(b.append());
                 EXPECT_TRUE(b.fieldPut(1, key + "0"));
                 EXPECT_TRUE(b.commit());
                 return b.recNo();
             }},
            {"key change",
             [&](const std::string& key) { return setName(b, a.recNo() == 3 ? 4 : 3, key + "1"); }},
            {"delete",
             [&](const std::string& key) {
                 EXPECT_TRUE(b.seek(Value(key)));
                 EXPECT_TRUE(b.skip(1));
                 const uint32_t gone = b.recNo();
                 EXPECT_TRUE(b.skip(1));
                 const uint32_t after = b.recNo();
                 EXPECT_TRUE(b.goTo(gone) && b.rLock() && b.deleteRecord() && b.unlock());
                 return after;
             }},
            {"rebuild, then a key change in the rebuilt file",
             [&](const std::string& key) {
                 DbfTable c;
                 EXPECT_TRUE(c.open(test::osPath(path), DbfTable::OpenMode::Shared));
                 EXPECT_TRUE(c.createIndex(test::osPath(ntx), "NAAM"));
                 return setName(c, a.recNo() == 5 ? 6 : 5, key + "2");
             }},
        };
    for (const auto& [what, change] : changes) {
        std::string key(a.rawField(1));
        key.erase(key.find_last_not_of(' ') + 1);
        const uint32_t expected = change(key);
        ASSERT_TRUE(a.skip(1));
        EXPECT_EQ(a.recNo(), expected) << what;
        EXPECT_FALSE(a.eof()) << what;
    }
    EXPECT_EQ(a.recCount(), 401u);
    // The openers from before the rebuild write into the rebuilt file: a new
    // opener sees their changes.
    setName(a, 0, "A");
    setName(b, a.recNo() == 7 ? 8 : 7, "B");
    DbfTable d;
    ASSERT_TRUE(d.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(d.setIndex(test::osPath(ntx)));
    const std::vector<uint32_t> order = walk(d);
    ASSERT_EQ(order.size(), 400u);  // 401 records, one of them deleted
    EXPECT_EQ(order[0], a.recNo());
    EXPECT_EQ(order[1], b.recNo());
    EXPECT_EQ(walk(a), order);
    EXPECT_EQ(walk(b), order);
    // The end too: an append after the last key, seen by the step off the last record.
    ASSERT_TRUE(a.goBottom());
    ASSERT_TRUE(b.append());
    ASSERT_TRUE(b.fieldPut(1, "Z"));
    ASSERT_TRUE(b.commit());
    ASSERT_TRUE(a.skip(1));
    EXPECT_EQ(a.recNo(), 402u);
    ASSERT_TRUE(a.skip(1));
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.recNo(), 403u);
}

TEST_F(TableOrder, HostileOrMismatchedIndexFilesAreRefused) {
    const std::string path = makeTable("hostile.dbf", kRows);
    const std::string good = (tempDir() / "h_good.ntx").string();
    DbfTable other;
    const std::string otherPath = (tempDir() / "other.dbf").string();
    std::remove(otherPath.c_str());
    ASSERT_TRUE(
        DbfTable::create(test::osPath(otherPath), {{"NAAM", 'C', 30, 0}, {"CODE", 'C', 4, 0}}));
    ASSERT_TRUE(other.open(test::osPath(otherPath), DbfTable::OpenMode::Exclusive));
    const std::string wide = (tempDir() / "h_wide.ntx").string();
    const std::string code = (tempDir() / "h_code.ntx").string();
    ASSERT_TRUE(other.createIndex(test::osPath(wide), "NAAM"));
    ASSERT_TRUE(other.createIndex(test::osPath(code), "CODE"));
    other.close();

    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(t.createIndex(test::osPath(good), "NAAM"));
    std::string bytes = zorv::test::readFile(good);
    std::string lying = bytes;
    lying[14] = char(200);  // key length
    const std::string files[] = {wide, code, writeFile(tempDir() / "h_lie.ntx", lying).string(),
                                 writeFile(tempDir() / "h_junk.ntx", "no index").string(),
                                 (tempDir() / "h_missing.ntx").string()};
    for (const std::string& f : files) {
        const DbfStatus s = t.setIndex(test::osPath(f));
        EXPECT_FALSE(s) << f;
        EXPECT_FALSE(s.description().empty());
        EXPECT_EQ(t.indexCount(), 1);
    }
    EXPECT_FALSE(t.createIndex(test::osPath(tempDir() / "h_bad.ntx"), "NAAM +"));
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "h_bad.ntx"));
    // Creation under a regular file fails and leaves the orders as they were.
    EXPECT_FALSE(t.createIndex(test::osPath(good + "/sub.ntx"), "NAAM"));
    EXPECT_EQ(t.indexCount(), 1);
}

namespace {

const std::string kForeignNtx = std::string(ZORV_SOURCE_DIR) + "/tests/platform/dbf/foreign_ntx.py";

bool perlReads() {
    int status = 0;
    run("perl -MXBase::Index -e 1 2>/dev/null", status);
    return status == 0;
}

// The entries of an index as the Perl reader walks them: {key, record}.
std::vector<std::pair<std::string, uint32_t>> perlEntries(const std::string& ntx) {
    const std::string script = (tempDir() / "lees_ntx.pl").string();
    writeFile(script,
              "use XBase::Index; my $i = XBase::Index->new(shift, type => 'C') or die "
              "XBase::Index->errstr;\n"
              "$i->prepare_select; while (my ($k, $r) = $i->fetch) { print \"$k|$r\\n\" }\n");
    int status = 0;
    const std::string out = run("perl '" + script + "' '" + ntx + "'", status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::pair<std::string, uint32_t>> entries;
    size_t at = 0;
    while (at < out.size()) {
        const size_t nl = out.find('\n', at);
        const std::string line = out.substr(at, nl - at);
        at = nl == std::string::npos ? out.size() : nl + 1;
        const size_t bar = line.rfind('|');
        if (bar == std::string::npos) continue;
        entries.emplace_back(line.substr(0, bar), uint32_t(std::stoul(line.substr(bar + 1))));
    }
    return entries;
}

// A number key text back to its number (negatives are written 0x5C - c).
double numberOfKey(std::string k) {
    const bool negative = !k.empty() && k[0] < '0';
    if (negative)
        for (char& c : k) c = char(0x5C - static_cast<unsigned char>(c));
    return (negative ? -1 : 1) * std::stod(k);
}

// The Perl reader finds every record once, under its own field value, in
// the order of those values.
void perlHoldsTheTable(const std::string& ntx, DbfTable& t, int field) {
    SCOPED_TRACE(ntx);
    const auto entries = perlEntries(ntx);
    ASSERT_EQ(entries.size(), t.recCount());
    std::set<uint32_t> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [k, r] = entries[i];
        ASSERT_TRUE(seen.insert(r).second) << "record " << r << " twice";
        ASSERT_TRUE(t.goTo(r));
        const DbfField& f = t.fields()[size_t(field) - 1];
        if (f.type == 'N') {
            EXPECT_DOUBLE_EQ(numberOfKey(k), t.fieldGet(field).asNumber()) << r;
            if (i) {
                EXPECT_LE(numberOfKey(entries[i - 1].first), numberOfKey(k));
            }
        } else {
            std::string value(t.rawField(field));
            value.erase(value.find_last_not_of(' ') + 1);
            std::string key = k;
            key.erase(key.find_last_not_of(' ') + 1);
            EXPECT_EQ(key, value) << r;
            if (i) {
                EXPECT_LE(entries[i - 1].first, k);
            }
        }
    }
}

}  // namespace

// Indexes written from the format by another program open, walk and seek
// here, and stay valid for the Perl reader after appends through them.
TEST(NtxInterop, ForeignIndexesOpenWalkSeekAndStayValid) {
    if (!perlReads())
        GTEST_SKIP() << "SKIPPED: perl has no XBase::Index (Debian package libdbd-xbase-perl)";
    std::vector<Row> rows;
    std::mt19937 rng(3);
    for (int i = 0; i < 120; ++i)
        rows.push_back({std::string(1, char('a' + rng() % 26)) + "naam" + std::to_string(i),
                        (double(rng() % 40000) - 20000) / 100,
                        ymd(1990 + int(rng() % 40), 1 + int(rng() % 12), 1 + int(rng() % 28)),
                        i % 2 == 0});
    struct Case {
        const char* key;
        int perPage;
        int field;  // checked by Perl; 0: an expression
    };
    const Case cases[] = {{"NAAM", 500, 1},  // one page
                          {"NAAM", 6, 1},    // several levels
                          {"BEDRAG", 4, 2},  // negatives
                          {"DATUM", 8, 3},
                          {"UPPER(NAAM)+DTOS(DATUM)", 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.perPage));
        const std::string path = makeTable("foreign.dbf", rows);
        const std::string ntx = (tempDir() / "foreign.ntx").string();
        int status = 0;
        const std::string out = run("python3 '" + kForeignNtx + "' '" + path + "' '" + ntx + "' '" +
                                        c.key + "' " + std::to_string(c.perPage) + " 2>&1",
                                    status);
        ASSERT_EQ(status, 0) << out;
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        ASSERT_TRUE(t.setIndex(test::osPath(ntx)));
        // Walked both ways: every record once, keys ascending.
        std::vector<uint32_t> recs = walk(t);
        std::vector<Value> keysSeen;
        for (uint32_t r : recs) {
            t.goTo(r);
            keysSeen.push_back(t.orderKeyVal());
        }
        ASSERT_EQ(recs.size(), rows.size());
        EXPECT_EQ(walk(t, true), recs);
        for (size_t i = 1; i < keysSeen.size(); ++i) {
            const Value& a = keysSeen[i - 1];
            const Value& b = keysSeen[i];
            if (a.isNumber())
                EXPECT_LE(a.asNumber(), b.asNumber());
            else if (a.isDate())
                EXPECT_LE(a.asDate().julian(), b.asDate().julian());
            else
                EXPECT_LE(a.asString(), b.asString());
        }
        // Seek each tenth record's own key.
        for (size_t i = 0; i < recs.size(); i += 10) {
            ASSERT_TRUE(t.goTo(recs[i]));
            const Value k = t.orderKeyVal();
            ASSERT_TRUE(t.seek(k));
            EXPECT_EQ(t.orderKeyVal().isString() ? t.orderKeyVal().asString() : "",
                      k.isString() ? k.asString() : "");
        }
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(t.append());
            ASSERT_TRUE(t.fieldPut(1, "z" + std::to_string(i)));
            ASSERT_TRUE(t.fieldPut(2, double(i) * -7.5));
            ASSERT_TRUE(t.fieldPut(3, ymd(2001, 1 + i % 12, 2)));
        }
        ASSERT_TRUE(t.commit());
        EXPECT_EQ(walk(t).size(), rows.size() + 40);
        if (c.field)
            perlHoldsTheTable(ntx, t, c.field);
        else
            EXPECT_EQ(perlEntries(ntx).size(), rows.size() + 40);
        t.close();
    }
}

// A damaged "first free page" in the index header, found when the index is
// opened or written by another opener later: the index is refused, or the
// appends that split its pages leave every record in it, as the Perl reader
// sees it too.
TEST(NtxInterop, DamagedFreePagePointerNeverCostsAnEntry) {
    const std::string path = makeTable("vrij.dbf", shuffledRows(5000, 7919));
    const std::string ntx = (tempDir() / "vrij.ntx").string();
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        ASSERT_TRUE(t.createIndex(test::osPath(ntx), "NAAM"));
    }
    const std::string table = zorv::test::readFile(path);
    const std::string index = zorv::test::readFile(ntx);
    const uint32_t root = test::le32At(index, 4);
    ASSERT_NE(root, 1024u);  // page 1024 is a leaf of the tree
    for (const test::NtxDamage& damage : test::freeListDamages(root)) {
        for (const bool later : {false, true}) {
            SCOPED_TRACE(std::string(damage.what) +
                         (later ? ", written by another opener" : ", on open"));
            writeFile(path, table);
            std::string bytes = index;
            if (!later) damage.apply(bytes);
            writeFile(ntx, bytes);
            DbfTable t;
            ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
            const DbfStatus opened = t.setIndex(test::osPath(ntx));
            if (!opened) {
                EXPECT_NE(opened.description().find(damage.reason), std::string::npos)
                    << opened.description();
                continue;
            }
            if (later) {
                damage.apply(bytes);
                bytes[2] = static_cast<char>(bytes[2] + 1);  // the change counter
                writeFile(ntx, bytes);
            }
            for (int i = 0; i < 300; ++i) {
                ASSERT_TRUE(t.append());
                ASSERT_TRUE(t.fieldPut(1, "M" + std::to_string(100000 + (i * 37) % 300)));
            }
            ASSERT_TRUE(t.commit());
            const std::vector<uint32_t> order = walk(t);
            EXPECT_EQ(std::set<uint32_t>(order.begin(), order.end()).size(), 5300u);
            if (perlReads()) perlHoldsTheTable(ntx, t, 1);
        }
    }
    if (!perlReads())
        GTEST_SKIP() << "SKIPPED (the walks were checked): perl has no XBase::Index (Debian "
                        "package libdbd-xbase-perl)";
}

// Our indexes (C, N with negatives, D; three levels deep) read by the Perl
// reader after appends, changed keys and a pack.
TEST(NtxInterop, PerlReaderReadsOurIndexesAfterChanges) {
    if (!perlReads())
        GTEST_SKIP() << "SKIPPED: perl has no XBase::Index (Debian package libdbd-xbase-perl)";
    std::vector<Row> rows;
    std::mt19937 rng(5);
    for (int i = 0; i < 4000; ++i)
        rows.push_back(
            {"R" + std::to_string(rng() % 100000), (double(rng() % 2000000) - 1000000) / 100,
             ymd(1950 + int(rng() % 80), 1 + int(rng() % 12), 1 + int(rng() % 28)), true});
    const std::string path = makeTable("perl.dbf", rows);
    const std::string ntx[] = {(tempDir() / "p_naam.ntx").string(),
                               (tempDir() / "p_bedrag.ntx").string(),
                               (tempDir() / "p_datum.ntx").string()};
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    ASSERT_TRUE(t.createIndex(test::osPath(ntx[0]), "NAAM"));
    ASSERT_TRUE(t.createIndex(test::osPath(ntx[1]), "BEDRAG"));
    ASSERT_TRUE(t.createIndex(test::osPath(ntx[2]), "DATUM"));
    // NAAM keys are 10 long: 50 to a page, so 4000 keys need three levels.
    EXPECT_GT(std::filesystem::file_size(ntx[0]), 1024u * (1 + 4000 / 50));
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(t.append());
        ASSERT_TRUE(t.fieldPut(1, "A" + std::to_string(rng() % 1000)));
        ASSERT_TRUE(t.fieldPut(2, double(rng() % 20000) - 10000));
        ASSERT_TRUE(t.fieldPut(3, ymd(2030, 1, 1 + i % 28)));
    }
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(t.goTo(1 + rng() % t.recCount()));
        ASSERT_TRUE(t.fieldPut(1, "C" + std::to_string(rng() % 100)));
        ASSERT_TRUE(t.fieldPut(2, -double(rng() % 5000) / 4));
        if (i % 4 == 0) {
            ASSERT_TRUE(t.deleteRecord());
        }
    }
    ASSERT_TRUE(t.commit());
    for (int f = 1; f <= 2; ++f) perlHoldsTheTable(ntx[f - 1], t, f);
    ASSERT_TRUE(t.pack());
    EXPECT_LT(t.recCount(), 4500u);
    for (int f = 1; f <= 3; ++f) perlHoldsTheTable(ntx[f - 1], t, f);
}

namespace {

// An index file whose root is a new inner page with no key, only the old
// root as its right-hand child (as a fuzz run found one).
std::string withEmptyInnerRoot(std::string b) {
    const auto added = uint32_t(b.size());
    const uint32_t root = test::le32At(b, 4);
    b.append(1024, '\0');
    test::setLe16(b, added + 2, 4);
    test::setLe32(b, added + 4, root);
    test::setLe32(b, 4, added);
    test::setLe16(b, 2, 77);  // the change counter
    return b;
}

}  // namespace

// A table of five dates whose index has an inner page without keys: opening
// the index is refused with the reason; when another program writes such a
// page while the index is open, a key change fails with the reason. Never a
// crash.
TEST_F(TableOrder, IndexWithAnEmptyInnerPageGivesAClearError) {
    std::vector<Row> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({"R" + std::to_string(i), 0, ymd(2020 + i, 1, 1), true});
    const std::string path = makeTable("vijf.dbf", rows);
    const std::string ntx = (tempDir() / "vijf.ntx").string();
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        ASSERT_TRUE(t.createIndex(test::osPath(ntx), "DATUM"));
    }
    const std::string good = test::readFile(ntx);
    const std::string bad = withEmptyInnerRoot(good);
    {
        writeFile(ntx, bad);
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        const DbfStatus s = t.setIndex(test::osPath(ntx));
        EXPECT_FALSE(s);
        EXPECT_NE(s.description().find("inner page without keys"), std::string::npos)
            << s.description();
        EXPECT_EQ(t.indexCount(), 0);
        ASSERT_TRUE(t.goTo(1));
        EXPECT_TRUE(t.fieldPut(3, ymd(1999, 9, 9)));
        EXPECT_TRUE(t.commit());
    }
    writeFile(ntx, good);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(t.setIndex(test::osPath(ntx)));
    ASSERT_TRUE(t.goTop());
    writeFile(ntx, bad);
    ASSERT_TRUE(t.goTo(1));
    ASSERT_TRUE(t.rLock());
    ASSERT_TRUE(t.fieldPut(3, ymd(2030, 3, 3)));
    const DbfStatus s = t.commit();
    EXPECT_FALSE(s);
    EXPECT_NE(s.description().find("inner page without keys"), std::string::npos)
        << s.description();
}

// Indexes whose keys are not in byte order: one written by a program that
// sorts with case and accents folded, one with two keys swapped in a leaf.
// Walks both ways end and visit each record once, exclusive and shared; a
// seek may miss but ends.
TEST_F(TableOrder, WalksOverKeysOutOfByteOrderEndAndVisitEachRecordOnce) {
    std::vector<Row> rows;
    const char* const variants[] = {"e", "E", "\xE9", "\xC9"};  // e E é É
    for (int i = 0; i < 2000; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", (i * 7) % 2000);
        rows.push_back({std::string(variants[i % 4]) + number, double(i), Date(), true});
    }
    const std::string path = makeTable("gevouwen.dbf", rows);
    const std::string ntx = (tempDir() / "gevouwen.ntx").string();
    const std::vector<std::pair<const char*, std::function<bool()>>> indexes = {
        {"two keys swapped",
         [&] {
             DbfTable t;
             EXPECT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
             EXPECT_TRUE(t.createIndex(test::osPath(ntx), "NAAM"));
             t.close();
             std::string b = test::readFile(ntx);
             test::swapTwoKeys(b);
             writeFile(ntx, b);
             return true;
         }},
        {"folded collation",
         [&] {
             int status = 0;
             const std::string out = run(
                 "python3 '" + kForeignNtx + "' '" + path + "' '" + ntx + "' NAAM 40 --fold 2>&1",
                 status);
             if (status != 0)
                 std::printf("SKIPPED: python3 did not write the index: %s\n", out.c_str());
             return status == 0;
         }},
    };
    for (const auto& [what, write] : indexes) {
        if (!write()) continue;
        for (const auto mode : {DbfTable::OpenMode::Exclusive, DbfTable::OpenMode::Shared}) {
            SCOPED_TRACE(std::string(what) + (mode == DbfTable::OpenMode::Shared ? " shared" : ""));
            DbfTable t;
            ASSERT_TRUE(t.open(test::osPath(path), mode));
            ASSERT_TRUE(t.setIndex(test::osPath(ntx)));
            for (const bool backward : {false, true}) {
                const std::vector<uint32_t> recs = walk(t, backward);
                EXPECT_EQ(recs.size(), rows.size()) << backward;
                EXPECT_EQ(std::set<uint32_t>(recs.begin(), recs.end()).size(), rows.size())
                    << backward;
            }
            for (const char* k : {"e0007",
                                  "\xC9"
                                  "0002",
                                  "E1999", "zz"})
                t.seek(Value(k));
            EXPECT_TRUE(t.lastStatus());
        }
        if (perlReads()) {
            EXPECT_EQ(perlEntries(ntx).size(), rows.size()) << what;
        }
    }
}

// An index cut while it is open: the move that cannot read it fails once and
// ends the walk at EOF, so a loop until EOF ends.
TEST_F(TableOrder, IndexCutWhileOpenEndsTheWalk) {
    const std::string path = makeTable("knip.dbf", shuffledRows(400, 37));
    const std::string ntx = (tempDir() / "knip.ntx").string();
    for (const auto mode : {DbfTable::OpenMode::Exclusive, DbfTable::OpenMode::Shared}) {
        for (const bool backward : {false, true}) {
            SCOPED_TRACE(std::to_string(int(mode)) + (backward ? " backward" : " forward"));
            DbfTable t;
            ASSERT_TRUE(t.open(test::osPath(path), mode));
            ASSERT_TRUE(t.createIndex(test::osPath(ntx), "NAAM"));
            ASSERT_TRUE(backward ? t.goBottom() : t.goTop());
            std::filesystem::resize_file(ntx, 2048);  // the header and the first leaf
            int failures = 0;
            for (int guard = 0; !t.eof() && !t.bof() && guard < 10000; ++guard)
                if (!t.skip(backward ? -1 : 1)) ++failures;
            EXPECT_TRUE(t.eof());
            EXPECT_EQ(failures, 1);
        }
    }
}

namespace {

// A table of `count` records whose dates rise with the record number (the
// year 2000 + n), with an index on the date; then record `record`'s date set
// to the year `year` in the table alone, as another program leaves it.
std::pair<std::string, std::string> staleDates(int count, uint32_t record, int year) {
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({"R" + std::to_string(i), double(i), ymd(2000 + i, 1, 1), true});
    const std::string path = makeTable("verouderd.dbf", rows);
    const std::string ntx = (tempDir() / "verouderd.ntx").string();
    DbfTable t;
    EXPECT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    EXPECT_TRUE(t.createIndex(test::osPath(ntx), "DATUM"));
    t.close();
    EXPECT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    EXPECT_TRUE(t.goTo(record));
    EXPECT_TRUE(t.fieldPut(3, ymd(year, 1, 1)));
    EXPECT_TRUE(t.close());
    return {path, ntx};
}

}  // namespace

// An entry whose key no longer matches its record (the key moved lower, to a
// neighbour's value, higher): walks both ways end, visit every entry once
// (as many as the Perl reader finds), and tell once that the index is out of
// date, exclusive and shared.
TEST_F(TableOrder, StaleEntryWalksVisitEveryEntryOnce) {
    struct Case {
        int count;
        uint32_t record;
        int year;
    };
    const Case cases[] = {{5, 2, 1990},  {5, 3, 2002},  {5, 2, 2030},
                          {10, 4, 1990}, {10, 7, 2006}, {10, 3, 2030}};
    for (const Case& c : cases) {
        const auto [path, ntx] = staleDates(c.count, c.record, c.year);
        std::vector<uint32_t> entryOrder;
        for (uint32_t n = 1; n <= uint32_t(c.count); ++n) entryOrder.push_back(n);
        for (const auto mode : {DbfTable::OpenMode::Exclusive, DbfTable::OpenMode::Shared}) {
            DbfTable t;
            ASSERT_TRUE(t.open(test::osPath(path), mode));
            ASSERT_TRUE(t.setIndex(test::osPath(ntx)));
            for (const bool backward : {false, true}) {
                SCOPED_TRACE(std::to_string(c.count) + " records, record " +
                             std::to_string(c.record) + " to " + std::to_string(c.year) +
                             (mode == DbfTable::OpenMode::Shared ? " shared" : " exclusive") +
                             (backward ? " backward" : " forward"));
                std::vector<uint32_t> seen;
                int told = 0;
                ASSERT_TRUE(backward ? t.goBottom() : t.goTop());
                for (int guard = 0; !t.eof() && guard < 10 * c.count; ++guard) {
                    seen.push_back(t.recNo());
                    const DbfStatus s = t.skip(backward ? -1 : 1);
                    if (!s) {
                        ++told;
                        EXPECT_NE(s.description().find("out of date"), std::string::npos)
                            << s.description();
                    }
                    if (t.bof()) break;
                }
                if (backward) std::reverse(seen.begin(), seen.end());
                EXPECT_EQ(seen, entryOrder);
                EXPECT_EQ(told, 1);
            }
        }
        if (perlReads()) {
            EXPECT_EQ(perlEntries(ntx).size(), size_t(c.count));
        }
    }
}

// A change that cannot lock an index (another user holds the second of two
// past the wait) writes nothing: the commit or append fails with the reason,
// the table file stays as it was and the first index holds no new key; the
// change stays pending under its lock. Once the lock is free, the commit
// written again (or the append made again) lands in the table and both
// indexes.
TEST_F(TableOrder, WriteThatCannotLockAnIndexWritesNothing) {
    const std::string path = makeTable("heel.dbf", kRows);
    const std::string byName = (tempDir() / "heel_naam.ntx").string();
    const std::string byAmount = (tempDir() / "heel_bedrag.ntx").string();
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(t.createIndex(test::osPath(byName), "NAAM"));
    ASSERT_TRUE(t.createIndex(test::osPath(byAmount), "BEDRAG"));
    const std::vector<std::pair<const char*, std::function<DbfStatus()>>> writes = {
        {"commit",
         [&] {
             EXPECT_TRUE(t.goTo(3));
             EXPECT_TRUE(t.rLock());
             EXPECT_TRUE(t.fieldPut(1, "Nieuw"));
             EXPECT_TRUE(t.fieldPut(2, 777.0));
             return t.commit();
         }},
        {"append", [&] { return t.append(); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        const std::string before = test::readFile(path);
        const std::string nameIndex = test::readFile(byName);
        {
            FileHandle holder;
            ASSERT_TRUE(holder.open(test::osPath(byAmount), true));
            ASSERT_TRUE(holder.lock(FileHandle::Lock::Write, 0, 0));
            const test::SteppedClock clock;
            const DbfStatus s = write();
            EXPECT_FALSE(s);
            EXPECT_TRUE(s.isLockConflict());
            EXPECT_NE(s.description().find("index locked by another user"), std::string::npos)
                << s.description();
            EXPECT_GE(clock.slept, std::chrono::seconds(5));
            if (std::string(what) == "commit") {
                EXPECT_FALSE(t.unlock());
                EXPECT_TRUE(t.isLocked(3));
            }
            EXPECT_EQ(test::readFile(path), before);
            EXPECT_EQ(test::readFile(byName), nameIndex);
        }
        if (std::string(what) == "commit") {
            ASSERT_TRUE(t.commit());
        } else {
            ASSERT_TRUE(t.append());
            ASSERT_TRUE(t.fieldPut(1, "Erbij"));
            ASSERT_TRUE(t.fieldPut(2, 888.0));
            ASSERT_TRUE(t.commit());
        }
        EXPECT_TRUE(t.unlock());
    }
    DbfTable other;
    ASSERT_TRUE(other.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    ASSERT_TRUE(other.setIndex(test::osPath(byName)));
    ASSERT_TRUE(other.setIndex(test::osPath(byAmount)));
    EXPECT_EQ(other.recCount(), kRows.size() + 1);
    const uint32_t added = uint32_t(kRows.size() + 1);
    struct Find {
        int order;
        Value key;
        uint32_t record;
    };
    const Find finds[] = {{1, Value("Nieuw"), 3}, {1, Value("Erbij"), added},
                          {2, Value(777.0), 3},   {2, Value(888.0), added},
                          {1, Value("Jan "), 0},  {2, Value(0.0), 0}};
    for (const Find& f : finds) {
        ASSERT_TRUE(other.setOrder(f.order));
        EXPECT_EQ(other.seek(f.key), f.record != 0) << f.order << " " << f.record;
        if (f.record) {
            EXPECT_EQ(other.recNo(), f.record);
        }
        EXPECT_EQ(walk(other).size(), kRows.size() + 1);
    }
    if (perlReads()) perlHoldsTheTable(byName, other, 1);
}
