// Rebuilding a data folder's index files, on real tables in the working folder.

#include "lib/dbf/reindex.h"

#include <fstream>

#include "lib/dbf/db_server.h"
#include "platform/dbf/exclusive_setting.h"
#include "platform/settings/settings.h"
#include "tests/dbf/table_fixture.h"
#include "tests/support/cwd_guard.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

Array def(const char* table, const char* file, const char* key) {
    return {Value(table), Value(file), Value(key)};
}

Array defs(std::initializer_list<Array> rows) {
    Array out;
    for (const Array& r : rows) out.push_back(Value(std::make_shared<Array>(r)));
    return out;
}

std::vector<std::string> boxTexts() {
    std::vector<std::string> out;
    for (const auto& b : test::ui().boxes()) out.push_back(b.text);
    return out;
}

// The names in index order, read through the index file.
std::vector<std::string> namesInOrder(const std::string& table, const std::string& ntx) {
    DbServer s;
    EXPECT_TRUE(s.open(test::osPath(table), DbfTable::OpenMode::ReadOnly));
    EXPECT_TRUE(s.SetIndex(ntx));
    std::vector<std::string> out;
    for (s.goTop(); !s.eof(); s.skip(1)) out.push_back(s.fieldGet(1).asString());
    return out;
}

class Reindex : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir();
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        fs::create_directories(fs::path(Settings::configDir()));
        Settings::instance().reload();
        test::makeTable(
            "KLANT.DBF", {{"NAAM", 'C', 8, 0}, {"NR", 'N', 4, 0}},
            {{Value("Piet"), Value(3)}, {Value("Anna"), Value(1)}, {Value("Jan"), Value(2)}});
        test::makeTable("ORDER.DBF", {{"CODE", 'C', 4, 0}, {"MEMO", 'M', 10, 0}},
                        {{Value("B"), Value("x")}, {Value("A"), Value("y")}});
        guard_ = std::make_unique<test::CwdGuard>(dir_);
    }
    void TearDown() override {
        guard_.reset();
        SetExclusive(false);
    }
    void setLists(const std::string& memo, const std::string& pack) {
        std::ofstream(fs::path(Settings::configDir()) / "zorv.ini")
            << "[Dbf]\nMemoList=" << memo << "\nPackList=" << pack << "\n";
        Settings::instance().reload();
    }
    fs::path dir_;
    std::unique_ptr<test::CwdGuard> guard_;
};

TEST_F(Reindex, MakesTheSelectedIndexesAndPassesOverTheRest) {
    const Array all =
        defs({def("KLANT.DBF", "KLNAAM.NTX", "NAAM"), def("KLANT.DBF", "KLNR.NTX", "NR"),
              def("KLANT.DBF", "KLMIX.NTX", "UPPER(NAAM)+STR(NR,4)"),
              def("ORDER.DBF", "ORCODE.NTX", "CODE"), def("WEG.DBF", "WEG.NTX", "NAAM")});
    // ALL: a missing table is passed over in silence.
    EXPECT_TRUE(MaakIndexFile("ALL", all));
    EXPECT_TRUE(boxTexts().empty());
    for (const char* f : {"KLNAAM.NTX", "KLNR.NTX", "KLMIX.NTX", "ORCODE.NTX"})
        EXPECT_TRUE(fs::exists(dir_ / f)) << f;
    EXPECT_FALSE(fs::exists(dir_ / "WEG.NTX"));
    EXPECT_EQ(namesInOrder("KLANT.DBF", "KLNAAM.NTX"),
              (std::vector<std::string>{"Anna    ", "Jan     ", "Piet    "}));
    EXPECT_EQ(namesInOrder("KLANT.DBF", "KLNR.NTX"),
              (std::vector<std::string>{"Anna    ", "Jan     ", "Piet    "}));
    EXPECT_FALSE(SetExclusive());  // switched off again
    // The tables were closed: they open shared at once.
    DbServer s;
    EXPECT_TRUE(s.open(test::osPath("KLANT.DBF"), DbfTable::OpenMode::Shared));
    s.close();

    // One table named: others passed over; a selected missing table warns.
    fs::remove(dir_ / "ORCODE.NTX");
    fs::remove(dir_ / "KLNR.NTX");
    test::ui().answerBox(IDOK);
    EXPECT_TRUE(MaakIndexFile("WEG.DBF KLANT.DBF", all));
    EXPECT_TRUE(fs::exists(dir_ / "KLNR.NTX"));
    EXPECT_FALSE(fs::exists(dir_ / "ORCODE.NTX"));
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "Bestand WEG.DBF bestaat niet terwijl deze index gemaakt moet worden."});
}

TEST_F(Reindex, FailuresWarnAndTheRunGoesOn) {
    // A refused key and an index under a regular file fail; the rows after them are made.
    const Array rows =
        defs({def("KLANT.DBF", "SLECHT.NTX", "NAAM +"), def("KLANT.DBF", "KLANT.DBF/X.NTX", "NAAM"),
              def("KLANT.DBF", "GOED.NTX", "NAAM")});
    test::ui().answerBox(IDOK);
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(MaakIndexFile("KLANT", rows));
    EXPECT_TRUE(fs::exists(dir_ / "GOED.NTX"));
    EXPECT_FALSE(fs::exists(dir_ / "SLECHT.NTX"));
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts()[0], "Index bestand SLECHT.NTX kan niet worden gemaakt in " +
                                 dir_.string() + "/ obv key NAAM + !!!");

    // A table held open by someone else: a warning, silenced by "ERROR".
    DbServer holder;
    ASSERT_TRUE(holder.open(test::osPath("KLANT.DBF"), DbfTable::OpenMode::Shared));
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(MaakIndexFile("KLANT", defs({def("KLANT.DBF", "GOED.NTX", "NAAM")})));
    ASSERT_EQ(boxTexts().size(), 3u);
    EXPECT_EQ(boxTexts()[2],
              "Bestand KLANT.DBF kan niet worden geopend voor herindexeren. Sluit "
              "alle vensters en tracht opnieuw te indexeren.");
    EXPECT_FALSE(MaakIndexFile("KLANT", defs({def("KLANT.DBF", "GOED.NTX", "NAAM")}), "ERROR"));
    EXPECT_EQ(boxTexts().size(), 3u);
    EXPECT_FALSE(SetExclusive());
}

TEST_F(Reindex, MemoAndPackLists) {
    // On the memo list without its memo file: skipped in silence, result unchanged.
    fs::rename(dir_ / "ORDER.DBT", dir_ / "ORDER.KWIJT");
    setLists("|ORDER.DBF|", "|KLANT.DBF|");
    const Array rows =
        defs({def("ORDER.DBF", "ORCODE.NTX", "CODE"), def("KLANT.DBF", "KLNAAM.NTX", "NAAM")});
    {
        DbServer s;
        ASSERT_TRUE(s.open(test::osPath("KLANT.DBF"), DbfTable::OpenMode::Exclusive));
        ASSERT_TRUE(s.goTo(2));
        ASSERT_TRUE(s.deleteRecord());
        s.close();
    }
    EXPECT_TRUE(MaakIndexFile("ALL", rows));
    EXPECT_FALSE(fs::exists(dir_ / "ORCODE.NTX"));
    EXPECT_TRUE(boxTexts().empty());
    // Packed first: the deleted record is gone from table and index.
    EXPECT_EQ(namesInOrder("KLANT.DBF", "KLNAAM.NTX"),
              (std::vector<std::string>{"Jan     ", "Piet    "}));
    // The memo file found ignoring case, by the check and by the open alike.
    fs::rename(dir_ / "ORDER.KWIJT", dir_ / "order.dbt");
    EXPECT_TRUE(MaakIndexFile("ORDER", rows));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(namesInOrder("ORDER.DBF", "ORCODE.NTX"), (std::vector<std::string>{"A   ", "B   "}));
}

TEST_F(Reindex, MaakIndexRebuildsOnlyWhenAFileIsMissingOrForced) {
    const Array rows =
        defs({def("KLANT.DBF", "KLNAAM.NTX", "NAAM"), def("KLANT.DBF", "KLNR.NTX", "NR")});
    DbServer s;
    s.MaakIndex("KLANT", {"KLNAAM.NTX", "KLNR.NTX"}, rows);
    ASSERT_TRUE(fs::exists(dir_ / "KLNAAM.NTX"));
    const auto stamp = fs::last_write_time(dir_ / "KLNAAM.NTX");
    // All present, not forced: nothing at all.
    test::writeFile(dir_ / "KLNR.NTX", "left alone");
    s.MaakIndex("KLANT", {"KLNAAM.NTX", "KLNR.NTX"}, rows);
    EXPECT_EQ(test::readFile(dir_ / "KLNR.NTX"), "left alone");
    EXPECT_EQ(fs::last_write_time(dir_ / "KLNAAM.NTX"), stamp);
    // Forced: deleted and rebuilt.
    s.MaakIndex("KLANT", {"KLNAAM.NTX", "KLNR.NTX"}, rows, true);
    EXPECT_EQ(namesInOrder("KLANT.DBF", "KLNR.NTX"),
              (std::vector<std::string>{"Anna    ", "Jan     ", "Piet    "}));
    // A file the definitions do not make is reported.
    test::ui().answerBox(IDOK);
    s.MaakIndex("KLANT", {"KLNAAM.NTX", "ANDERS.NTX"}, rows);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Bestand ANDERS.NTX niet gemaakt!!"});
}

}  // namespace
}  // namespace zorv
