// The Access reader's answers: values as cells, and malformed payloads refused.

#include "platform/sql/mdb_wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <limits>
#include <string>

using namespace zorv::sql;
namespace wire = zorv::sql::mdbwire;

// Feeds hand-made byte payloads and day numbers to the functions that turn the Access reader's
// answers into cells, and checks the cells or the refusal. The block tests build a payload with
// Writer and give it to readBlock together with the number of columns, since a block itself
// carries only a row count followed by tagged values. A catalogue is built the same way, as a
// table count and then a name and fields per table. The first test covers dates, which count days
// from 30 December 1899.
TEST(MdbWire, AccessDatesBecomeDatesOrDatesWithATime) {
    struct Case {
        double days;
        Cell::Kind kind;
        int64_t ymd;
        double seconds;
    };
    // For -1.25 the whole part leads one day back to 29 December and the quarter adds 21600 of
    // 86400 seconds. A rest of 0.0000001 days is under a hundredth of a second and leaves a plain
    // date, while 0.9999999 gives 86399.99 seconds and stays at 86399 instead of moving to the
    // next day. Day 2958466 is the first after the year 9999, so it becomes Null.
    const Case cases[] = {
        {0.0, Cell::Kind::Date, 18991230, 0},
        {0.5, Cell::Kind::DateTime, 18991230, 43200},
        {-1.25, Cell::Kind::DateTime, 18991229, 21600},  // the fraction is the time either side
        {36526.0, Cell::Kind::Date, 20000101, 0},
        {36526.75, Cell::Kind::DateTime, 20000101, 64800},
        {36526.0000001, Cell::Kind::Date, 20000101, 0},  // rounds to midnight
        {36526.9999999, Cell::Kind::DateTime, 20000101, 86399},
        {2958465.5, Cell::Kind::DateTime, 99991231, 43200},
        {2958466.0, Cell::Kind::Null, 0, 0},
        {-700000.0, Cell::Kind::Null, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), Cell::Kind::Null, 0, 0},
        {std::numeric_limits<double>::infinity(), Cell::Kind::Null, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const Cell cell = wire::accessDateCell(c.days);
        EXPECT_EQ(cell.kind, c.kind);
        if (c.kind == Cell::Kind::Null) continue;
        EXPECT_EQ(cell.integer, c.ymd);
        EXPECT_EQ(cell.number, c.seconds);
    }
}

TEST(MdbWire, BlocksDecodeEveryTag) {
    wire::Writer w;
    w.u32(1);
    w.u8(wire::Null);
    w.u8(wire::Whole), w.i64(-5);
    w.u8(wire::Real), w.f64(2.5);
    w.u8(wire::Text), w.text("B\xC3\xA9");
    w.u8(wire::AccessDate), w.f64(36526.5);
    // As a double this single is about 0.150000006, so the exact comparison with 0.15 below fails
    // if the value is simply widened.
    w.u8(wire::Single), w.f32(0.15f);
    w.u8(wire::Money), w.i64(9223372036854775807LL);
    std::vector<Cell> cells;
    std::deque<std::string> digits;
    size_t rows = 0;
    ASSERT_TRUE(wire::readBlock(w.payload(), 7, cells, rows, digits));
    ASSERT_EQ(rows, 1u);
    EXPECT_EQ(cells[0].kind, Cell::Kind::Null);
    EXPECT_EQ(cells[1].integer, -5);
    EXPECT_EQ(cells[2].number, 2.5);
    EXPECT_EQ(cells[3].text, "B\xC3\xA9");
    EXPECT_EQ(cells[4].kind, Cell::Kind::DateTime);
    EXPECT_EQ(cells[5].number, 0.15);  // the single's shortest decimal form
    EXPECT_EQ(cells[6].number, 922337203685477.5807);
}

// A currency value keeps its four exact decimals beside its number, at both
// ends of its range where a double no longer holds them.
TEST(MdbWire, CurrencyKeepsItsExactDigits) {
    // INT64_MIN has no positive counterpart, so its sign cannot be removed by plain negation.
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, and -1 needs a
    // sign in front of a zero whole part.
    const struct {
        int64_t stored;  // ten-thousandths
        const char* text;
    } cases[] = {{INT64_MIN, "-922337203685477.5808"},
                 {INT64_MAX - 1, "922337203685477.5806"},
                 {9007199254740993, "900719925474.0993"},
                 {-1, "-0.0001"},
                 {0, "0.0000"}};
    wire::Writer w;
    w.u32(static_cast<uint32_t>(std::size(cases)));
    for (const auto& c : cases) w.u8(wire::Money), w.i64(c.stored);
    std::vector<Cell> cells;
    std::deque<std::string> digits;
    size_t rows = 0;
    ASSERT_TRUE(wire::readBlock(w.payload(), 1, cells, rows, digits));
    ASSERT_EQ(cells.size(), std::size(cases));
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(cells[i].kind, Cell::Kind::Float);
        EXPECT_EQ(cells[i].text, cases[i].text);
        EXPECT_TRUE(cells[i].layoutKept);
        EXPECT_EQ(cells[i].number, std::strtod(cases[i].text, nullptr));
    }
}

TEST(MdbWire, MalformedPayloadsAreRefused) {
    auto block = [](auto fill) {
        wire::Writer w;
        fill(w);
        return w.payload();
    };
    struct Case {
        const char* what;
        std::string payload;
        size_t columns;
    };
    // The announced rows times the given columns must use up the payload exactly, so one byte more
    // than the row needs is refused just like one too few. With no columns, a row count has no
    // bytes it could be checked against.
    const std::vector<Case> cases = {
        {"empty", "", 1},
        {"rows beyond the bytes", block([](wire::Writer& w) {
             w.u32(1000);
             w.u8(0);
         }),
         1},
        {"unknown tag", block([](wire::Writer& w) {
             w.u32(1);
             w.u8(9);
         }),
         1},
        {"cut number", block([](wire::Writer& w) {
             w.u32(1);
             w.u8(wire::Whole);
             // A whole number takes 8 bytes after its tag; only 4 follow here.
             w.u32(7);
         }),
         1},
        {"text beyond the payload", block([](wire::Writer& w) {
             w.u32(1);
             w.u8(wire::Text);
             w.u32(1000);
         }),
         1},
        {"bytes left over", block([](wire::Writer& w) {
             w.u32(1);
             w.u8(0);
             w.u8(0);
         }),
         1},
        {"rows of no columns", block([](wire::Writer& w) { w.u32(1); }), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Cell> cells;
        std::deque<std::string> digits;
        size_t rows = 0;
        EXPECT_FALSE(wire::readBlock(c.payload, c.columns, cells, rows, digits));
    }
    struct Catalogue {
        const char* what;
        std::string payload;
    };
    const SourceField good{"ID", 'N', 11, 0, "LONGINT", 4, true};
    // Each copy will differ from the good field in one member, so that a refusal can be put down
    // to that member.
    SourceField badType = good, badLength = good;
    badType.type = 'Z';
    badLength.length = -1;
    const std::vector<Catalogue> catalogues = {
        {"count beyond the bytes", block([](wire::Writer& w) { w.u32(0x7fffffff); })},
        {"field of unknown type", block([&](wire::Writer& w) {
             w.u32(1);
             w.text("T");
             w.fields({badType});
         })},
        {"negative length", block([&](wire::Writer& w) {
             w.u32(1);
             w.text("T");
             w.fields({badLength});
         })},
        {"cut table", block([&](wire::Writer& w) {
             w.u32(2);
             w.text("T");
             w.fields({good});
         })},
    };
    for (const auto& c : catalogues) {
        SCOPED_TRACE(c.what);
        std::vector<SourceTable> tables;
        EXPECT_FALSE(wire::readCatalogue(c.payload, tables));
    }
    // The good field in a complete catalogue is accepted, which shows that the refusals above come
    // from the damage and not from the way the payloads are built.
    std::vector<SourceTable> tables;
    ASSERT_TRUE(wire::readCatalogue(block([&](wire::Writer& w) {
                                        w.u32(1);
                                        w.text("T");
                                        w.fields({good});
                                    }),
                                    tables));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].fields[0].typeName, "LONGINT");
}
