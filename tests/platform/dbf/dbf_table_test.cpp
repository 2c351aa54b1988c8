/*
 * Tests the DBF table class on files in a temporary directory: creating, reading, writing,
 * navigation, locks, code pages, memo files and damaged input. Tables come from DbfTable::create,
 * from an external Python script or from bytes built by hand, and dbfread serves as an independent
 * reader to compare with. Most tests write through one table object, close it and open the file
 * again, so that the check is on what reached the disk. In shared mode a record must be locked
 * before it is written, whereas exclusive use needs no locks. The setting that hides deleted
 * records is shared by the whole process, so the navigation fixture resets it after each test.
 */
#include "platform/dbf/dbf_table.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "platform/dbf/deleted_setting.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "support/zorv_test.h"
#include "tests/platform/sql/raw_dbf.h"

using namespace zorv;
using zorv::test::readFile;
using zorv::test::tempDir;
using zorv::test::writeFile;

namespace {

const char* const kPython = "/usr/bin/python3";
const std::string kForeignScript =
    std::string(ZORV_SOURCE_DIR) + "/tests/platform/dbf/foreign_dbf.py";

// Output of a command; exit status in `status`.
std::string run(const std::string& command, int& status) {
    // Only standard output is captured, so callers that want error text in the result add 2>&1 to
    // the command. The status is -1 when the command could not be started and otherwise what
    // pclose returns, which is 0 only for a normal exit with code 0.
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

// Lets the interpreter try the import and goes by its exit status, so a missing python3 and a
// missing module both count as absent.
bool haveDbfread() {
    int status = 0;
    run(std::string(kPython) + " -c 'import dbfread' 2>/dev/null", status);
    return status == 0;
}

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper
// function it would end the helper and let the test run on. It expands to a bare if without
// braces, so use it as a statement of its own.
#define REQUIRE_DBFREAD() \
    if (!haveDbfread())   \
    GTEST_SKIP() << "SKIPPED: " << kPython << " has no dbfread (Debian package python3-dbfread)"

// The script prints one JSON object with the field descriptions, the live records, the deleted
// records and the encoding. A function that returns a value cannot use ASSERT, so a failed script
// is noted here and the caller goes on with whatever could be parsed, possibly an empty object.
QJsonObject dumpWithDbfread(const std::string& path) {
    int status = 0;
    std::string out =
        run(std::string(kPython) + " " + kForeignScript + " dump '" + path + "'", status);
    EXPECT_EQ(status, 0) << out;
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

std::string pathOf(const std::string& name) {
    return (tempDir() / name).string();
}

// Fields are numbered from 1, so NAAM is 1, AANTAL is 3 and NOTITIE is 6 in the calls below. A
// record takes 1 + 20 + 10 + 5 + 8 + 1 + 10 = 55 bytes, the first being the deletion mark, and the
// header takes 32 + 6 * 32 + 1 = 225. Size checks further down depend on these lengths.
std::vector<DbfField> sampleStructure() {
    return {{"NAAM", 'C', 20, 0}, {"BEDRAG", 'N', 10, 2}, {"AANTAL", 'N', 5, 0},
            {"DATUM", 'D', 8, 0}, {"ACTIEF", 'L', 1, 0},  {"NOTITIE", 'M', 10, 0}};
}

// A table of the sample structure holding `rows` records, opened exclusively.
void makeSample(const std::string& path, int rows) {
    // An ASSERT that fails here leaves only this helper, and the calling test continues. Only NAAM
    // ("Rij 1", "Rij 2" and so on) and AANTAL (the record number) are filled; the other fields
    // stay blank.
    ASSERT_TRUE(DbfTable::create(test::osPath(path), sampleStructure()));
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive))
        << t.lastStatus().description();
    for (int i = 1; i <= rows; ++i) {
        ASSERT_TRUE(t.append());
        ASSERT_TRUE(t.fieldPut(1, Value("Rij " + std::to_string(i))));
        ASSERT_TRUE(t.fieldPut(3, Value(i)));
    }
    ASSERT_TRUE(t.close());
}

// Gives the form in which dates appear in the JSON, such as 2008-12-31, so that both sides can be
// compared as text.
std::string isoDate(Date d) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return b;
}

// Text fields come back padded to their full length, and the JSON side has no padding. Only blanks
// at the end are removed; leading ones belong to the value.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Every record of the table compared with what dbfread read from the same file.
void expectSameAsDbfread(DbfTable& t, const QJsonObject& dump) {
    const QJsonArray fields = dump["fields"].toArray();
    const QJsonArray live = dump["records"].toArray();
    const QJsonArray gone = dump["deleted"].toArray();
    // The JSON keeps live and deleted records in separate lists, while the table holds them mixed.
    // The loop visits the records by number and takes the next row from the list that the deletion
    // mark points to, so both lists must be in record order. The count check comes first to keep
    // the two indexes within their lists.
    ASSERT_EQ(t.recCount(), uint32_t(live.size() + gone.size()));
    int liveAt = 0, goneAt = 0;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
        ASSERT_TRUE(t.goTo(r));
        const QJsonArray row = t.deleted() ? gone[goneAt++].toArray() : live[liveAt++].toArray();
        for (int i = 0; i < fields.size(); ++i) {
            const QJsonArray f = fields[i].toArray();
            const std::string name = f[0].toString().toStdString();
            const char type = f[1].toString().toStdString()[0];
            // Type 0 is a system field such as the null flags, which the table does not show, so
            // looking up its position would fail.
            if (type == '0') continue;
            const int pos = t.fieldPos(name);
            ASSERT_GT(pos, 0) << name;
            // fieldPos counts from 1 and gives 0 for an unknown name; fields() is a vector that
            // counts from 0.
            const DbfField& df = t.fields()[size_t(pos) - 1];
            EXPECT_EQ(df.type, type) << name;
            EXPECT_EQ(df.length, f[2].toInt()) << name;
            const QJsonValue expected = row[i];
            const Value v = t.value(pos);
            const std::string where = name + " of record " + std::to_string(r);
            // A blank text field still has a value, namely its blanks, so NIL alone would be too
            // strict a test for a null on the other side.
            if (expected.isNull()) {
                EXPECT_TRUE(v.isNil() || t.isBlank(pos)) << where;
                continue;
            }
            // Text is compared twice: originalText is UTF-8 and must equal the JSON as it stands,
            // while value() is Windows-1252 and is compared with the JSON text converted to that
            // page. Memo text has no padding and is therefore not trimmed. Numbers get a tolerance
            // of 1e-9 relative to their size, but never less than 1e-9: for 12.3456 that is about
            // 1.2e-8.
            switch (type) {
                case 'C':
                    EXPECT_EQ(rtrim(t.originalText(pos)), expected.toString().toStdString())
                        << where;
                    EXPECT_EQ(rtrim(v.asString()), utf8ToAnsi(expected.toString().toStdString()))
                        << where;
                    break;
                case 'M':
                    EXPECT_EQ(t.originalText(pos), expected.toString().toStdString()) << where;
                    EXPECT_EQ(v.asString(), utf8ToAnsi(expected.toString().toStdString())) << where;
                    break;
                case 'D':
                    ASSERT_TRUE(v.isDate()) << where;
                    EXPECT_EQ(isoDate(v.asDate()), expected.toString().toStdString()) << where;
                    break;
                case 'T':
                    EXPECT_EQ(t.originalText(pos), expected.toString().toStdString()) << where;
                    break;
                case 'L':
                    ASSERT_TRUE(v.isLogic()) << where;
                    EXPECT_EQ(v.asLogic(), expected.toBool()) << where;
                    break;
                default:
                    ASSERT_TRUE(v.isNumber()) << where;
                    EXPECT_NEAR(v.asNumber(), expected.toDouble(),
                                1e-9 * std::max(1.0, std::fabs(expected.toDouble())))
                        << where;
            }
        }
    }
    EXPECT_TRUE(t.skip(1) || t.eof());
}

}  // namespace

// --- creating, writing and reading back -------------------------------------

TEST(DbfTable, CreateWriteAndReadBack) {
    const std::string path = pathOf("klant.dbf");
    ASSERT_TRUE(DbfTable::create(test::osPath(path), sampleStructure()));
    // The structure has a memo field, so create also makes the memo file beside the table.
    EXPECT_TRUE(std::filesystem::exists(tempDir() / "klant.dbt"));
    {
        // The block ends the exclusive use: the table object is destroyed at its end, and only
        // then can the same file be opened again below.
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        EXPECT_EQ(t.versionByte(), 0x83);
        EXPECT_EQ(t.codePage(), 1252);
        EXPECT_EQ(t.recCount(), 0u);
        // A table without records is at both ends at once.
        EXPECT_TRUE(t.eof());
        EXPECT_TRUE(t.bof());
        ASSERT_TRUE(t.append());
        // Field names are found whatever their case. The text has 9 characters, so 11 blanks fill
        // up the 20 of the field when it is read back.
        EXPECT_TRUE(t.fieldPut("naam", Value("Caf\xE9 \x80uro")));
        EXPECT_TRUE(t.fieldPut("BEDRAG", Value(1234.5)));
        EXPECT_TRUE(t.fieldPut(3, Value(42)));
        EXPECT_TRUE(t.fieldPut("DATUM", Value(Date::fromYmd(2008, 12, 31))));
        EXPECT_TRUE(t.fieldPut("ACTIEF", Value(true)));
        EXPECT_TRUE(t.fieldPut("NOTITIE", Value("Eerste\r\nTweede")));
        ASSERT_TRUE(t.append());  // a second record, left blank
        ASSERT_TRUE(t.commit());
    }
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly))
        << t.lastStatus().description();
    ASSERT_EQ(t.recCount(), 2u);
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_EQ(t.fieldGet(1), Value("Caf\xE9 \x80uro" + std::string(11, ' ')));
    EXPECT_EQ(t.originalText(1), "Café €uro" + std::string(11, ' '));
    EXPECT_EQ(t.fieldGet(2), Value(1234.5));
    EXPECT_EQ(t.fieldGet(3), Value(42));
    EXPECT_TRUE(t.fieldGet(3).isInteger());
    EXPECT_EQ(t.fieldGet(4), Value(Date::fromYmd(2008, 12, 31)));
    EXPECT_EQ(t.fieldGet(5), Value(true));
    EXPECT_EQ(t.fieldGet(6), Value("Eerste\r\nTweede"));
    // The stored form is right-aligned over the field's full 10 characters and written with its 2
    // decimals.
    EXPECT_EQ(t.rawField(2), "   1234.50");

    ASSERT_TRUE(t.skip());
    // Blank record: the runtime's values, and NIL from value() except for text.
    EXPECT_EQ(t.fieldGet(1), Value(std::string(20, ' ')));
    // For a blank field fieldGet gives an empty value of the field's type, while value() gives NIL
    // and so tells a blank number from a zero. Text is the exception: value() returns its blanks.
    EXPECT_EQ(t.fieldGet(2), Value(0));
    EXPECT_EQ(t.fieldGet(4), Value(Date()));
    EXPECT_EQ(t.fieldGet(5), Value(false));
    EXPECT_EQ(t.fieldGet(6), Value(""));
    EXPECT_TRUE(t.value(2).isNil());
    EXPECT_TRUE(t.value(4).isNil());
    EXPECT_TRUE(t.value(5).isNil());
    EXPECT_TRUE(t.value(6).isNil());
    EXPECT_EQ(t.value(1), Value(std::string(20, ' ')));
    for (int f = 1; f <= 6; ++f) EXPECT_TRUE(t.isBlank(f)) << f;
    // Positions start at 1, so 0 and 7 lie just outside the six fields; both give NIL.
    EXPECT_TRUE(t.fieldGet(7).isNil());
    EXPECT_TRUE(t.fieldGet(0).isNil());
}

TEST(DbfTable, CreateRefusesBadStructures) {
    struct Case {
        const char* what;
        std::vector<DbfField> fields;
    };
    const Case cases[] = {
        {"no fields", {}},
        {"name too long", {{"ELEVENCHARS", 'C', 5, 0}}},
        {"empty name", {{"", 'C', 5, 0}}},
        {"blank in name", {{"A B", 'C', 5, 0}}},
        {"repeated name", {{"A", 'C', 5, 0}, {"a", 'N', 5, 0}}},
        {"text length 0", {{"A", 'C', 0, 0}}},
        {"text length 255", {{"A", 'C', 255, 0}}},
        {"number length 21", {{"A", 'N', 21, 0}}},
        {"decimals leave no room", {{"A", 'N', 5, 4}}},
        {"read-only type", {{"A", 'I', 4, 0}}},
        {"unknown type", {{"A", 'X', 4, 0}}},
    };
    for (const Case& c : cases) {
        const std::string path = pathOf("bad.dbf");
        DbfStatus s = DbfTable::create(test::osPath(path), c.fields);
        EXPECT_FALSE(s) << c.what;
        EXPECT_FALSE(s.description().empty()) << c.what;
        // A refusal must come before anything is written, so no half-made table is left; the path
        // is also used again by the next case.
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
    // A memo file left without its table is replaced.
    writeFile(tempDir() / "orphan.dbt", std::string(2048, 'x'));
    ASSERT_TRUE(DbfTable::create(test::osPath(pathOf("orphan.dbf")), {{"M", 'M', 10, 0}}));
    // Of the 2048 old bytes nothing is left: a new memo file is just its header block of 512.
    EXPECT_EQ(std::filesystem::file_size(tempDir() / "orphan.dbt"), 512u);

    const std::string path = pathOf("twice.dbf");
    ASSERT_TRUE(DbfTable::create(test::osPath(path), {{"A", 'C', 5, 0}}));
    const std::string before = readFile(path);
    // Creating over an existing table is refused, and the byte comparison shows that the old file
    // was not touched.
    DbfStatus again = DbfTable::create(test::osPath(path), {{"B", 'N', 5, 0}});
    EXPECT_FALSE(again);
    EXPECT_NE(again.description().find("exists"), std::string::npos) << again.description();
    EXPECT_EQ(readFile(path), before);
}

TEST(DbfTable, CreateFromStructureArray) {
    // Each row is name, type, length and decimals, the same layout that dbStruct returns, so the
    // result can be compared item by item.
    const Array structure = {
        Value::array({"NAAM", "C", 30, 0}), Value::array({"BEDRAG", "N", 8, 2}),
        Value::array({"DATUM", "D", 8, 0}), Value::array({"MEMO", "M", 10, 0})};
    const std::string path = pathOf("struct.dbf");
    ASSERT_TRUE(DbfTable::createFromStruct(test::osPath(path), structure));
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    const Array back = t.dbStruct();
    ASSERT_EQ(back.size(), structure.size());
    for (size_t i = 0; i < back.size(); ++i)
        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ((*back[i].asArray())[j], (*structure[i].asArray())[j]) << i << "," << j;

    // The four refused arrays are a row with too few items, a row that is no array, a type of two
    // letters and a negative length.
    for (const Array& bad :
         {Array{Value::array({"A", "C"})}, Array{Value("A")},
          Array{Value::array({"A", "CC", 5, 0})}, Array{Value::array({"A", "C", -1, 0})}}) {
        DbfStatus s = DbfTable::createFromStruct(test::osPath(pathOf("bad.dbf")), bad);
        EXPECT_FALSE(s);
        EXPECT_FALSE(std::filesystem::exists(pathOf("bad.dbf")));
    }
}

TEST(DbfTable, FieldPutRefusesWhatItCannotStore) {
    const std::string path = pathOf("put.dbf");
    makeSample(path, 1);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    const std::string before(t.rawField(2));
    struct Case {
        const char* field;
        Value v;
        const char* complaint;
    };
    // Values are not converted to suit the field: text is refused for a number and a date in text
    // form for a date field. 123456789 with 2 decimals would need 12 characters where BEDRAG has
    // 10. The byte 1A marks the end of a memo text in the file, so a text that contains it could
    // not be read back whole.
    const Case cases[] = {
        {"BEDRAG", Value("12"), "cannot hold"},
        {"BEDRAG", Value(123456789.0), "does not fit"},
        {"BEDRAG", Value(std::nan("")), "not finite"},
        {"NAAM", Value(5), "cannot hold"},
        {"DATUM", Value("20080101"), "cannot hold"},
        {"ACTIEF", Value(1), "cannot hold"},
        {"NOTITIE", Value(true), "cannot hold"},
        {"NOTITIE",
         Value(std::string("a\x1A"
                           "b")),
         "1A"},
        {"GEEN", Value(1), "no field"},
    };
    for (const Case& c : cases) {
        DbfStatus s = t.fieldPut(c.field, c.v);
        EXPECT_FALSE(s) << c.field;
        EXPECT_NE(s.description().find(c.complaint), std::string::npos) << s.description();
    }
    // Three of the refused values were meant for BEDRAG, and its stored bytes are still what they
    // were at the start.
    EXPECT_EQ(t.rawField(2), before);
    // A text longer than the field is cut; NIL blanks a field.
    EXPECT_TRUE(t.fieldPut("NAAM", Value(std::string(30, 'x'))));
    EXPECT_EQ(t.fieldGet("NAAM"), Value(std::string(20, 'x')));
    EXPECT_TRUE(t.fieldPut("AANTAL", Value()));
    EXPECT_TRUE(t.isBlank(3));
    // The value lies halfway between two cents and is rounded away from zero, to -0.13, then
    // padded with 5 blanks to the length of 10.
    EXPECT_TRUE(t.fieldPut("BEDRAG", Value(-0.125)));
    EXPECT_EQ(t.rawField(2), "     -0.13");
}

TEST(DbfTable, MemoRewriteKeepsOtherRecordsAndSpansBlocks) {
    const std::string path = pathOf("memo.dbf");
    makeSample(path, 3);
    // Longer than two memo blocks of 512 bytes, so the text has to run on into a third.
    const std::string longText(1500, 'q');
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
        for (uint32_t r = 1; r <= 3; ++r) {
            ASSERT_TRUE(t.goTo(r));
            // In shared mode fieldPut needs the record locked. The locks add up while the loop
            // moves on, which is why record 1 can be written again below without a new rLock.
            ASSERT_TRUE(t.rLock());
            ASSERT_TRUE(
                t.fieldPut("NOTITIE", Value(r == 2 ? longText : "memo " + std::to_string(r))));
        }
        ASSERT_TRUE(t.goTo(1));
        ASSERT_TRUE(t.fieldPut("NOTITIE", Value("nieuw")));
        ASSERT_TRUE(t.goTo(3));
        // An empty text blanks the memo field itself, so record 3 reads as blank afterwards.
        ASSERT_TRUE(t.fieldPut("NOTITIE", Value("")));
        ASSERT_TRUE(t.close());
    }
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    // Record 1 got a second, different text; the long text of record 2 must have survived that
    // rewrite.
    EXPECT_EQ(t.fieldGet("NOTITIE"), Value("nieuw"));
    t.skip();
    EXPECT_EQ(t.fieldGet("NOTITIE"), Value(longText));
    t.skip();
    EXPECT_TRUE(t.isBlank(6));
}

// --- navigation and the deleted-records setting ------------------------------

class DbfNavigation : public ::testing::Test {
protected:
    // Leaves six records of which 1, 3 and 6 are deleted, so the live ones are 2, 4 and 5. Both
    // ends and one place in the middle are hidden when the setting is on. The table is closed here
    // so that each test can open it in the mode it needs.
    void SetUp() override {
        path = pathOf("nav.dbf");
        makeSample(path, 6);
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        for (uint32_t r : {1u, 3u, 6u}) {
            ASSERT_TRUE(t.goTo(r));
            ASSERT_TRUE(t.deleteRecord());
        }
        ASSERT_TRUE(t.close());
    }
    // The setting belongs to the process and not to a table, so leaving it on would change what
    // later tests see.
    void TearDown() override { resetDeletedSetting(); }
    std::string path;
};

TEST_F(DbfNavigation, DeletedRecordsVisibleByDefault) {
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_TRUE(t.deleted());
    EXPECT_FALSE(t.bof());
    // Moving back from the first record raises bof but leaves the position on record 1.
    ASSERT_TRUE(t.skip(-1));
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 1u);
    ASSERT_TRUE(t.skip(5));
    EXPECT_EQ(t.recNo(), 6u);
    EXPECT_FALSE(t.eof());
    ASSERT_TRUE(t.skip());
    EXPECT_TRUE(t.eof());
    // Past the end the position is one more than the record count, 7 here, and the fields read as
    // blank. One step back from there lands on the last record again.
    EXPECT_EQ(t.recNo(), 7u);
    EXPECT_EQ(t.fieldGet("NAAM"), Value(std::string(20, ' ')));
    ASSERT_TRUE(t.skip(-1));
    EXPECT_EQ(t.recNo(), 6u);
    ASSERT_TRUE(t.goBottom());
    EXPECT_EQ(t.recNo(), 6u);
    // A number outside the table makes goTo fail and leaves the table at the end, not on the
    // record it came from.
    EXPECT_FALSE(t.goTo(9));
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.goTo(0));
    EXPECT_TRUE(t.eof());
}

TEST_F(DbfNavigation, DeletedRecordsHidden) {
    // SetDeleted returns the previous setting: false here, and true in the last line of the test.
    EXPECT_FALSE(SetDeleted(true));
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(t.recNo(), 2u);
    std::vector<uint32_t> seen;
    for (; !t.eof(); t.skip()) seen.push_back(t.recNo());
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 4, 5}));
    ASSERT_TRUE(t.goBottom());
    EXPECT_EQ(t.recNo(), 5u);
    // Only visible records count as steps, so two back from 5 go by way of 4 to 2. One further
    // step finds nothing visible, sets bof and stays on 2.
    ASSERT_TRUE(t.skip(-2));
    EXPECT_EQ(t.recNo(), 2u);
    ASSERT_TRUE(t.skip(-1));
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 2u);
    // GoTo still reaches a deleted record.
    ASSERT_TRUE(t.goTo(3));
    EXPECT_TRUE(t.deleted());
    // From the hidden record 3 a step back goes to the nearest visible one before it.
    ASSERT_TRUE(t.skip(-1));
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_TRUE(SetDeleted(false));
}

TEST_F(DbfNavigation, AllRecordsHiddenMeansBofAndEof) {
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        for (uint32_t r = 1; r <= 6; ++r) {
            t.goTo(r);
            t.deleteRecord();
        }
    }
    // Set before the table is opened, because opening already looks for the first visible record.
    // With none to be found the table stands at both ends, and goBottom succeeds without finding a
    // record.
    SetDeleted(true);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    ASSERT_TRUE(t.goBottom());
    EXPECT_TRUE(t.eof());
}

TEST_F(DbfNavigation, RecallPackAndZap) {
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    // Recalling 3 leaves 2, 3, 4 and 5 as live records, so pack drops 1 and 6 and renumbers the
    // rest from 1. The names show that the order is kept.
    ASSERT_TRUE(t.goTo(3));
    ASSERT_TRUE(t.recall());
    EXPECT_FALSE(t.deleted());
    ASSERT_TRUE(t.pack());
    ASSERT_EQ(t.recCount(), 4u);
    std::vector<std::string> names;
    for (t.goTop(); !t.eof(); t.skip()) {
        EXPECT_FALSE(t.deleted());
        names.push_back(rtrim(t.fieldGet("NAAM").asString()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Rij 2", "Rij 3", "Rij 4", "Rij 5"}));
    // A header of 32 + 6 * 32 + 1 = 225 bytes, four records of 55 and one end byte make 446, so
    // pack really shortens the file.
    EXPECT_EQ(std::filesystem::file_size(path),
              32 + 6 * 32 + 1 + 4 * (1 + 20 + 10 + 5 + 8 + 1 + 10) + 1);
    ASSERT_TRUE(t.zap());
    EXPECT_EQ(t.recCount(), 0u);
    EXPECT_TRUE(t.eof());
    ASSERT_TRUE(t.close());
    DbfTable again;
    ASSERT_TRUE(again.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(again.recCount(), 0u);
    // zap also empties the memo file, down to its header block of 512 bytes.
    EXPECT_EQ(std::filesystem::file_size(tempDir() / "nav.dbt"), 512u);
}

// Both operations move or drop records that other openers may be standing on, so a shared table
// refuses them and keeps its six records.
TEST_F(DbfNavigation, PackAndZapNeedExclusiveUse) {
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
    EXPECT_FALSE(t.pack());
    EXPECT_FALSE(t.zap());
    EXPECT_EQ(t.recCount(), 6u);
}

TEST(DbfTable, LargeTableStreamsAcrossBlocks) {
    const std::string path = pathOf("big.dbf");
    // A record is 1 + 7 + 200 = 208 bytes, so 5000 of them make a file of about a megabyte.
    ASSERT_TRUE(DbfTable::create(test::osPath(path), {{"N", 'N', 7, 0}, {"T", 'C', 200, 0}}));
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        for (int i = 1; i <= 5000; ++i) {
            ASSERT_TRUE(t.append());
            ASSERT_TRUE(t.fieldPut(1, Value(i)));
            // Marks every seventh record, so the reading loop can check the deletion mark against
            // the record number. Deleted records stay visible by default, and the loop therefore
            // still counts all 5000.
            if (i % 7 == 0) {
                ASSERT_TRUE(t.deleteRecord());
            }
        }
    }
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    int64_t sum = 0;
    uint32_t n = 0;
    for (; !t.eof(); t.skip()) {
        ++n;
        // Each record holds its own number, so a record served from the wrong place in the file
        // shows at once. The sum, 12,502,500, then catches records skipped or read twice.
        EXPECT_EQ(t.fieldGet(1).asInteger(), int32_t(t.recNo()));
        EXPECT_EQ(t.deleted(), t.recNo() % 7 == 0);
        sum += t.fieldGet(1).asInteger();
    }
    EXPECT_EQ(n, 5000u);
    EXPECT_EQ(sum, 5000 * 5001 / 2);
    // Backwards over block boundaries.
    ASSERT_TRUE(t.goBottom());
    // 4000 steps back from record 5000 end at 1000.
    for (int i = 0; i < 4000; ++i) t.skip(-1);
    EXPECT_EQ(t.recNo(), 1000u);
    EXPECT_EQ(t.fieldGet(1), Value(1000));
}

// --- share modes and locks ----------------------------------------------------

TEST(DbfTable, ShareModesConflictAsOpeners) {
    const std::string path = pathOf("share.dbf");
    makeSample(path, 2);
    using M = DbfTable::OpenMode;
    struct Case {
        M first, second;
        bool allowed;
    };
    // Exclusive use tolerates no other opener in either order, while shared and read-only openers
    // go together. The cases include both orders of a shared and an exclusive opener, because the
    // refusal must not depend on who came first.
    const Case cases[] = {
        {M::Shared, M::Shared, true},       {M::ReadOnly, M::Shared, true},
        {M::ReadOnly, M::ReadOnly, true},   {M::Shared, M::Exclusive, false},
        {M::ReadOnly, M::Exclusive, false}, {M::Exclusive, M::Shared, false},
        {M::Exclusive, M::ReadOnly, false}, {M::Exclusive, M::Exclusive, false},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that both tables are closed, and their claims on the file
        // dropped, before the next case.
        DbfTable a, b;
        ASSERT_TRUE(a.open(test::osPath(path), c.first));
        DbfStatus s = b.open(test::osPath(path), c.second);
        EXPECT_EQ(bool(s), c.allowed)
            << int(c.first) << "/" << int(c.second) << " " << s.description();
        if (!c.allowed) {
            EXPECT_FALSE(s.description().empty());
        }
    }
    // Once the first closes, the second may open exclusively.
    DbfTable a, b;
    ASSERT_TRUE(a.open(test::osPath(path), M::Shared));
    a.close();
    EXPECT_TRUE(b.open(test::osPath(path), M::Exclusive));
}

TEST(DbfTable, RecordAndFileLocksBetweenOpeners) {
    const std::string path = pathOf("locks.dbf");
    makeSample(path, 3);
    DbfTable a, b;
    ASSERT_TRUE(a.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(b.open(test::osPath(path), DbfTable::OpenMode::Shared));

    // Writing needs a lock in shared mode.
    DbfStatus s = a.fieldPut("AANTAL", Value(9));
    EXPECT_FALSE(s);
    EXPECT_NE(s.description().find("not locked"), std::string::npos);

    // Locks belong to the table object and not to the process: a and b are in the same program and
    // still keep each other out. A file lock fails while another opener holds a single record, but
    // a's own lock on record 2 does not stop it from locking the file once b has let go.
    ASSERT_TRUE(a.rLock(2));
    EXPECT_TRUE(a.isLocked(2));
    EXPECT_FALSE(b.rLock(2));
    EXPECT_TRUE(b.rLock(3));
    EXPECT_FALSE(b.fLock());  // a holds record 2
    EXPECT_FALSE(a.fLock());  // b holds record 3
    ASSERT_TRUE(b.unlock());
    ASSERT_TRUE(a.fLock());
    // While a holds the file lock, b can neither lock a record nor append one.
    EXPECT_FALSE(b.rLock(1));
    EXPECT_FALSE(b.append());
    ASSERT_TRUE(a.unlock());
    // One unlock releases the file lock together with the record lock taken earlier.
    EXPECT_FALSE(a.isLocked(2));
    EXPECT_TRUE(b.rLock(2));

    // A change by one opener is seen by the other after it moves.
    ASSERT_TRUE(b.goTo(2));
    ASSERT_TRUE(b.fieldPut("AANTAL", Value(77)));
    ASSERT_TRUE(b.commit());
    // The move makes a read the record from the file again, so it sees the value that b committed.
    ASSERT_TRUE(a.goTo(2));
    EXPECT_EQ(a.fieldGet("AANTAL"), Value(77));

    // An append locks the new record; the other opener sees it.
    ASSERT_TRUE(b.append());
    EXPECT_TRUE(b.isLocked(4));
    EXPECT_FALSE(b.isLocked(2));  // released by the append
    EXPECT_FALSE(a.rLock(4));
    ASSERT_TRUE(a.goBottom());
    EXPECT_EQ(a.recNo(), 4u);
    EXPECT_EQ(a.recCount(), 4u);
}

TEST(DbfTable, LocksHoldAgainstAnotherProcess) {
    const std::string path = pathOf("proc.dbf");
    makeSample(path, 2);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(t.rLock(2));
    // The other process reports what it could do as bits of its exit code.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens its own table objects and tries four things. An exclusive open (1) and a
    // lock on record 2 (4) must fail because of the parent; a shared open (2) and a lock on record
    // 1 (8) must succeed, which makes 2 | 8 = 10. It leaves through _exit, so it runs neither the
    // rest of the test nor the exit handlers inherited from the parent.
    if (child == 0) {
        DbfTable other, shared;
        int bits = 0;
        if (other.open(test::osPath(path), DbfTable::OpenMode::Exclusive)) bits |= 1;
        if (shared.open(test::osPath(path), DbfTable::OpenMode::Shared)) bits |= 2;
        if (shared.rLock(2)) bits |= 4;
        if (shared.rLock(1)) bits |= 8;
        _exit(bits);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has meaning only if the child ended normally and was not stopped by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2 | 8);
}

TEST(DbfTable, SharedCommitKeepsAnotherOpenersAppend) {
    const std::string path = pathOf("count.dbf");
    makeSample(path, 3);
    DbfTable a, b;
    ASSERT_TRUE(a.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(b.open(test::osPath(path), DbfTable::OpenMode::Shared));
    ASSERT_TRUE(b.rLock(1));
    ASSERT_TRUE(b.fieldPut("AANTAL", Value(5)));
    // b opened the table when it had 3 records, and a now adds a fourth and closes. When b commits
    // afterwards it must not write its old count back into the header, or record 4 would be lost.
    // The new record needs no rLock, because append locks it.
    ASSERT_TRUE(a.append());
    ASSERT_TRUE(a.fieldPut("AANTAL", Value(4)));
    ASSERT_TRUE(a.close());
    ASSERT_TRUE(b.commit());
    ASSERT_TRUE(b.close());
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    ASSERT_EQ(t.recCount(), 4u);
    EXPECT_EQ(t.fieldGet("AANTAL"), Value(5));
    t.goBottom();
    EXPECT_EQ(t.fieldGet("AANTAL"), Value(4));
}

TEST(DbfTable, ReadOnlyTableSeesChangesAfterGoTo) {
    const std::string path = pathOf("fresh.dbf");
    makeSample(path, 3);
    DbfTable reader, writer;
    ASSERT_TRUE(reader.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    ASSERT_TRUE(writer.open(test::osPath(path), DbfTable::OpenMode::Shared));
    EXPECT_EQ(reader.fieldGet("AANTAL"), Value(1));
    ASSERT_TRUE(writer.rLock(1));
    ASSERT_TRUE(writer.fieldPut("AANTAL", Value(11)));
    ASSERT_TRUE(writer.commit());
    // Going to the record the reader already stands on is enough to read it again; the old value 1
    // must not come from memory.
    ASSERT_TRUE(reader.goTo(1));
    EXPECT_EQ(reader.fieldGet("AANTAL"), Value(11));
}

TEST(DbfTable, ReadOnlyTableRefusesChanges) {
    const std::string path = pathOf("ro.dbf");
    makeSample(path, 1);
    // The whole file is compared at the end, so a refused change that still touched the header
    // would show up too.
    const std::string before = readFile(path);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    EXPECT_TRUE(t.isReadOnly());
    EXPECT_FALSE(t.fieldPut(1, Value("x")));
    EXPECT_FALSE(t.append());
    EXPECT_FALSE(t.deleteRecord());
    // Locks serve writing, so a table opened for reading refuses them along with the changes.
    EXPECT_FALSE(t.rLock());
    EXPECT_FALSE(t.fLock());
    EXPECT_FALSE(t.pack());
    EXPECT_NE(t.lastStatus().description().find("read-only"), std::string::npos);
    t.close();
    EXPECT_EQ(readFile(path), before);
}

// --- code pages ---------------------------------------------------------------

TEST(DbfTable, CodePageMarkConvertsBothWays) {
    // The table is created empty and then marked as code page 850 in byte 29 of its header, so
    // text written afterwards goes through the conversion in both directions.
    const std::string path = pathOf("oem.dbf");
    ASSERT_TRUE(DbfTable::create(test::osPath(path), {{"NAAM", 'C', 8, 0}}));
    {
        std::string bytes = readFile(path);
        bytes[29] = 0x02;  // code page 850
        writeFile(path, bytes);
    }
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
    EXPECT_EQ(t.codePage(), 850);
    ASSERT_TRUE(t.append());
    ASSERT_TRUE(t.fieldPut(1, Value("\xE9\xD1\x80")));  // é Ñ € in Windows-1252
    ASSERT_TRUE(t.commit());
    EXPECT_EQ(t.rawField(1).substr(0, 3), "\x82\xA5?");  // in 850; 850 has no euro sign
    // What the page cannot hold is lost when it is written: the euro sign comes back as "?". Three
    // characters and 5 blanks fill the length of 8.
    EXPECT_EQ(t.fieldGet(1), Value("\xE9\xD1?     "));
    EXPECT_EQ(t.originalText(1), "éÑ?     ");
}

TEST(DbfTable, UnknownCodePageMarkMeansWindows1252) {
    const std::string path = pathOf("mark.dbf");
    ASSERT_TRUE(DbfTable::create(test::osPath(path), {{"NAAM", 'C', 4, 0}}));
    std::string bytes = readFile(path);
    // No code page belongs to this mark; the table still opens and its text is taken as
    // Windows-1252.
    bytes[29] = char(0xEE);
    writeFile(path, bytes);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(t.codePage(), 1252);
}

// --- interchange with another tool chain ------------------------------------

TEST(DbfInterop, TableWrittenHereReadsTheSameInDbfread) {
    REQUIRE_DBFREAD();
    const std::string path = pathOf("EXPORT.DBF");
    ASSERT_TRUE(DbfTable::create(test::osPath(path), sampleStructure()));
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive));
        struct Row {
            const char* name;
            Value amount, count, date, flag, memo;
        };
        // The rows cover the awkward values: text outside ASCII, quotes, NIL in each kind of field
        // but the name, an empty date, a leap day and a memo of 1300 characters that needs more
        // than two blocks. The second row is deleted further down, so dbfread reports it in its
        // separate list.
        const Row rows[] = {
            {"Caf\xE9 \x80uro", 1234.5, 42, Date::fromYmd(2008, 12, 31), true, "Eerste\r\nTweede"},
            {"Zo\xEB's \"q\"", -0.25, Value(), Date(), false, std::string(1300, 'm')},
            {"", Value(), -7, Date::fromYmd(2000, 2, 29), Value(), Value()},
        };
        for (const Row& r : rows) {
            ASSERT_TRUE(t.append());
            ASSERT_TRUE(t.fieldPut(1, Value(r.name)));
            ASSERT_TRUE(t.fieldPut(2, r.amount));
            ASSERT_TRUE(t.fieldPut(3, r.count));
            ASSERT_TRUE(t.fieldPut(4, r.date));
            ASSERT_TRUE(t.fieldPut(5, r.flag));
            ASSERT_TRUE(t.fieldPut(6, r.memo));
        }
        ASSERT_TRUE(t.goTo(2));
        ASSERT_TRUE(t.deleteRecord());
        ASSERT_TRUE(t.close());
    }
    const QJsonObject dump = dumpWithDbfread(path);
    // The encoding is what dbfread made of the code page mark in the header, so this checks the
    // mark that create writes.
    EXPECT_EQ(dump["encoding"].toString(), "cp1252");
    const QJsonArray live = dump["records"].toArray();
    const QJsonArray gone = dump["deleted"].toArray();
    ASSERT_EQ(live.size(), 2);
    ASSERT_EQ(gone.size(), 1);
    const QJsonArray r1 = live[0].toArray();
    EXPECT_EQ(r1[0].toString(), QString::fromUtf8("Café €uro"));
    EXPECT_EQ(r1[1].toDouble(), 1234.5);
    EXPECT_EQ(r1[2].toInt(), 42);
    EXPECT_EQ(r1[3].toString(), "2008-12-31");
    EXPECT_TRUE(r1[4].toBool());
    EXPECT_EQ(r1[5].toString(), "Eerste\r\nTweede");
    const QJsonArray r2 = gone[0].toArray();
    EXPECT_EQ(r2[0].toString(), QString::fromUtf8("Zoë's \"q\""));
    EXPECT_EQ(r2[1].toDouble(), -0.25);
    // NIL and an empty date are both stored as blanks, and dbfread reads both as null.
    EXPECT_TRUE(r2[2].isNull());
    EXPECT_TRUE(r2[3].isNull());
    EXPECT_FALSE(r2[4].toBool());
    EXPECT_EQ(r2[5].toString().toStdString(), std::string(1300, 'm'));
    const QJsonArray r3 = live[1].toArray();
    // An empty name reads as an empty text, while the NIL number, flag and memo of the same row
    // read as null.
    EXPECT_EQ(r3[0].toString(), "");
    EXPECT_TRUE(r3[1].isNull());
    EXPECT_EQ(r3[2].toInt(), -7);
    EXPECT_EQ(r3[3].toString(), "2000-02-29");
    EXPECT_TRUE(r3[4].isNull());
    EXPECT_TRUE(r3[5].isNull());
}

TEST(DbfInterop, ReadsTablesOfAnotherToolChain) {
    REQUIRE_DBFREAD();
    int status = 0;
    // The script writes the sample tables into the temporary directory. Its error output is merged
    // into the result so that a failure message can show it.
    const std::string out = run(
        std::string(kPython) + " " + kForeignScript + " write '" + tempDir().string() + "' 2>&1",
        status);
    ASSERT_EQ(status, 0) << out;
    for (const char* name : {"dbase3.dbf", "fox437.dbf", "vfp.dbf", "dbase4.dbf"}) {
        SCOPED_TRACE(name);
        const std::string path = pathOf(name);
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly))
            << t.lastStatus().description();
        // Goes through the whole table and compares each value with what the other reader finds in
        // the same file.
        expectSameAsDbfread(t, dumpWithDbfread(path));
    }
    // A few values stated outright, so that a fault shared with the other reader shows.
    DbfTable fox;
    ASSERT_TRUE(fox.open(test::osPath(pathOf("fox437.dbf")), DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(fox.codePage(), 437);
    EXPECT_EQ(fox.fieldGet("NAME"), Value("Cr\xE8me     "));
    // The box-drawing character of page 437 has no place in Windows-1252, so fieldGet gives "?"
    // where originalText keeps it.
    EXPECT_EQ(fox.fieldGet("NOTE"), Value("Line ? one \xE9"));
    EXPECT_EQ(fox.originalText(3), "Line ─ one é");
    EXPECT_EQ(fox.fieldGet("PRICE"), Value(1.125));
    DbfTable vfp;
    ASSERT_TRUE(vfp.open(test::osPath(pathOf("vfp.dbf")), DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(vfp.fieldCount(), 5);  // the null-flags system field is not shown
    EXPECT_EQ(vfp.fieldGet("ID"), Value(1));
    EXPECT_EQ(vfp.fieldGet("PRICE"), Value(12.3456));
    // The field holds a date with a time, and fieldGet returns the date part alone.
    EXPECT_EQ(vfp.fieldGet("STAMP"), Value(Date::fromYmd(2000, 1, 1)));
    EXPECT_EQ(vfp.fieldGet("MEMO"), Value("vfp memo"));
    EXPECT_FALSE(vfp.fieldPut("ID", Value(5)));
    DbfTable d3;
    ASSERT_TRUE(d3.open(test::osPath(pathOf("dbase3.dbf")), DbfTable::OpenMode::ReadOnly));
    d3.goTo(2);
    EXPECT_TRUE(d3.deleted());
    EXPECT_EQ(d3.fieldGet("BEDRAG"), Value(-0.25));
}

TEST(DbfInterop, MemosWrittenIntoForeignTablesReadTheSameInDbfread) {
    REQUIRE_DBFREAD();
    int status = 0;
    const std::string out = run(
        std::string(kPython) + " " + kForeignScript + " write '" + tempDir().string() + "' 2>&1",
        status);
    ASSERT_EQ(status, 0) << out;
    const std::string longText(900, 'w');
    for (const char* name : {"fox437.dbf", "dbase4.dbf", "vfp.dbf"}) {
        SCOPED_TRACE(name);
        const std::string path = pathOf(name);
        {
            DbfTable t;
            ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive))
                << t.lastStatus().description();
            int memo = 0;
            // Finds the memo field by its type, since it stands at a different position in each of
            // the three tables.
            for (int f = 1; f <= t.fieldCount(); ++f)
                if (t.fields()[size_t(f) - 1].type == 'M') memo = f;
            ASSERT_GT(memo, 0);
            // The records are written out of order and with texts of very different length, so the
            // place of a text in the memo file does not follow the record order. The literal for
            // Grüße is split because the e would otherwise be read as part of the hex escape.
            ASSERT_TRUE(t.goTo(2));
            ASSERT_TRUE(t.fieldPut(memo, Value("Gr\xFC\xDF"
                                               "e")));  // Grüße
            ASSERT_TRUE(t.goTo(1));
            ASSERT_TRUE(t.fieldPut(memo, Value(longText)));
            ASSERT_TRUE(t.goTo(3));
            ASSERT_TRUE(t.fieldPut(memo, Value("")));
            ASSERT_TRUE(t.close());
        }
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
        const QJsonArray rows = dumpWithDbfread(path)["records"].toArray();
        ASSERT_EQ(rows.size(), 3);
        // The column of the memo in the JSON rows, counted from 0, unlike the field numbers of the
        // table.
        const int m = std::string(name) == "vfp.dbf"      ? 4
                      : std::string(name) == "dbase4.dbf" ? 1
                                                          : 2;
        EXPECT_EQ(rows[0].toArray()[m].toString().toStdString(), longText);
        EXPECT_EQ(rows[1].toArray()[m].toString(), QString::fromUtf8("Grüße"));
        // An empty text leaves no memo behind, which the other reader reports as null.
        EXPECT_TRUE(rows[2].toArray()[m].isNull());
        expectSameAsDbfread(t, dumpWithDbfread(path));
    }
}

// --- hostile files ------------------------------------------------------------

namespace {

// A valid dBASE III table with fields A (C 4) and B (N 3), two records, and
// a memo field M when `memo`.
std::string validTable(bool memo) {
    std::string h(32, '\0');
    // Fills the parts of a 32-byte field description that the tests need: the name from byte 0,
    // the type at 11, the length at 16 and the decimals at 17. The rest stays zero.
    auto field = [](const char* name, char type, int len, int dec) {
        std::string f(32, '\0');
        std::memcpy(f.data(), name, std::strlen(name));
        f[11] = type;
        f[16] = char(len);
        f[17] = char(dec);
        return f;
    };
    std::string body = field("A", 'C', 4, 0) + field("B", 'N', 3, 0);
    if (memo) body += field("M", 'M', 10, 0);
    body += '\r';
    // One byte for the deletion mark, 4 for A and 3 for B make 8; the memo pointer adds 10. The
    // header is 97 bytes without the memo field and 129 with it, stored with the low byte first.
    const int recLen = memo ? 18 : 8;
    const int headLen = 32 + int(body.size());
    h[0] = memo ? char(0x83) : 0x03;
    h[4] = 2;
    h[8] = char(headLen & 0xFF);
    h[9] = char(headLen >> 8);
    h[10] = char(recLen);
    // Each record starts with a blank, meaning not deleted. With the memo field, record 1 points
    // to block 1, where validMemo has its text, and record 2 points to block 9, which that file
    // does not have.
    std::string recs = memo ? " abcd  1         1 efgh  2         9" : " abcd  1 efgh  2";
    return h + body + recs + '\x1A';
}

// Stores a number with the low byte first, as the header does: 4000 is 0x0FA0 and becomes A0 0F.
// The value must fit in 16 bits.
void put16(std::string& s, size_t at, int v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

// One header block of 512 bytes, whose first byte says that block 2 is the next free one, then the
// text as block 1 with its two end marks.
std::string validMemo() {
    std::string m(512, '\0');
    m[0] = 2;
    m += "memo tekst\x1A\x1A";
    return m;
}

}  // namespace

TEST(DbfHostile, HeadersThatLieAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        const char* complaint;
    };
    // Each case spoils one spot of a good table. The description of A starts at byte 32, that of B
    // at 64, and the end mark is at 96. In the header, bytes 4 to 7 are the record count, 8 and 9
    // the header length and 10 and 11 the record length. With byte 7 at FF the count times 8 no
    // longer fits in 32 bits. For text the decimals byte counts as the high byte of the length, so
    // a 1 there makes A 4 + 256 = 260 long.
    const Case cases[] = {
        {"too short", [](std::string& s) { s.resize(20); }, "too short"},
        {"a text file",
         [](std::string& s) { s = "A text, not a table, at least 32 characters long"; },
         "not a DBF table"},
        {"header length past the file", [](std::string& s) { put16(s, 8, 4000); }, "header length"},
        {"header length too small", [](std::string& s) { put16(s, 8, 40); }, "header length"},
        {"header length cuts a field description", [](std::string& s) { put16(s, 8, 32 + 40); },
         "does not match"},
        {"no end of the field descriptions", [](std::string& s) { s[32 + 64] = 'X'; },
         "does not match"},
        {"no fields", [](std::string& s) { s[32] = '\r'; }, "no fields"},
        {"record length smaller than the fields", [](std::string& s) { put16(s, 10, 6); },
         "beyond the record length"},
        {"record length 0", [](std::string& s) { put16(s, 10, 0); }, "record length"},
        {"record count beyond the file", [](std::string& s) { s[4] = 3; }, "record count"},
        {"record count far beyond the file", [](std::string& s) { s[7] = char(0xFF); },
         "record count"},
        {"text length 0", [](std::string& s) { s[32 + 16] = 0; }, "length 0"},
        {"text longer than 255 beyond the record", [](std::string& s) { s[32 + 17] = 1; },
         "beyond the record length"},
        {"number length 255", [](std::string& s) { s[64 + 16] = char(255); }, "does not allow"},
        {"number decimals over its length", [](std::string& s) { s[64 + 17] = 5; },
         "does not allow"},
        {"date of length 3", [](std::string& s) { s[64 + 11] = 'D'; }, "does not allow"},
        {"field without a name", [](std::string& s) { s[32] = '\0'; }, "no valid name"},
        {"name with control bytes", [](std::string& s) { s[32] = '\x01'; }, "no valid name"},
    };
    for (const Case& c : cases) {
        std::string bytes = validTable(false);
        c.spoil(bytes);
        const std::string path = writeFile(tempDir() / "hostile.dbf", bytes).string();
        DbfTable t;
        DbfStatus s = t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly);
        EXPECT_FALSE(s) << c.what;
        // The complaint must be the one meant for this case, since a refusal for another reason
        // would prove nothing. The message also has to name the file.
        EXPECT_NE(s.description().find(c.complaint), std::string::npos)
            << c.what << ": " << s.description();
        EXPECT_NE(s.description().find("hostile.dbf"), std::string::npos) << c.what;
        // After a failed open the object stays closed, and calls on it give NIL or a failed
        // status.
        EXPECT_FALSE(t.isOpen()) << c.what;
        EXPECT_TRUE(t.fieldGet(1).isNil()) << c.what;
        EXPECT_FALSE(t.skip()) << c.what;
    }
    // The untouched table opens, so the cases above fail for their own fault.
    const std::string path = writeFile(tempDir() / "good.dbf", validTable(false)).string();
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly))
        << t.lastStatus().description();
    EXPECT_EQ(t.fieldGet("A"), Value("abcd"));
    t.skip();
    EXPECT_EQ(t.fieldGet("B"), Value(2));
}

TEST(DbfHostile, MissingFilesAreNamed) {
    DbfTable t;
    DbfStatus s = t.open(test::osPath(pathOf("absent.dbf")), DbfTable::OpenMode::ReadOnly);
    EXPECT_FALSE(s);
    EXPECT_NE(s.description().find("does not exist"), std::string::npos) << s.description();

    const std::string path = writeFile(tempDir() / "nomemo.dbf", validTable(true)).string();
    s = t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly);
    EXPECT_FALSE(s);
    // A table whose header announces a memo file does not open without it, and the message gives
    // the name that was looked for. Once the file is there, the same table object can be used for
    // another try.
    EXPECT_NE(s.description().find("nomemo.dbt is missing"), std::string::npos) << s.description();
    writeFile(tempDir() / "nomemo.dbt", validMemo());
    EXPECT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly))
        << t.lastStatus().description();
}

// The memo file is found whatever the case of its name, the table's own
// case first; a memo file of another name is not taken.
TEST(DbfTableMemo, MemoFileFoundIgnoringCase) {
    struct Case {
        const char* table;
        std::vector<std::string> memos;
        const char* opened;  // the memo file used; null when the open fails
    };
    // With both klant.dbt and KLANT.DBT beside KLANT.DBF, the exact match wins. With Klant.dbt and
    // KLANT.dbt beside klant.dbf neither matches exactly, and the expected choice is KLANT.dbt,
    // which comes first in byte order. The last case has a longer name and a different extension,
    // and neither will do.
    const Case cases[] = {
        {"ORDER.DBF", {"order.dbt"}, "order.dbt"},
        {"order.dbf", {"ORDER.DBT"}, "ORDER.DBT"},
        {"Order.Dbf", {"oRDER.dBT"}, "oRDER.dBT"},
        {"KLANT.DBF", {"KLANT.dbt"}, "KLANT.dbt"},
        {"KLANT.DBF", {"klant.dbt", "KLANT.DBT"}, "KLANT.DBT"},
        {"klant.dbf", {"Klant.dbt", "KLANT.dbt"}, "KLANT.dbt"},
        {"ORDER.DBF", {"ORDERS.DBT", "order.fpt"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::filesystem::path dir = tempDir() / "memocase";
        // Memo files of the previous case would match the next table as well, so each case starts
        // with an empty directory.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string path = writeFile(dir / c.table, validTable(true)).string();
        for (const std::string& m : c.memos) writeFile(dir / m, validMemo());
        DbfTable t;
        DbfStatus s = t.open(test::osPath(path), DbfTable::OpenMode::Exclusive);
        if (!c.opened) {
            EXPECT_FALSE(s);
            EXPECT_NE(s.description().find("is missing"), std::string::npos) << s.description();
            continue;
        }
        ASSERT_TRUE(s) << s.description();
        EXPECT_EQ(t.memoPath(), test::osPath(dir / c.opened));
        EXPECT_EQ(t.fieldGet("M"), Value("memo tekst"));
        // Writing and reading again shows that the file found is also the one that is updated, and
        // that a second open finds the same one.
        ASSERT_TRUE(t.fieldPut("M", Value("nieuw")));
        ASSERT_TRUE(t.close());
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
        EXPECT_EQ(t.fieldGet("M"), Value("nieuw"));
    }
}

TEST(DbfHostile, MemoPointersPastTheEndFailCleanly) {
    struct Case {
        const char* what;
        uint8_t version;
        std::string memo;
        const char* pointer;  // memo pointer of record 1
        const char* complaint;
    };
    // In this format the block size is stored with the high byte first at bytes 6 and 7, so a text
    // right after the 512-byte header is at block 512 / 64 = 8. The text's own header gives type 1
    // and a length of 0x7F000000 bytes, while 5 follow. The string is built with an explicit size
    // because it contains zero bytes.
    std::string fpt(512, '\0');
    fpt[7] = 64;  // block size 64: the first text is block 8
    fpt += std::string("\0\0\0\1\x7F\0\0\0", 8) + "short";
    // Here the length is stored with the low byte first, so its last byte 0x40 means 0x40000000
    // bytes, again with only 5 present.
    std::string dbt4(512, '\0');
    dbt4 += std::string("\xFF\xFF\x08\0\0\0\0\x40", 8) + "short";
    // Block 4294967295 times 512 goes far beyond 32 bits, so the position must be worked out in a
    // wider type to be recognised as past the end. FoxPro block 1 is at byte 64, still inside the
    // header of 512.
    const Case cases[] = {
        {"dBASE III block past the end", 0x83, validMemo(), "         9", "past the end"},
        {"dBASE III block far past the end", 0x83, validMemo(), "4294967295", "past the end"},
        {"FoxPro length past the end", 0xF5, fpt, "         8", "runs past the end"},
        {"FoxPro block inside the header", 0xF5, fpt, "         1", "inside the header"},
        {"dBASE IV length past the end", 0x8B, dbt4, "         1", "runs past the end"},
    };
    for (const Case& c : cases) {
        std::string bytes = validTable(true);
        bytes[0] = char(c.version);
        // The pointer of record 1 comes after the header of 129 bytes and 8 bytes of deletion
        // mark, A and B. It is 10 characters wide, and the replacement has the same width, so
        // nothing else shifts.
        bytes.replace(32 + 3 * 32 + 1 + 8, 10, c.pointer);
        const std::string path = writeFile(tempDir() / "ptr.dbf", bytes).string();
        writeFile(tempDir() / (c.version == 0xF5 ? "ptr.fpt" : "ptr.dbt"), c.memo);
        DbfTable t;
        // The table itself is in order and opens; a bad pointer is noticed only when the memo is
        // read.
        ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly))
            << c.what << ": " << t.lastStatus().description();
        Value v = t.fieldGet("M");
        // A memo that cannot be read looks like an empty one in the returned value, so a caller
        // has to look at lastStatus() to tell them apart. value() gives NIL and reports the
        // failure in the same way.
        EXPECT_EQ(v, Value("")) << c.what;
        EXPECT_FALSE(t.lastStatus()) << c.what;
        EXPECT_NE(t.lastStatus().description().find(c.complaint), std::string::npos)
            << c.what << ": " << t.lastStatus().description();
        EXPECT_TRUE(t.value(3).isNil()) << c.what;
        EXPECT_FALSE(t.lastStatus()) << c.what;
        // Both names are removed, because the cases alternate between memo formats and the next
        // table must find only its own file.
        std::filesystem::remove(tempDir() / "ptr.fpt");
        std::filesystem::remove(tempDir() / "ptr.dbt");
    }
    std::string bytes = validTable(true);
    const std::string path = writeFile(tempDir() / "ok.dbf", bytes).string();
    writeFile(tempDir() / "ok.dbt", validMemo());
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(t.fieldGet("M"), Value("memo tekst"));
    // The good memo leaves a good status, so the failures above come from the pointers and
    // lengths.
    EXPECT_TRUE(t.lastStatus());
}

namespace {

// Spoils bytes of a table and its memo file at random, `rounds` times;
// whatever opens must read all of its values without a fault. Gives the
// number of spoiled tables that opened.
int openSpoiledTables(const std::string& table, const std::string& memo, const char* memoExt,
                      uint32_t seed) {
    // The generator gives the same sequence for the same seed, so a round that fails can be
    // repeated exactly.
    std::mt19937 rng(seed);
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = table;
        // One to four bytes are overwritten in the table and as many in the memo file. In odd
        // rounds the table is hit only within its first 400 bytes, in even rounds anywhere.
        const int hits = 1 + int(rng() % 4);
        // Mostly the header, where the lengths and counts are.
        for (int i = 0; i < hits; ++i)
            bytes[rng() % std::min<size_t>(bytes.size(), round % 2 ? 400 : bytes.size())] =
                char(rng() % 256);
        // Every fifth round also cuts the table at a random length, possibly to nothing, and every
        // seventh round does the same to the memo file.
        if (round % 5 == 0) bytes.resize(rng() % bytes.size());
        const std::string path = writeFile(tempDir() / "fuzz.dbf", bytes).string();
        std::string m = memo;
        for (int i = 0; i < hits; ++i) m[rng() % m.size()] = char(rng() % 256);
        if (round % 7 == 0) m.resize(rng() % m.size());
        writeFile(tempDir() / (std::string("fuzz.") + memoExt), m);
        DbfTable t;
        DbfStatus s = t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly);
        if (!s) {
            // A refused file is a good outcome as long as the refusal says why.
            EXPECT_FALSE(s.description().empty());
            continue;
        }
        ++opened;
        // The values do not matter here. The loops test that each way of reading copes with the
        // spoiled bytes, and that walking forwards and backwards comes to an end.
        for (t.goTop(); !t.eof(); t.skip())
            for (int f = 1; f <= t.fieldCount(); ++f) {
                t.fieldGet(f);
                t.value(f);
                t.originalText(f);
                t.isBlank(f);
            }
        for (t.goBottom(); !t.bof(); t.skip(-1)) t.deleted();
    }
    return opened;
}

}  // namespace

TEST(DbfHostile, RandomlySpoiledFilesNeverCrash) {
    // At least one spoiled table must open, otherwise the reading loops would never have run and
    // the test would show nothing.
    EXPECT_GT(openSpoiledTables(validTable(true), validMemo(), "dbt", 20081231), 0);
}

TEST(DbfHostile, RandomlySpoiledForeignFilesNeverCrash) {
    int status = 0;
    const std::string out = run(
        std::string(kPython) + " " + kForeignScript + " write '" + tempDir().string() + "' 2>&1",
        status);
    // The script needs its own Python environment; without it there is nothing to spoil, so the
    // test is skipped and does not fail.
    if (status != 0)
        GTEST_SKIP() << "SKIPPED: " << kPython << " could not write the foreign tables: " << out;
    uint32_t seed = 1;
    for (auto [name, ext] :
         {std::pair{"dbase3", "dbt"}, {"fox437", "fpt"}, {"vfp", "fpt"}, {"dbase4", "dbt"}}) {
        SCOPED_TRACE(name);
        const std::string table = readFile(tempDir() / (std::string(name) + ".dbf"));
        const std::string memo = readFile(tempDir() / (std::string(name) + "." + ext));
        // The spoiling takes random numbers modulo the size of the table, which must therefore not
        // be zero.
        ASSERT_FALSE(table.empty());
        // Each table gets a seed of its own, so the four runs do not spoil the same positions.
        EXPECT_GT(openSpoiledTables(table, memo, ext, seed++), 0);
    }
}

TEST(DbfHostile, TableCutShortAfterOpening) {
    const std::string path = pathOf("cut.dbf");
    makeSample(path, 10);
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Shared));
    // The file is cut to 422 bytes while the table is open: the header of 225, three whole records
    // and part of the fourth. Record 9 would start at 225 + 8 * 55 = 665. The header still counts
    // 10 records, so the loss shows only when a record is read.
    std::filesystem::resize_file(path, 32 * 8 + 1 + 3 * 55);
    DbfStatus s = t.goTo(9);
    EXPECT_FALSE(s);
    EXPECT_NE(s.description().find("cut short"), std::string::npos) << s.description();
    EXPECT_TRUE(t.eof());
    // One failed read does not spoil the table: a record before the cut can still be reached.
    EXPECT_TRUE(t.goTo(2));
}

// Visual FoxPro's null flags: a nullable field whose bit is set is NULL
// whatever its bytes hold; a varchar shorter than its field has its length in
// its last byte and its own bit.  The bits go out in field order, a varchar's
// length bit before its null bit.
TEST(DbfTable, NullFlagsAndVarcharLengthsOfVisualFoxPro) {
    // The last number of a row is the field's flag byte: 0x02 makes it nullable, and the 0x05 of
    // _NullFlags marks a system field with binary content. C has no flags, so it takes no bit.
    const std::vector<test::RawField> fields = {
        {"NI", 'I', 4, 0, 0x02},        {"V", 'V', 6, 0, 0x02},  {"C", 'C', 3, 0},
        {"NN", 'N', 5, 1, 0x02},        {"L1", 'L', 1, 0, 0x02}, {"L2", 'L', 1, 0, 0x02},
        {"_NullFlags", '0', 1, 0, 0x05}};
    // Six bytes for a text of two: the text, filler and the length 2 in the last byte. That byte
    // counts as a length only when the field's length bit is set.
    const std::string v = "ab" + std::string(3, '\0') + "\x02";
    const std::string path = (tempDir() / "FLAGS.DBF").string();
    // bits: NI null 0, V length 1, V null 2, NN null 3, L1 null 4, L2 null 5
    test::writeRawDbf(
        path, 0x30, fields,
        {{false, {test::littleEndianBytes(7, 4), v, "xyz", "  2.5", "T", "F", "\x02"}},
         {false, {test::littleEndianBytes(7, 4), v, "xyz", "  2.5", "T", "F", "\x0D"}},
         {false,
          {test::littleEndianBytes(7, 4), "abcdef", "xyz", "  2.5", "T", "F",
           std::string(1, '\0')}}});
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly).ok())
        << t.lastStatus().description();
    // Seven fields are in the file, but the flags field is not counted or shown.
    ASSERT_EQ(t.fieldCount(), 6);
    ASSERT_TRUE(t.goTop().ok());
    EXPECT_EQ(t.value(1).asInteger(), 7);
    EXPECT_EQ(t.value(2).asString(), "ab");
    EXPECT_EQ(t.storedField(2), "ab");
    EXPECT_EQ(t.originalText(2), "ab");
    EXPECT_EQ(t.value(4).asNumber(), 2.5);
    for (int f = 1; f <= 6; ++f) EXPECT_FALSE(t.isNull(f)) << f;
    ASSERT_TRUE(t.skip(1).ok());
    // The flags byte 0x0D has bits 0, 2 and 3 set, which makes NI, V and NN NULL. Their bytes
    // still hold 7, "ab" and 2.5, and none of that may come through.
    for (const int f : {1, 2, 4}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(t.isNull(f));
        EXPECT_TRUE(t.isBlank(f));
        EXPECT_TRUE(t.value(f).isNil());
        EXPECT_EQ(t.originalText(f), "");
    }
    EXPECT_EQ(t.value(3).asString(), "xyz");  // not nullable
    ASSERT_TRUE(t.skip(1).ok());
    EXPECT_EQ(t.value(2).asString(), "abcdef");  // as long as its field: no length byte
    t.close();

    // a value written into a NULL field is no longer NULL, NIL makes it NULL,
    // and an added record has no field NULL
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::Exclusive).ok());
    ASSERT_TRUE(t.goTo(2).ok());
    // Writing the value clears the null bit of NN alone; NI in the same record must stay NULL, as
    // is checked after the file is opened again.
    ASSERT_TRUE(t.fieldPut(4, Value(3.5)).ok()) << t.lastStatus().description();
    ASSERT_TRUE(t.fieldPut(3, Value()).ok());  // not nullable: blanks
    ASSERT_TRUE(t.commit().ok());
    ASSERT_TRUE(t.goTo(3).ok());
    // NIL sets the null bit of a nullable field, whereas C above could only be blanked. The V of
    // this record fills its field, and its length bit must stay clear when the flags byte is
    // rewritten.
    ASSERT_TRUE(t.fieldPut(4, Value()).ok());
    ASSERT_TRUE(t.append().ok());
    ASSERT_TRUE(t.close().ok());
    ASSERT_TRUE(t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly).ok());
    ASSERT_TRUE(t.goTo(2).ok());
    EXPECT_FALSE(t.isNull(4));
    EXPECT_EQ(t.value(4).asNumber(), 3.5);
    EXPECT_TRUE(t.isNull(1));  // untouched
    ASSERT_TRUE(t.goTo(3).ok());
    EXPECT_TRUE(t.isNull(4));
    EXPECT_EQ(t.value(2).asString(), "abcdef");
    ASSERT_TRUE(t.goTo(4).ok());
    // A new record starts with its null bits clear, so its fields are blank but not NULL.
    for (int f = 1; f <= 6; ++f) EXPECT_FALSE(t.isNull(f)) << f;
    t.close();

    // flags that cannot hold the fields' bits: a damaged header, said so
    std::vector<test::RawField> tooFew = fields;
    // Without the flags field there is no room for the 6 bits that the fields need: one each for
    // NI, NN, L1 and L2, and two for V. The open is refused although the table has no records.
    tooFew.pop_back();
    test::writeRawDbf(path, 0x30, tooFew, {});
    const DbfStatus s = t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.description().find("null flags hold 0 bits, the fields need 6"), std::string::npos)
        << s.description();
}
