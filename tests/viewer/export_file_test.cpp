// Export file names and the escaping of values and names.

#include "lib/viewer/export_file.h"

#include "support/zorv_test.h"

using namespace zorv;

namespace {

TEST(ExportFile, NamesReplaceOnlyTheTrailingExtension) {
    struct Case {
        const char* data;
        const char* table;
        const char* expected;
    };
    for (const Case& c :
         std::vector<Case>{{"/Data/Sales.mdb", "Orders", "/Data/Sales_Orders.TXT"},
                           {"/a.DBF/b.DBF/PEOPLE.DBF", "PEOPLE", "/a.DBF/b.DBF/PEOPLE_PEOPLE.TXT"},
                           {"/d/x.DBF", "*", "/d/x__.TXT"},
                           {"/d/x.DBF", "../up", "/d/x_.._up.TXT"},
                           {"/d/x.DBF", "a\\b:c\"d<e>f|g?h\ti", "/d/x_a_b_c_d_e_f_g_h_i.TXT"},
                           {"/d/x.XLS", "Sheet-Budget", "/d/x_Sheet-Budget.TXT"}}) {
        EXPECT_EQ(exportFileName(c.data, c.table, ".TXT"), c.expected) << c.data << " " << c.table;
    }
}

TEST(ExportFile, EscapingLeavesPlainTextAlone) {
    EXPECT_EQ(xmlEscaped("plain text 1.5"), "plain text 1.5");
    EXPECT_EQ(xmlEscaped("a&b<c>d"), "a&amp;b&lt;c&gt;d");
    EXPECT_EQ(cdataSafe("a]]b"), "a]]b");
    EXPECT_EQ(cdataSafe("]]>x]]>"), "]]]]><![CDATA[>x]]]]><![CDATA[>");
    EXPECT_EQ(csvCell("Smith"), "'Smith'");
    EXPECT_EQ(csvCell("O'Brien''"), "'O''Brien'''''");
    EXPECT_EQ(xmlElementName("NAME"), "NAME");
    EXPECT_EQ(xmlElementName("Sheet-Budget_x.1"), "Sheet-Budget_x.1");
    EXPECT_EQ(xmlElementName("my col/x"), "my_col_x");
    EXPECT_EQ(xmlElementName("1st"), "_1st");
    EXPECT_EQ(xmlElementName("Caf\xE9"), "Caf\xE9");
    EXPECT_EQ(xmlElementName(""), "_");
}

TEST(ExportFile, CreateRefusesAnExistingNameAndCloseReportsSuccess) {
    const std::string name = (test::tempDir() / "x.TXT").string();
    ExportFile f;
    ASSERT_TRUE(f.create(name));
    f.writeLine("a");
    EXPECT_TRUE(f.close());
    EXPECT_EQ(test::readFile(name), "a\r\n");
    ExportFile g;
    EXPECT_FALSE(g.create(name));  // the caller deletes the old one first
    EXPECT_EQ(test::readFile(name), "a\r\n");
}

}  // namespace

// What XML 1.0 refuses never reaches a file: control characters (TAB, LF and
// CR stay), NUL bytes, and in a Windows-1252 file the five undefined bytes,
// which go as character references.  CSV loses only NUL bytes.
TEST(ExportFile, ValuesAreWrittenSoThatStrictReadersAcceptThem) {
    struct Case {
        std::string text;
        bool ansi;
        const char* plain;
        const char* cdata;
    } cases[] = {
        {std::string("a\0b", 3), true, "ab", "ab"},
        {"a\x01"
         "b\x1F"
         "c\x0B"
         "d\x0C",
         true, "abcd", "abcd"},
        {"t\tl\nc\r", true, "t\tl\nc\r", "t\tl\nc\r"},
        {"x\x81y\x9D", true, "x&#x81;y&#x9D;", "x]]>&#x81;<![CDATA[y]]>&#x9D;<![CDATA["},
        {"x\xC2\x81y", false, "x\xC2\x81y", "x\xC2\x81y"},  // UTF-8: a character like any other
        {"\x80 \xE9", true, "\x80 \xE9", "\x80 \xE9"},
        {"<\x02&]]>", true, "&lt;&amp;]]&gt;", "<&]]]]><![CDATA[>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xmlEscaped(c.text, c.ansi), c.plain) << c.text;
        EXPECT_EQ(cdataSafe(c.text, c.ansi), c.cdata) << c.text;
    }
    EXPECT_EQ(csvCell(std::string("a\0'b\0", 5)), "'a''b'");
    EXPECT_EQ(csvCell(std::string("\0\0", 2)), "''");
}
