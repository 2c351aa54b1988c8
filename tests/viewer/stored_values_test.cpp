// Values of a DBF table on screen and in the exports as the file stores them:
// binary numbers exact, number texts from their shortest digits, texts byte
// by byte.

#include <gmock/gmock.h>

#include <QString>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/runtime/cp1252.h"
#include "support/zorv_test.h"
#include "tests/platform/sql/raw_dbf.h"
#include "viewer_fixtures.h"
#include "viewer_window.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

std::string padded(const std::string& text, int length) {
    return std::string(static_cast<size_t>(length) - text.size(), ' ') + text;
}

}  // namespace

// A double (B) field's decimals are a display hint only: the exports hold the
// stored double in its shortest exact form.  Declared N and F numbers keep
// their layout, formatted from the shortest digits of the stored text.
TEST(StoredValues, BinaryDoublesExactlyAndNumberTextsFromTheirShortestDigits) {
    const std::vector<RawField> fields = {{"B0", 'B', 8, 0},
                                          {"B2", 'B', 8, 2},
                                          {"B4", 'B', 8, 4},
                                          {"N2", 'N', 20, 2},
                                          {"F4", 'F', 20, 4}};
    const std::string e308 = "1" + std::string(308, '0');
    const std::string em300 = "0." + std::string(299, '0') + "1";
    struct Case {
        double b;          // in each B field
        const char* text;  // in the N and F fields
        std::string b0, b2, b4, n2, f4;
    } cases[] = {
        {0.1, "0.1", "0.1", "0.1", "0.1", "0.10", "0.1000"},
        {3.14159, "3.14159", "3.14159", "3.14159", "3.14159", "3.14", "3.1416"},
        {0.125, "0.125", "0.125", "0.125", "0.125", "0.13", "0.1250"},
        {-2.5e-7, "-0.00000025", "-0.00000025", "-0.00000025", "-0.00000025", "0.00", "0.0000"},
        {1.0 / 3, "1.5", "0.3333333333333333", "0.3333333333333333", "0.3333333333333333", "1.50",
         "1.5000"},
        {1e308, "1e308", e308, e308, e308, e308, e308},
        {-1e308, "-1.0E+308", "-" + e308, "-" + e308, "-" + e308, "-" + e308, "-" + e308},
        {1e-300, "1e-300", em300, em300, em300, "0.00", "0.0000"},
        {12345.0, "1.2345e4", "12345", "12345", "12345", "12345.00", "12345.0000"},
    };
    std::vector<RawRecord> records;
    for (const Case& c : cases) {
        const std::string text = padded(c.text, 20);
        records.push_back(
            {false, {doubleBytes(c.b), doubleBytes(c.b), doubleBytes(c.b), text, text}});
    }
    const fs::path path = tempDir() / "NUMS.DBF";
    writeRawDbf(path, 0x30, fields, records);
    frmGrovik w;
    w.pbFileOpen(Value(path.string()));
    w.oDCCBEXPORTCSV->Checked(true);
    w.oDCCBEXPORTTXT->Checked(true);
    w.lDoingCommands = true;
    // a plain scan and the query engine
    for (const char* select : {"SELECT * FROM NUMS", "SELECT * FROM NUMS WHERE 1 = 1"}) {
        SCOPED_TRACE(select);
        w.oDCSLESQLSELECT->TextValue(select);
        w.pbSqlSelect();
        std::string csv = "'B0','B2','B4','N2','F4'\r\n";
        for (const Case& c : cases)
            csv += "'" + c.b0 + "','" + c.b2 + "','" + c.b4 + "','" + c.n2 + "','" + c.f4 + "'\r\n";
        EXPECT_EQ(readFile(path.parent_path() / "NUMS_NUMS.CSV"), csv);
        // on screen and in the TXT file, right-aligned in the column
        const std::string txt = readFile(path.parent_path() / "NUMS_NUMS.TXT");
        EXPECT_NE(txt.find("\r\n" + padded("0.1", 20) + "|" + padded("0.1", 20) + "|" +
                           padded("0.1", 20) + "|" + padded("0.10", 20) + "|" +
                           padded("0.1000", 20) + "|\r\n"),
                  std::string::npos)
            << txt;
        EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), txt);
    }
}

// Texts that look like a path's kept character (0x81 and UTF-8 bytes) or byte
// (0x8D and two hex digits) are data: the result field shows each byte as its
// Windows-1252 character, as the exports hold them; only the path in its first
// line shows as a path.
TEST(StoredValues, TextsThatLookLikeKeptPathFormsShowByteForByte) {
    const fs::path dir = tempDir() / "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";
    fs::create_directories(dir);
    const std::vector<std::string> names = {"\x81\xD0\x96",
                                            "\x8D"
                                            "DA"
                                            "x",
                                            "a\x81\xE4\xB8\xAD", "Caf\xE9"};
    std::vector<RawRecord> records;
    for (const std::string& n : names)
        records.push_back({false, {n + std::string(8 - n.size(), ' ')}});
    writeRawDbf(dir / "T.DBF", 0x03, {{"NAME", 'C', 8, 0}}, records);
    frmGrovik w;
    w.pbFileOpen(Value(pathFromUtf8((dir / "T.DBF").string())));
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCCBEXPORTCSV->Checked(true);
    w.lDoingCommands = true;
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "ANSI");
        w.oDCCBEXPORTUTF8->Checked(utf8);
        w.pbSqlSelect();
        std::string csv = "'NAME'\r\n";
        for (const std::string& n : names) csv += "'" + (utf8 ? ansiToUtf8(n) : n) + "'\r\n";
        EXPECT_EQ(readFile(dir / "T_T.CSV"), csv);
        const std::string txt = readFile(dir / "T_T.TXT");
        // The screen holds the TXT file's lines; its first line is the path.
        EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), txt);
        const QString screen = w.oDCMLETABLEINFO->toPlainText();
        EXPECT_TRUE(screen.startsWith(QString::fromStdString((dir / "T.DBF").string()) + "\n"))
            << screen.toStdString();
        for (const std::string& n : names) {
            const std::string shown = (utf8 ? ansiToUtf8(n) : n).substr(0, 8);  // the width
            EXPECT_TRUE(screen.contains("\n" + toQString(shown))) << screen.toStdString();
        }
    }
}

namespace {

// The rows of an export file of `dir` (its header line and the closing line end off).
std::vector<std::string> csvRows(const fs::path& file) {
    std::vector<std::string> rows;
    const std::string text = readFile(file);
    size_t at = text.find("\r\n");  // past the header
    while (at != std::string::npos && at + 2 < text.size()) {
        const size_t end = text.find("\r\n", at + 2);
        rows.push_back(text.substr(at + 2, end - at - 2));
        at = end;
    }
    return rows;
}

// A window with the DBF at `path` open and the TXT, CSV and XML exports checked, run unattended.
void openForExports(frmGrovik& w, const fs::path& path) {
    w.pbFileOpen(Value(path.string()));
    w.oDCCBEXPORTCSV->Checked(true);
    w.oDCCBEXPORTTXT->Checked(true);
    w.oDCCBEXPORTXML->Checked(true);
    w.lDoingCommands = true;
}

}  // namespace

// Number texts of 16 to 20 significant digits keep every stored digit on
// screen and in every export, also through the query engine; only an exponent
// form is written out.  Comparisons still work on the numbers.
TEST(StoredValues, NumberTextsOfManyDigitsKeepEveryDigit) {
    const std::vector<RawField> fields = {{"N20", 'N', 20, 0}, {"F8", 'F', 20, 8}};
    struct Row {
        const char* n20;  // stored
        const char* f8;
        const char* n20Shown;
        const char* f8Shown;
    } rows[] = {
        {"99999999999999999999", "5078427004.57367978", "99999999999999999999",
         "5078427004.57367978"},
        {"12345678901234567", "1.234567890123456e3", "12345678901234567", "1234.56789012"},
        {"-1234567890123456", "-0.12345678901234567", "-1234567890123456", "-0.12345679"},
        {"7", "1.5", "7", "1.50000000"},
    };
    std::vector<RawRecord> records;
    for (const Row& r : rows) records.push_back({false, {padded(r.n20, 20), padded(r.f8, 20)}});
    const fs::path path = tempDir() / "BIG.DBF";
    writeRawDbf(path, 0x03, fields, records);
    frmGrovik w;
    openForExports(w, path);
    const struct {
        const char* select;
        std::vector<int> rows;  // of `rows`, in the order selected
    } selects[] = {
        {"SELECT * FROM BIG", {0, 1, 2, 3}},
        {"SELECT * FROM BIG WHERE N20 > 12345678901234566", {0, 1}},
        {"SELECT * FROM BIG WHERE F8 > 5078427004.5736", {0}},
        {"SELECT * FROM BIG ORDER BY N20", {2, 3, 1, 0}},
    };
    for (const auto& s : selects) {
        SCOPED_TRACE(s.select);
        w.oDCSLESQLSELECT->TextValue(s.select);
        w.pbSqlSelect();
        std::vector<std::string> csv, txt;
        std::string xml;
        int field = 0;
        for (const int i : s.rows) {
            csv.push_back("'" + std::string(rows[i].n20Shown) + "','" + rows[i].f8Shown + "'");
            txt.push_back(padded(rows[i].n20Shown, 20) + "|" + padded(rows[i].f8Shown, 20) + "|");
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "ColNr=\"0001\" FieldNr=\"%04d\">", ++field);
            xml += numbers + std::string(rows[i].n20Shown) + "</N20>";
            std::snprintf(numbers, sizeof numbers, "ColNr=\"0002\" FieldNr=\"%04d\">", ++field);
            xml += numbers + std::string(rows[i].f8Shown) + "</F8>";
        }
        EXPECT_EQ(csvRows(tempDir() / "BIG_BIG.CSV"), csv);
        const std::string txtFile = readFile(tempDir() / "BIG_BIG.TXT");
        std::vector<std::string> txtRows;
        for (size_t at = txtFile.find("|\r\n", txtFile.find("-|\r\n") + 1); at != std::string::npos;
             at = txtFile.find("|\r\n", at + 3)) {
            const size_t start = at + 3;
            const size_t end = txtFile.find("\r\n", start);
            if (end == std::string::npos) break;
            txtRows.push_back(txtFile.substr(start, end - start));
        }
        EXPECT_EQ(txtRows, txt) << txtFile;
        EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), txtFile);
        std::string xmlCells;
        const std::string xmlFile = readFile(tempDir() / "BIG_BIG.XML");
        for (size_t at = xmlFile.find("ColNr="); at != std::string::npos;
             at = xmlFile.find("ColNr=", at + 1))
            xmlCells += xmlFile.substr(at, xmlFile.find("\r\n", at) - at);
        EXPECT_EQ(xmlCells, xml);
    }
}

// The null flags of a Visual FoxPro table make a field NULL whatever its
// bytes hold: an empty cell in the exports, and NULL for the query engine.
TEST(StoredValues, NullFlagsOfAVisualFoxProTableGiveEmptyCellsAndSqlNull) {
    const std::vector<RawField> fields = {{"NI", 'I', 4, 0, 0x02}, {"NB", 'B', 8, 2, 0x02},
                                          {"NY", 'Y', 8, 4, 0x02}, {"NN", 'N', 8, 2, 0x02},
                                          {"NC", 'C', 5, 0, 0x02}, {"ND", 'D', 8, 0, 0x02},
                                          {"NT", 'T', 8, 0, 0x02}, {"_NullFlags", '0', 1, 0, 0x05}};
    const std::vector<std::string> values = {littleEndianBytes(42, 4),
                                             doubleBytes(2.5),
                                             littleEndianBytes(12345, 8),
                                             "   12.50",
                                             "abc  ",
                                             "20240229",
                                             dateTimeBytes(2451545, 0)};
    const std::vector<std::string> shown = {"42",  "2.5",        "1.2345",    "12.50",
                                            "abc", "2024-02-29", "2000-01-01"};
    // per row: its null flags (bit n for field n); the field bytes are the same in every row
    const unsigned flags[] = {0x00, 0x7F, 0x01, 0x40, 0x2A};
    std::vector<RawRecord> records;
    for (const unsigned f : flags) {
        std::vector<std::string> v = values;
        v.push_back(std::string(1, static_cast<char>(f)));
        records.push_back({false, v});
    }
    const fs::path path = tempDir() / "NULLS.DBF";
    writeRawDbf(path, 0x30, fields, records);
    frmGrovik w;
    openForExports(w, path);
    for (const char* select : {"SELECT * FROM NULLS", "SELECT * FROM NULLS WHERE 1 = 1"}) {
        SCOPED_TRACE(select);
        w.oDCSLESQLSELECT->TextValue(select);
        w.pbSqlSelect();
        std::vector<std::string> csv;
        for (const unsigned f : flags) {
            std::string line;
            for (size_t i = 0; i < shown.size(); ++i)
                line += (i ? ",'" : "'") + ((f >> i & 1) ? std::string() : shown[i]) + "'";
            csv.push_back(line);
        }
        EXPECT_EQ(csvRows(tempDir() / "NULLS_NULLS.CSV"), csv);
    }
    // IS NULL finds the rows whose flag is set, and only those
    const char* names[] = {"NI", "NB", "NY", "NN", "NC", "ND", "NT"};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        w.oDCSLESQLSELECT->TextValue(std::string("SELECT COUNT(*) AS N FROM NULLS WHERE ") +
                                     names[i] + " IS NULL");
        w.pbSqlSelect();
        int expected = 0;
        for (const unsigned f : flags) expected += f >> i & 1;
        EXPECT_EQ(csvRows(tempDir() / "NULLS_NULLS.CSV"),
                  std::vector<std::string>{"'" + std::to_string(expected) + "'"});
    }
}

// Currency values are numbers for the query engine, exactly: ORDER BY, MIN,
// MAX and comparisons go by value, and the exports keep the four decimals.
TEST(StoredValues, CurrencySortsAndComparesAsANumber) {
    const int64_t stored[] = {-5000,   -100000, -50000, 100000,
                              1000000, 20000,   1,      INT64_MAX};  // ten-thousandths
    std::vector<RawRecord> records;
    for (const int64_t v : stored)
        records.push_back({false, {littleEndianBytes(static_cast<uint64_t>(v), 8)}});
    const fs::path path = tempDir() / "MONEY.DBF";
    writeRawDbf(path, 0x30, {{"Y", 'Y', 8, 4}}, records);
    frmGrovik w;
    openForExports(w, path);
    const struct {
        const char* select;
        std::vector<std::string> csv;
    } cases[] = {
        {"SELECT Y FROM MONEY",
         {"'-0.5000'", "'-10.0000'", "'-5.0000'", "'10.0000'", "'100.0000'", "'2.0000'", "'0.0001'",
          "'922337203685477.5807'"}},
        {"SELECT Y FROM MONEY ORDER BY Y",
         {"'-10.0000'", "'-5.0000'", "'-0.5000'", "'0.0001'", "'2.0000'", "'10.0000'", "'100.0000'",
          "'922337203685477.5807'"}},
        {"SELECT Y FROM MONEY WHERE Y > 1 AND Y < 1000", {"'10.0000'", "'100.0000'", "'2.0000'"}},
        {"SELECT MIN(Y) AS LO, MAX(Y) AS HI FROM MONEY WHERE Y < 1000", {"'-10','100'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        w.oDCSLESQLSELECT->TextValue(c.select);
        w.pbSqlSelect();
        EXPECT_EQ(csvRows(tempDir() / "MONEY_MONEY.CSV"), c.csv);
    }
}

// A UTF-8 TXT export lays its columns out by characters: an accented text
// that fills its column is neither cut in two nor padded by its extra bytes,
// and a longer one is cut after the column's last character.
TEST(StoredValues, Utf8TxtColumnsAreCutAndPaddedByCharacters) {
    const std::string file = writeDbf(
        tempDir() / "ACC.DBF", {{"NM", 'C', 3, 0}, {"MEMO", 'M', 10, 0}},
        {{Value("\xE9\xE9\xE9"), Value("\xEB\xE9\xEE\xF5\xFC\xEB\xE9\xEE\xF5\xFC\xEB\xE9")},
         {Value("\xE9"), Value("\xE9t\xE9")},
         {Value("ab"), Value("")}});
    ASSERT_FALSE(file.empty());
    frmGrovik w;
    openForExports(w, file);
    w.oDCCBEXPORTUTF8->Checked(true);
    w.oDCSLESQLSELECT->TextValue("SELECT * FROM ACC");
    w.pbSqlSelect();
    const std::string txt = readFile(tempDir() / "ACC_ACC.TXT");
    const std::string rows =
        "\xC3\xA9\xC3\xA9\xC3\xA9|"
        "\xC3\xAB\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\xAB\xC3\xA9\xC3\xAE"
        "\xC3\xB5\xC3\xBC|\r\n"
        "\xC3\xA9  |\xC3\xA9t\xC3\xA9       |\r\n"
        "ab |          |\r\n";
    EXPECT_NE(txt.find("---|----------|\r\n" + rows), std::string::npos) << txt;
    EXPECT_EQ(
        QString::fromUtf8(txt.data(), static_cast<qsizetype>(txt.size())).toUtf8().toStdString(),
        txt)
        << "not valid UTF-8";
    EXPECT_EQ(w.oDCMLETABLEINFO->TextValue(), txt);
    // CSV and XML keep the whole text
    EXPECT_NE(readFile(tempDir() / "ACC_ACC.CSV")
                  .find(ansiToUtf8("\xEB\xE9\xEE\xF5\xFC\xEB\xE9\xEE\xF5\xFC\xEB\xE9")),
              std::string::npos);
}

// A Visual FoxPro varchar shorter than its field ends at the length its last
// byte holds; a memo pointer past the end of the memo file gives an empty value
// and a warning, never a silent success.
TEST(StoredValues, VarcharLengthsAndMemoPointersPastTheEnd) {
    const fs::path path = tempDir() / "VFP.DBF";
    std::vector<uint32_t> blocks;
    writeRawFpt(tempDir() / "VFP.FPT", {"fine"}, blocks);
    const std::vector<RawField> fields = {
        {"V", 'V', 10, 0}, {"M", 'M', 4, 0}, {"G", 'G', 4, 0}, {"_NullFlags", '0', 1, 0, 0x05}};
    const std::string fine = littleEndianBytes(blocks[0], 4), past = littleEndianBytes(99, 4),
                      none = littleEndianBytes(0, 4);
    writeRawDbf(path, 0x30, fields,
                {{false, {"abc" + std::string(6, '\0') + "\x03", fine, fine, "\x01"}},
                 {false, {"abcdefghij", past, past, std::string(1, '\0')}},
                 {false, {std::string(10, '\0'), none, none, "\x01"}}});
    frmGrovik w;
    openForExports(w, path);
    for (const char* select : {"SELECT * FROM VFP", "SELECT * FROM VFP WHERE 1 = 1"}) {
        SCOPED_TRACE(select);
        test::ui().clear();
        test::ui().answerBox(IDOK);
        w.oDCSLESQLSELECT->TextValue(select);
        w.pbSqlSelect();
        EXPECT_EQ(
            csvRows(tempDir() / "VFP_VFP.CSV"),
            (std::vector<std::string>{"'abc','fine','fine'", "'abcdefghij','',''", "'','',''"}));
        const auto boxes = test::ui().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Problem to read values");
        for (const char* field : {"M", "G"})
            EXPECT_NE(boxes[0].text.find("Record 2: VFP.DBF, field " + std::string(field) +
                                         ": Memo file"),
                      std::string::npos)
                << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("memo block 99 lies past the end of the file"),
                  std::string::npos)
            << boxes[0].text;
        EXPECT_TRUE(w.hadFailure());
    }
}

namespace {

// The CSV rows of the run of `select` in `w` over the table `name` of `dir`.
std::vector<std::string> csvOf(frmGrovik& w, const fs::path& dir, const std::string& name,
                               const std::string& select) {
    w.oDCSLESQLSELECT->TextValue(select);
    w.pbSqlSelect();
    return csvRows(dir / (name + "_" + name + ".CSV"));
}

// Every row line of a TXT export is as wide as its dashes line: no cell is wider than its column.
void expectCellsWithinColumns(const std::string& txt) {
    const size_t dashes = txt.find("-|\r\n");
    ASSERT_NE(dashes, std::string::npos) << txt;
    const size_t start = txt.rfind("\r\n", dashes) + 2;
    const size_t width = dashes + 2 - start;
    for (size_t at = dashes + 4; at < txt.size();) {
        const size_t end = txt.find("\r\n", at);
        EXPECT_EQ(end - at, width) << txt.substr(at, end - at);
        at = end + 2;
    }
}

}  // namespace

// Through the query engine a number shows its stored digits only where it is
// that field's value in that row, whatever the order or filter; a literal, an
// expression and a value DISTINCT chose show the engine's number, never wider
// than their column.
TEST(StoredValues, StatementsShowEachRowsOwnDigits) {
    const std::vector<RawField> fields = {{"ID", 'N', 3, 0},
                                          {"N20", 'N', 20, 0},
                                          {"F8", 'F', 20, 8},
                                          {"B", 'B', 8, 2},
                                          {"N2", 'N', 20, 2}};
    // 1e20 and 1e19 as doubles, the F values one double
    const char* const n20[] = {"99999999999999999999", "99999999999999999998",
                               "10000000000000000001", "10000000000000000000"};
    const char* const f8[] = {"5078427004.57367978", "5078427004.57367979", "5078427004.57368000",
                              "1.50000000"};
    std::vector<RawRecord> records;
    for (int i = 0; i < 4; ++i)
        records.push_back({false,
                           {padded(std::to_string(i + 1), 3), padded(n20[i], 20), padded(f8[i], 20),
                            doubleBytes(1234567890123456.75),  // the double of N2's digits
                            padded("1234567890123456.78", 20)}});
    const fs::path path = tempDir() / "BIG.DBF";
    writeRawDbf(path, 0x30, fields, records);
    frmGrovik w;
    openForExports(w, path);
    auto row = [&](int id) {
        return "'" + std::to_string(id) + "','" + n20[id - 1] + "','" + f8[id - 1] + "'";
    };
    const struct {
        std::string select;
        std::vector<std::string> csv;
    } cases[] = {
        {"SELECT ID, N20, F8 FROM BIG ORDER BY ID DESC", {row(4), row(3), row(2), row(1)}},
        {"SELECT ID, N20, F8 FROM BIG WHERE N20 > 10000000000000000000", {row(1), row(2)}},
        {"select id, n20 as k, f8 from big b where f8 > 5 /* from here */ order by -id",
         {row(3), row(2), row(1)}},
        {"SELECT ID, F8, 5078427004.57368 AS K FROM BIG WHERE ID = 1",
         {"'1','5078427004.57367978','5078427004.57368'"}},
        {"SELECT B, N2, B + 0.01 AS C FROM BIG WHERE ID = 2",
         {"'1234567890123456.8','1234567890123456.78','1234567890123456.8'"}},
        {"SELECT N20 + 0 AS S, N20 FROM BIG WHERE ID = 1", {"'1e+20','99999999999999999999'"}},
        {"SELECT DISTINCT N20 FROM BIG ORDER BY N20", {"'10000000000000000000'", "'1e+20'"}},
        {"SELECT N20 FROM BIG WHERE ID = 1 UNION SELECT N20 FROM BIG WHERE ID = 3",
         {"'10000000000000000000'", "'1e+20'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        EXPECT_EQ(csvOf(w, tempDir(), "BIG", c.select), c.csv);
        expectCellsWithinColumns(readFile(tempDir() / "BIG_BIG.TXT"));
    }
    // A group shows the digits of one of its rows.
    const std::vector<std::string> groups =
        csvOf(w, tempDir(), "BIG", "SELECT N20, COUNT(*) AS C FROM BIG GROUP BY N20 ORDER BY N20");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_THAT(groups[0], testing::AnyOf("'" + std::string(n20[2]) + "','2'",
                                          "'" + std::string(n20[3]) + "','2'"));
    EXPECT_THAT(groups[1], testing::AnyOf("'" + std::string(n20[0]) + "','2'",
                                          "'" + std::string(n20[1]) + "','2'"));
}

// Whole numbers that fit 64 bits are integers for the query engine: filters,
// groups, DISTINCT, MIN and MAX keep neighbours of 17 digits apart.
TEST(StoredValues, WholeNumbersOf64BitsStayApartInStatements) {
    const char* const stored[] = {"12345678901234567", "12345678901234568", "12345678901234567"};
    std::vector<RawRecord> records;
    for (const char* s : stored) records.push_back({false, {padded(s, 20)}});
    const fs::path path = tempDir() / "WIDE.DBF";
    writeRawDbf(path, 0x03, {{"N", 'N', 20, 0}}, records);
    frmGrovik w;
    openForExports(w, path);
    const struct {
        const char* select;
        std::vector<std::string> csv;
    } cases[] = {
        {"SELECT N FROM WIDE WHERE N = 12345678901234568", {"'12345678901234568'"}},
        {"SELECT N, COUNT(*) AS C FROM WIDE GROUP BY N ORDER BY N",
         {"'12345678901234567','2'", "'12345678901234568','1'"}},
        {"SELECT DISTINCT N FROM WIDE ORDER BY N DESC",
         {"'12345678901234568'", "'12345678901234567'"}},
        {"SELECT MIN(N) AS LO, MAX(N) AS HI FROM WIDE",
         {"'12345678901234567','12345678901234568'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        EXPECT_EQ(csvOf(w, tempDir(), "WIDE", c.select), c.csv);
    }
}

// A currency value shows its four stored decimals through ORDER BY and WHERE,
// also at both ends of its range where doubles no longer tell neighbours
// apart; values a ten-thousandth apart below 100,000,000,000 order and
// compare exactly.
TEST(StoredValues, CurrencyKeepsItsFourDecimalsInStatements) {
    const struct {
        int64_t stored;  // ten-thousandths
        const char* text;
    } values[] = {
        {INT64_MIN, "-922337203685477.5808"},    {INT64_MIN + 1, "-922337203685477.5807"},
        {INT64_MAX - 1, "922337203685477.5806"}, {INT64_MAX, "922337203685477.5807"},
        {9007199254740993, "900719925474.0993"}, {9007199254740992, "900719925474.0992"},
        {999999999999999, "99999999999.9999"},   {999999999999998, "99999999999.9998"},
    };
    std::vector<RawRecord> records;
    for (size_t i = 0; i < std::size(values); ++i)
        records.push_back({false,
                           {padded(std::to_string(i + 1), 2),
                            littleEndianBytes(static_cast<uint64_t>(values[i].stored), 8)}});
    const fs::path path = tempDir() / "CASH.DBF";
    writeRawDbf(path, 0x30, {{"ID", 'N', 2, 0}, {"Y", 'Y', 8, 4}}, records);
    frmGrovik w;
    openForExports(w, path);
    auto rows = [&](std::initializer_list<int> ids) {
        std::vector<std::string> out;
        for (const int id : ids)
            out.push_back("'" + std::to_string(id) + "','" + values[id - 1].text + "'");
        return out;
    };
    const struct {
        const char* select;
        std::vector<std::string> csv;
    } cases[] = {
        // equal doubles keep the order of their IDs
        {"SELECT ID, Y FROM CASH ORDER BY Y, ID", rows({1, 2, 8, 7, 5, 6, 3, 4})},
        {"SELECT ID, Y FROM CASH ORDER BY Y DESC, ID", rows({3, 4, 5, 6, 7, 8, 1, 2})},
        {"SELECT ID, Y FROM CASH WHERE Y < 0 OR Y > 922337203685477", rows({1, 2, 3, 4})},
        {"SELECT ID, Y FROM CASH WHERE Y = 99999999999.9998", rows({8})},
        {"SELECT ID, Y FROM CASH WHERE Y > 99999999999.9998 AND Y < 100000000000", rows({7})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        EXPECT_EQ(csvOf(w, tempDir(), "CASH", c.select), c.csv);
    }
}
