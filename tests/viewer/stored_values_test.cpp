// Values of a DBF table on screen and in the exports as the file stores them:
// binary numbers exact, number texts from their shortest digits, texts byte
// by byte.

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/cp1252.h"
#include "support/zorv_test.h"
#include "tests/platform/sql/raw_dbf.h"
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
