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
    for (const Case& c : std::vector<Case>{
             {"/Data/Sales.mdb", "Orders", "/Data/Sales_Orders.TXT"},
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
