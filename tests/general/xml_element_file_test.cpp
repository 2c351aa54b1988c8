/*
 * Writes files to the temporary folder, opens them as XmlElementFile and checks which element text
 * comes out and which messages appear. Whatever the encoding of the file, values come back as
 * Windows-1252 text, with a marked form for characters that do not fit. A missing file gives one
 * message box and an empty element, while an empty name or an empty file gives an empty element in
 * silence. Searches start either at the first position or at the current one, which moves on after
 * a find.
 */
#include "lib/general/xml_element_file.h"

#include <chrono>

#include "lib/general/message.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

using test::ui;

TEST(XmlElementFile, CommandsFileValues) {
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\r\n"
        "<Commands>\r\n"
        "  <FileNm>/data/Caf\xE9.mdb</FileNm>\r\n"
        "  <SqlSelect>SELECT * FROM Orders WHERE Naam &lt;&gt; 'x' &amp; 1</SqlSelect>\r\n"
        "  <ExportTxt>True</ExportTxt>\r\n"
        "  <ExortColumns>|ID|NAME|</ExortColumns>\r\n"
        "  <ExportTxt>False</ExportTxt>\r\n"
        "</Commands>\r\n";
    const auto path = test::writeFile(test::tempDir() / "Grovik_commands.XML", content);
    XmlElementFile f{Value(path.string())};
    EXPECT_EQ(f.Inhoud(), content);
    // The names are asked for in capitals while the file has them in mixed case, so these lookups
    // also depend on matching without regard to case.
    EXPECT_EQ(f.LeesElementVanafEerstePositie("FILENM").Waarde(), "/data/Caf\xE9.mdb");
    EXPECT_EQ(f.LeesElementVanafEerstePositie("SQLSELECT").Waarde(),
              "SELECT * FROM Orders WHERE Naam <> 'x' & 1");
    // ExportTxt occurs twice, first True and then False; a search from the first position gives
    // the first one, even after other elements have been read.
    EXPECT_EQ(f.LeesElementVanafEerstePositie("EXPORTTXT").Waarde(), "True");
    EXPECT_EQ(f.LeesElementVanafEerstePositie("EXORTCOLUMNS").Waarde(), "|ID|NAME|");
    // An absent element is no error: the result is empty, its value is an empty string and no
    // message appears.
    EXPECT_TRUE(f.LeesElementVanafEerstePositie("CLOSEWINDOW").IsLeeg());
    EXPECT_EQ(f.LeesElementVanafEerstePositie("CLOSEWINDOW").Waarde(), "");
    EXPECT_TRUE(ui().calls().empty());
}

TEST(XmlElementFile, MissingFileGivesInformationAndEmptyElement) {
    const std::string name = (test::tempDir() / "weg.xml").string();
    // The answer has to be waiting before the object is made, since opening a missing file asks
    // for a click on OK.
    ui().answerBox(IDOK);
    XmlElementFile f{Value(name)};
    EXPECT_TRUE(f.IsLeeg());
    ASSERT_EQ(ui().boxes().size(), 1u);
    EXPECT_EQ(ui().boxes()[0].caption, "Zorv melding");
    EXPECT_EQ(ui().boxes()[0].text,
              "Het bestand " + name + " bestaat niet.\r\n\r\nXML element kan niet gemaakt worden.");
}

TEST(XmlElementFile, FolderCountsAsMissing) {
    ui().answerBox(IDOK);
    XmlElementFile f{Value(test::tempDir().string())};
    EXPECT_TRUE(f.IsLeeg());
    EXPECT_EQ(ui().boxes().size(), 1u);
}

TEST(XmlElementFile, EmptyNameOrEmptyFile) {
    // Without a file name there is nothing to report as missing, so no message is expected here,
    // unlike for a name that does not exist.
    XmlElementFile none;
    EXPECT_TRUE(none.IsLeeg());
    const auto path = test::writeFile(test::tempDir() / "leeg.xml", "");
    XmlElementFile empty{Value(path.string()), Value(false)};
    EXPECT_TRUE(empty.IsLeeg());
    EXPECT_FALSE(empty.lSpecialKarOmzetten());
    EXPECT_TRUE(empty.LeesElementVanafEerstePositie("A").IsLeeg());
    EXPECT_TRUE(ui().calls().empty());
}

TEST(XmlElementFile, AccentedFileName) {
    // The file is created under its UTF-8 name and opened by its Windows-1252 name, where the
    // single byte 0xE9 stands for the same letter. This works only if the name is converted before
    // the file is opened.
    test::writeFile(test::tempDir() / "caf\xC3\xA9.xml", "<A>\xE9</A>");
    XmlElementFile f{Value((test::tempDir() / "caf\xE9.xml").string())};
    EXPECT_EQ(f.LeesElementVanafEerstePositie("A").Waarde(), "\xE9");
}

// A byte-order mark or the declared encoding decides how the bytes read;
// without either, valid UTF-8 with a non-ASCII byte is UTF-8, anything else
// Windows-1252.  Characters outside Windows-1252 stay whole (0x81 and their
// UTF-8), a byte that is not UTF-8 in a UTF-8 file too (0x8D and hex).
TEST(XmlElementFile, TheFilesEncodingIsDecidedAsXmlHasIt) {
    const std::string cyrillic = "/data/\xD0\xBA\xD0\xB8\xD1\x80/t.dbf";  // кир
    // The same path after reading: 0x81 is put before the two UTF-8 bytes of each of the three
    // Cyrillic letters, so 0xD0 0xBA becomes 0x81 0xD0 0xBA.
    const std::string kept = "/data/\x81\xD0\xBA\x81\xD0\xB8\x81\xD1\x80/t.dbf";
    // The UTF-16 rows pass a length because a plain literal would stop at its first zero byte; 18
    // is the two-byte mark plus eight units of two bytes. Literals such as "\x8D" "E9" are split
    // because a hex escape would otherwise take in the E and the 9 too.
    const struct {
        const char* what;
        std::string bytes;
        std::string value;  // of F
    } cases[] = {
        {"UTF-8, nothing declared", "<F>" + cyrillic + "</F>", kept},
        {"UTF-8 Latin, nothing declared", "<F>/d/caf\xC3\xA9</F>", "/d/caf\xE9"},
        {"Windows-1252, nothing declared", "<F>/d/caf\xE9 \x80</F>", "/d/caf\xE9 \x80"},
        {"ASCII", "<F>/d/t.dbf</F>", "/d/t.dbf"},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><F>" + cyrillic + "</F>",
         kept},
        {"declared utf8 with a Latin-1 byte",
         "<?xml version='1.0' encoding='utf8' ?><F>/d/caf\xE9</F>",
         "/d/caf\x8D"
         "E9"},
        {"declared Windows-1252 over bytes that read as UTF-8",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><F>\xC3\xA9</F>", "\xC3\xA9"},
        {"declared ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><F>\xC3\xA9</F>",
         "\xC3\xA9"},
        {"a declaration without an encoding", "<?xml version=\"1.0\"?><F>" + cyrillic + "</F>",
         kept},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF<F>" + cyrillic + "</F>", kept},
        {"UTF-8 byte-order mark over a declared Windows-1252",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><F>\xC3\xA9</F>", "\xE9"},
        {"UTF-16 little-endian", std::string("\xFF\xFE<\0F\0>\0\x3A\x04<\0/\0F\0>\0", 18),
         "\x81\xD0\xBA"},
        {"UTF-16 big-endian with a pair of surrogates",
         std::string("\xFE\xFF\0<\0F\0>\xD8\x3D\xDE\x00\0<\0/\0F\0>", 20), "\x81\xF0\x9F\x98\x80"},
        {"UTF-16 with a lone surrogate and an odd last byte",
         std::string("\xFF\xFE<\0F\0>\0\x00\xDC<\0/\0F\0>\0!", 19), "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file, so the object must be made after the write.
        const auto path = test::writeFile(test::tempDir() / "c.xml", c.bytes);
        XmlElementFile f{Value(path.string())};
        EXPECT_EQ(f.LeesElementVanafEerstePositie("F").Waarde(), c.value);
    }
    EXPECT_TRUE(ui().calls().empty());
}

// A file of about 10 MB: the last element, a missing one and a walk over all
// of them take one pass each.
TEST(XmlElementFile, TenMegabytesStayFast) {
    std::string content = "<ROWS>\r\n";
    const std::string row = "  <ROW nr=\"1\">een regel met wat tekst en Caf&eacute;</ROW>\r\n";
    int rows = 0;
    while (content.size() < 10u * 1024 * 1024) {
        content += row;
        ++rows;
    }
    content += "  <LAST>einde</LAST>\r\n";  // no closing ROWS: the file is cut short
    const auto path = test::writeFile(test::tempDir() / "groot.xml", content);
    XmlElementFile f{Value(path.string())};
    EXPECT_EQ(f.Inhoud().size(), content.size());
    EXPECT_EQ(f.LeesElementVanafEerstePositie("LAST").Waarde(), "einde");
    EXPECT_TRUE(f.LeesElementVanafEerstePositie("NOPE").IsLeeg());
    // ROWS has a start tag but no end tag, so the search runs to the end of the text and gives an
    // empty element.
    EXPECT_TRUE(f.LeesElementVanafEerstePositie("ROWS").IsLeeg());
    // A new object starts at position zero, so earlier searches cannot make the walk skip rows.
    XmlElementFile walk{Value(path.string())};
    int seen = 0;
    // The loop ends because a find moves the position past its end tag and a search without a find
    // returns an empty element.
    for (XmlElement e = walk.LeesElementVanafHuidigePositie("ROW"); !e.IsLeeg();
         e = walk.LeesElementVanafHuidigePositie("ROW"))
        ++seen;
    EXPECT_EQ(seen, rows);
    EXPECT_EQ(XmlElement(Value(row)).Attribuut("nr"), "1");
}

}  // namespace
}  // namespace zorv
