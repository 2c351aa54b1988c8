#include "lib/dbf/db_status.h"

#include "lib/dbf/db_server.h"
#include "lib/general/message.h"
#include "tests/dbf/table_fixture.h"

namespace zorv {
namespace {

using Mode = DbfTable::OpenMode;

// A server with two named orders and filters that it accepts unless refused.
class OrderedServer : public DbServer {
public:
    uint32_t IndexOrd() const override { return order; }
    bool SetOrder(uint32_t n) override {
        if (n > 2) return false;
        order = n;
        return true;
    }
    std::string Filter() const override { return filter; }
    bool SetFilter(std::string_view f) override {
        if (f == refused) return false;
        filter = std::string(f);
        return true;
    }
    bool ClearFilter() override {
        filter.clear();
        return true;
    }
    Array IndexList() const override {
        return {Value::array({Value("NAAM"), Value("UPPER(NAAM)")}),
                Value::array({Value("NR"), Value("NR")})};
    }

    uint32_t order = 0;
    std::string filter;
    std::string refused = "-";
};

std::string twentyRows() {
    std::vector<Array> rows;
    for (int i = 1; i <= 20; ++i) rows.push_back({Value(i)});
    return test::makeTable("TWINTIG.DBF", {{"NR", 'N', 4, 0}}, rows);
}

TEST(DbStatus, PutsPositionOrderAndFilterBack) {
    OrderedServer s;
    ASSERT_TRUE(s.open(twentyRows(), Mode::Shared).ok());
    ASSERT_TRUE(s.goTo(17).ok());
    s.order = 2;
    s.filter = "NR > 3";

    DbStatus saved(s);
    EXPECT_EQ(saved.dwRecNr, 17u);
    EXPECT_EQ(saved.dwIndexNr, 2u);
    EXPECT_EQ(saved.cFilterTxt, "NR > 3");
    EXPECT_FALSE(saved.IsLeeg());

    s.goTo(3);
    s.order = 0;
    s.filter.clear();
    saved.ZetTerug(s);
    EXPECT_EQ(s.recNo(), 17u);
    EXPECT_EQ(s.order, 2u);
    EXPECT_EQ(s.filter, "NR > 3");
    EXPECT_TRUE(saved.IsLeeg());
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST(DbStatus, EndsOfTheTableAreMarkedAndRestored) {
    DbServer s;
    ASSERT_TRUE(s.open(twentyRows(), Mode::Shared).ok());

    s.goBottom();
    s.skip(1);
    ASSERT_TRUE(s.eof());
    DbStatus atEnd(s);
    EXPECT_EQ(atEnd.dwRecNr, DbStatus::kEof);
    s.goTo(5);
    atEnd.ZetTerug(s);
    EXPECT_TRUE(s.eof());

    s.goTop();
    s.skip(-1);
    ASSERT_TRUE(s.bof());
    DbStatus atStart(s);
    EXPECT_EQ(atStart.dwRecNr, DbStatus::kBof);
    s.goTo(9);
    atStart.ZetTerug(s);
    EXPECT_TRUE(s.bof());
    EXPECT_EQ(s.recNo(), 1u);
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST(DbStatus, RestoringNothingReportsAndLeavesTheServer) {
    OrderedServer s;
    ASSERT_TRUE(s.open(twentyRows(), Mode::Shared).ok());
    s.goTo(4);
    s.order = 1;
    DbStatus empty;
    test::ui().answerBox(IDOK);
    empty.ZetTerug(s);
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, "Er is geen status opgeslagen in oDbStatus !!!");
    EXPECT_EQ(s.recNo(), 4u);
    EXPECT_EQ(s.order, 1u);
}

TEST(DbStatus, ARefusedFilterIsReportedAndTheRestStillRestored) {
    OrderedServer s;
    ASSERT_TRUE(s.open(twentyRows(), Mode::Shared).ok());
    s.goTo(12);
    s.order = 1;
    s.filter = "NR < 15";
    DbStatus saved(s);
    s.refused = "NR < 15";
    s.filter.clear();
    s.order = 0;
    s.goTo(2);

    test::ui().answerBox(IDOK);
    saved.ZetTerug(s);
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text.substr(0, 35), "Filter niet terug kunnen zetten ???");
    EXPECT_NE(test::ui().boxes()[0].text.find("IndexList:\r\n\t1 NAAM\r\n\t2 NR"),
              std::string::npos);
    EXPECT_EQ(s.recNo(), 12u);
    EXPECT_EQ(s.order, 1u);
    EXPECT_TRUE(saved.IsLeeg());
}

TEST(DbStatus, SavingTwiceWarnsAndKeepsTheNewerState) {
    DbServer s;
    ASSERT_TRUE(s.open(twentyRows(), Mode::Shared).ok());
    s.goTo(6);
    DbStatus saved(s);
    s.goTo(8);
    test::ui().answerBox(IDOK);
    saved.SlaOp(s);
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, "Er is nog een status opgeslagen in oDbStatus !!!");
    EXPECT_EQ(saved.dwRecNr, 8u);
}

TEST(DbStatus, TekstDescribesTheSavedState) {
    OrderedServer s;
    ASSERT_TRUE(s.open(twentyRows(), Mode::Shared).ok());
    s.goTo(17);
    s.order = 2;
    s.filter = "NR > 3";
    DbStatus saved(s);
    EXPECT_EQ(saved.Tekst(s),
              "<.><.>dwRecNr<9><9>17 van 20<.>dwIndexNr<9>2<.>cFilterTxt<9><9>NR > "
              "3<.>IndexList:<.><9>1 NAAM"
              "<.><9>2 NR");
}

}  // namespace
}  // namespace zorv
