/*
 * Checks that the state of a table server, meaning its record, index order and filter, can be
 * saved in an object and put back later. A save reads the state from the server; a restore writes
 * it back and empties the object, so a saved state serves once. The tests move the server away in
 * between, so that a restored value cannot be confused with one that never changed. Numbers and
 * names in the table run in opposite directions, which makes visible which order navigation
 * follows.
 */
#include "lib/dbf/db_status.h"

#include <filesystem>

#include "lib/dbf/db_server.h"
#include "lib/general/message.h"
#include "tests/dbf/table_fixture.h"

namespace zorv {
namespace {

using Mode = DbfTable::OpenMode;

std::string twentyRows() {
    std::vector<Array> rows;
    // Names in the opposite order of the numbers.
    for (int i = 1; i <= 20; ++i) rows.push_back({Value(i), Value("N" + std::to_string(100 - i))});
    return test::makeTable("TWINTIG.DBF", {{"NR", 'N', 4, 0}, {"NAAM", 'C', 8, 0}}, rows);
}

// A server on the table with two index files: 1 NAAM, 2 NR.
void openOrdered(DbServer& s, const std::string& table) {
    ASSERT_TRUE(s.open(test::osPath(table), Mode::Shared).ok());
    const auto dir = std::filesystem::path(table).parent_path();
    const std::string naam = (dir / "naam.ntx").string(), nr = (dir / "nr.ntx").string();
    // The index files are made only once per folder. After making them the table is closed and
    // opened again, so that both files are then added by SetIndex in a fixed sequence, which gives
    // them the numbers 1 and 2.
    if (!std::filesystem::exists(naam)) {
        ASSERT_TRUE(s.CreateIndex(naam, "NAAM"));
        ASSERT_TRUE(s.CreateIndex(nr, "NR"));
        s.close();
        ASSERT_TRUE(s.open(test::osPath(table), Mode::Shared).ok());
    }
    ASSERT_TRUE(s.SetIndex(naam));
    ASSERT_TRUE(s.SetIndex(nr));
}

TEST(DbStatus, PutsPositionOrderAndFilterBack) {
    DbServer s;
    openOrdered(s, twentyRows());
    ASSERT_TRUE(s.goTo(17).ok());
    ASSERT_TRUE(s.SetOrder(2));
    ASSERT_TRUE(s.SetFilter("NR > 3"));

    DbStatus saved(s);
    EXPECT_EQ(saved.dwRecNr, 17u);
    EXPECT_EQ(saved.dwIndexNr, 2u);
    EXPECT_EQ(saved.cFilterTxt, "NR > 3");
    EXPECT_FALSE(saved.IsLeeg());

    // Changes all three parts of the state, so that each check after the restore stands for a real
    // change.
    s.goTo(3);
    s.SetOrder(1);
    s.ClearFilter();
    saved.ZetTerug(s);
    EXPECT_EQ(s.recNo(), 17u);
    EXPECT_EQ(s.IndexOrd(), 2u);
    EXPECT_EQ(s.Filter(), "NR > 3");
    EXPECT_TRUE(saved.IsLeeg());
    EXPECT_TRUE(test::ui().boxes().empty());
    // The restored order and filter are the ones navigation follows.
    ASSERT_TRUE(s.skip(1));
    EXPECT_EQ(s.recNo(), 18u);
    s.goTop();
    // The filter NR > 3 hides the first three records, so the top in the NR order is record 4.
    EXPECT_EQ(s.recNo(), 4u);
}

TEST(DbStatus, EndsOfTheTableAreMarkedAndRestored) {
    // In the NAAM order (the numbers backwards) under a filter.
    DbServer s;
    openOrdered(s, twentyRows());
    // With NR < 19 in the NAAM order, the first record is number 18 (N82) and the last is number 1
    // (N99). The checks at both ends below follow from this.
    ASSERT_TRUE(s.SetOrder(1));
    ASSERT_TRUE(s.SetFilter("NR < 19"));

    s.goBottom();
    s.skip(1);
    ASSERT_TRUE(s.eof());
    DbStatus atEnd(s);
    // Past the end, a marker is stored instead of a record number, so that the restore can bring
    // back the end itself and not just a record.
    EXPECT_EQ(atEnd.dwRecNr, DbStatus::kEof);
    s.goTo(5);
    atEnd.ZetTerug(s);
    EXPECT_TRUE(s.eof());

    s.goTop();
    // Going back from the first record sets bof but leaves the server on that record, which is why
    // recNo is 18 after the restore.
    s.skip(-1);
    ASSERT_TRUE(s.bof());
    DbStatus atStart(s);
    EXPECT_EQ(atStart.dwRecNr, DbStatus::kBof);
    s.goTo(9);
    atStart.ZetTerug(s);
    EXPECT_TRUE(s.bof());
    EXPECT_EQ(s.recNo(), 18u);
    s.goBottom();
    EXPECT_EQ(s.recNo(), 1u);
    EXPECT_TRUE(test::ui().boxes().empty());
}

// An object that never saved anything shows a message and changes nothing: the server keeps its
// record 4 and order 1.
TEST(DbStatus, RestoringNothingReportsAndLeavesTheServer) {
    DbServer s;
    openOrdered(s, twentyRows());
    s.goTo(4);
    DbStatus empty;
    test::ui().answerBox(IDOK);
    empty.ZetTerug(s);
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, "Er is geen status opgeslagen in oDbStatus !!!");
    EXPECT_EQ(s.recNo(), 4u);
    EXPECT_EQ(s.IndexOrd(), 1u);
}

TEST(DbStatus, ARefusedFilterIsReportedAndTheRestStillRestored) {
    // Saved on one table, restored on another whose fields the filter does not name.
    DbServer s;
    openOrdered(s, twentyRows());
    s.goTo(12);
    ASSERT_TRUE(s.SetOrder(1));
    ASSERT_TRUE(s.SetFilter("NAAM < 'N95'"));
    DbStatus saved(s);

    // The field has the same name but is numeric here, so the comparison with a text cannot be
    // accepted. Fifteen records are enough for the saved record number 12 to exist.
    const std::string other = test::makeTable("ANDER.DBF", {{"NAAM", 'N', 4, 0}},
                                              std::vector<Array>(15, Array{Value(1)}));
    DbServer t;
    ASSERT_TRUE(t.open(test::osPath(other), Mode::Shared).ok());
    const std::string ntx = (std::filesystem::path(other).parent_path() / "ander.ntx").string();
    ASSERT_TRUE(t.CreateIndex(ntx, "NAAM"));
    // Starts from order 0 and record 2, so that order 1 and record 12 can only come from the
    // restore.
    t.SetOrder(0);
    t.goTo(2);

    test::ui().answerBox(IDOK);
    saved.ZetTerug(t);
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text.substr(0, 35), "Filter niet terug kunnen zetten ???");
    EXPECT_NE(test::ui().boxes()[0].text.find("IndexList:\r\n\t1 ANDER"), std::string::npos);
    EXPECT_EQ(t.recNo(), 12u);
    EXPECT_EQ(t.IndexOrd(), 1u);
    EXPECT_EQ(t.Filter(), "");
    // The object is emptied even though the filter was refused, so a second attempt would report
    // that nothing is stored.
    EXPECT_TRUE(saved.IsLeeg());
}

TEST(DbStatus, SavingTwiceWarnsAndKeepsTheNewerState) {
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(twentyRows()), Mode::Shared).ok());
    s.goTo(6);
    DbStatus saved(s);
    s.goTo(8);
    test::ui().answerBox(IDOK);
    // The object still holds record 6. The message warns about that, after which the new position,
    // record 8, replaces it.
    saved.SlaOp(s);
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, "Er is nog een status opgeslagen in oDbStatus !!!");
    EXPECT_EQ(saved.dwRecNr, 8u);
}

TEST(DbStatus, TekstDescribesTheSavedState) {
    DbServer s;
    openOrdered(s, twentyRows());
    s.goTo(17);
    ASSERT_TRUE(s.SetOrder(2));
    ASSERT_TRUE(s.SetFilter("NR > 3"));
    DbStatus saved(s);
    // The text keeps its marks for line break and tab as they are. In the message box of the
    // refused filter, the same index list shows up with real breaks and tabs.
    EXPECT_EQ(saved.Tekst(s),
              "<.><.>dwRecNr<9><9>17 van 20<.>dwIndexNr<9>2<.>cFilterTxt<9><9>NR > "
              "3<.>IndexList:<.><9>1 NAAM"
              "<.><9>2 NR");
}

}  // namespace
}  // namespace zorv
