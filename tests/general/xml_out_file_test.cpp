/*
 * Drives XmlOutFile from FileInit through its write calls to FileClose and then inspects the file
 * byte by byte, with an independent parser and with XmlElementFile. With automatic indenting, an
 * element written without content goes on a stack of open names and raises the indent level; the
 * matching end tag takes it off again. An element with content is closed at once and leaves both
 * alone. Files are read only after FileClose, and the symbol mode must be set before the text it
 * should convert is built.
 */
#include "lib/general/xml_out_file.h"

#include "lib/general/message.h"
#include "lib/general/xml_element_file.h"
#include "tests/general/write_failure.h"
#include "tests/general/xml_check.h"

namespace zorv {
namespace {

using test::ui;

bool traced(const std::string& part) {
    for (const UiCall& c : ui().traces())
        if (c.text.find(part) != std::string::npos) return true;
    return false;
}

std::string path(const char* name) {
    return (test::tempDir() / name).string();
}

TEST(XmlOutFile, SmallDocumentWithDefaults) {
    const std::string name = path("klein.xml");
    XmlOutFile x;
    ASSERT_TRUE(x.FileInit(name));
    x.SchrijfIndentElement("Data");
    // With content given, the start tag, text and end tag are written together, so the single end
    // tag call below closes Data and not Naam.
    x.SchrijfIndentElement("Naam", "Jan");
    x.SchrijfIndentElementEindTag();
    x.FileClose();
    const std::string written = test::readFile(name);
    EXPECT_EQ(written, test::expectedFile("small.xml"));
    const auto parsed = test::parseXml(written);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.values.at("NAAM"), "Jan");
    XmlElementFile back{Value(name)};
    EXPECT_EQ(back.LeesElementVanafEerstePositie("Naam").Waarde(), "Jan");
    // After the last end tag no name is left open and the level is back at zero.
    EXPECT_TRUE(x.aElementAktueelOpen().empty());
    EXPECT_EQ(x.dwAantalIndentAktueel(), 0u);
}

// Mixed-case names, attributes with "&", accented text and the euro sign, in mode "E".
TEST(XmlOutFile, DocumentWithAttributesAndAccentsIsWellFormedAndReadsBack) {
    const std::string name = path("document.xml");
    XmlOutFile x;
    // Mode "E" turns markup characters in contents and attribute values into entities; in the
    // default mode the ampersands and brackets below would be written as they are and the parser
    // would reject the file.
    x.cXmlSymbolMode("E");
    ASSERT_TRUE(x.FileInit(name));
    // Each attribute text begins with a space, so the results can be joined and put straight after
    // the element name.
    x.SchrijfIndentElementAttribuut(
        "Klant", x.LeesInhoudAttribuut("Nr", "7") + x.LeesInhoudAttribuut("Soort", "a&b"));
    x.SchrijfIndentElementAttribuut("Naam", x.LeesInhoudAttribuut("Soort", "x&y"),
                                    "Jos\xE9 & Zo\xEB <b>");
    // An element with only attributes opens no level: the one end tag call below belongs to Klant.
    x.SchrijfIndentElementAlleenAttribuut("Rij", x.LeesInhoudAttribuut("Nr", "7"));
    x.SchrijfIndentElement("Opmerking", "Caf\xE9 \x80 5");
    x.SchrijfIndentElementEindTag();
    x.FileClose();
    const std::string written = test::readFile(name);
    EXPECT_EQ(written, test::expectedFile("document.xml"));

    const auto parsed = test::parseXml(written);
    // Stops the test on a parse error, because the at() calls below throw when a name was never
    // collected.
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.values.at("NAAM"), "Jos\xE9 & Zo\xEB <b>");
    EXPECT_EQ(parsed.values.at("NAAM@Soort"), "x&y");
    EXPECT_EQ(parsed.values.at("KLANT@Soort"), "a&b");
    EXPECT_EQ(parsed.values.at("RIJ@Nr"), "7");
    EXPECT_EQ(parsed.values.at("OPMERKING"), "Caf\xE9 \x80 5");

    XmlElementFile back{Value(name)};
    XmlElement klant = back.LeesElementVanafEerstePositie("Klant");
    EXPECT_EQ(klant.Attribuut("Soort"), "a&b");
    EXPECT_EQ(klant.Attribuut("Nr"), "7");
    // This search runs inside the text of klant, so it also shows that the found element still
    // contains its children.
    const XmlElement naam = klant.LeesElementVanafEerstePositie("Naam");
    EXPECT_EQ(naam.Waarde(), "Jos\xE9 & Zo\xEB <b>");
    EXPECT_EQ(naam.Attribuut("Soort"), "x&y");
    EXPECT_EQ(back.LeesElementVanafEerstePositie("Rij").Attribuut("Nr"), "7");
    EXPECT_EQ(back.LeesElementVanafEerstePositie("Opmerking").Waarde(), "Caf\xE9 \x80 5");
}

TEST(XmlOutFile, EndTagsAreWrittenInCapitalsLikeStartTags) {
    const std::string name = path("gemengd.xml");
    XmlOutFile x;
    ASSERT_TRUE(x.FileInit(name));
    x.SchrijfIndentElement("KlantData");
    // The last argument is the number of indent levels; one level is three spaces, as the expected
    // text shows.
    x.SchrijfElement("PostCode", "1234 AB", 1);
    x.SchrijfIndentElementEindTag();
    x.FileClose();
    const std::string written = test::readFile(name);
    EXPECT_EQ(written, "\r\n<KLANTDATA>\r\n   <POSTCODE>1234 AB</POSTCODE>\r\n</KLANTDATA>");
    EXPECT_EQ(test::parseXml(written).error, "");
    // End tags kept as the caller wrote them would not match their start tags.
    EXPECT_NE(test::parseXml("<POSTCODE>1234 AB</PostCode>").error, "");
    XmlElementFile back{Value(name)};
    EXPECT_EQ(back.LeesElementVanafEerstePositie("postcode").Waarde(), "1234 AB");
}

TEST(XmlOutFile, CdataSectionsParse) {
    const std::string name = path("cdata.xml");
    XmlOutFile x;
    ASSERT_TRUE(x.FileInit(name));
    x.SchrijfIndentElement("Rij");
    x.SchrijfIndentElement("Veld", x.LeesCdata("a < b & c"));
    // The text contains the terminator of a CDATA section, so LeesCdata ends the section after x]]
    // and opens another one that starts with the bracket. The parser joins both to x]]>y again.
    x.SchrijfIndentElement("Raar", x.LeesCdata("x]]>y"));
    x.SchrijfIndentElementEindTag();
    x.FileClose();
    const std::string written = test::readFile(name);
    EXPECT_EQ(written,
              "\r\n<RIJ>\r\n   <VELD><![CDATA[a < b & c]]></VELD>\r\n   "
              "<RAAR><![CDATA[x]]]]><![CDATA[>y]]></RAAR>\r\n</RIJ>");
    const auto parsed = test::parseXml(written);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.values.at("VELD"), "a < b & c");
    EXPECT_EQ(parsed.values.at("RAAR"), "x]]>y");
    // XmlElement does not know CDATA: it hands back the section as written.
    XmlElementFile back{Value(name)};
    EXPECT_EQ(back.LeesElementVanafEerstePositie("Veld").Waarde(), "<![CDATA[a < b & c]]>");
}

TEST(XmlOutFile, TextBuilders) {
    XmlOutFile x;
    EXPECT_EQ(x.LeesIndent(2), "      ");
    EXPECT_EQ(x.LeesCdata("t"), "<![CDATA[t]]>");
    // No element is open yet, so the current name is empty.
    EXPECT_EQ(x.LeesInhoudElementNaamAktueel(), "");
    // Double quotes inside a value become single quotes, also in the default mode, because the
    // value itself is enclosed in double quotes.
    EXPECT_EQ(x.LeesInhoudAttribuut("Nr", "say \"hi\""), " Nr=\"say 'hi'\"");
    // The default empty mode writes contents unconverted.
    EXPECT_EQ(x.LeesInhoudElement("a", "<&"), "<A><&</A>");
    EXPECT_EQ(x.LeesInhoudElement("Naam"), "<NAAM>");
    x.cXmlSymbolMode("E");
    EXPECT_EQ(x.LeesInhoudElement("a", "<&"), "<A>&lt;&amp;</A>");
    EXPECT_EQ(x.LeesInhoudAttribuut("v", "\"&\""), " v=\"'&amp;'\"");
    // An attribute value is converted once, also inside an element with content.
    EXPECT_EQ(x.LeesInhoudElementAttribuut("Naam", x.LeesInhoudAttribuut("s", "a&b"), "c"),
              "<NAAM s=\"a&amp;b\">c</NAAM>");
}

TEST(XmlOutFile, WritersPutEveryItemOnANewLine) {
    const std::string name = path("regels.xml");
    XmlOutFile x;
    ASSERT_TRUE(x.FileInit(name));
    x.SchrijfIndentElement("Lijst");
    x.SchrijfIndentAttribuut("Soort", "b");
    // SchrijfIndentAttribuut starts a new indented line and SchrijfAttribuut continues on it. As
    // the start tag is already closed, both end up as text inside LIJST, which is still
    // well-formed.
    x.SchrijfAttribuut("Nr", "1");
    // With an argument this sets the pending text. SchrijfIndentTekstAktueel writes it and leaves
    // it empty, as the last check of the test shows.
    x.cTekstAktueel("vrije tekst");
    x.SchrijfIndentTekstAktueel();
    x.SchrijfElement("Los", "x", 0);
    x.SchrijfIndentElementEindTag();
    x.FileClose();
    EXPECT_EQ(
        test::readFile(name),
        "\r\n<LIJST>\r\n   Soort=\"b\" Nr=\"1\"\r\n   vrije tekst\r\n<LOS>x</LOS>\r\n</LIJST>");
    EXPECT_EQ(test::parseXml(test::readFile(name)).error, "");
    EXPECT_EQ(x.cTekstAktueel(), "");
}

TEST(XmlOutFile, MissingCountGivesTraceAndNoIndent) {
    TestVersie(true);
    const std::string name = path("zonder.xml");
    XmlOutFile x;
    ASSERT_TRUE(x.FileInit(name));
    x.SchrijfIndentElement("Top");
    // A missing count does not stop the write: the element follows on a new line without indent
    // and the problem is only traced.
    x.SchrijfElement("Naam", "Jan", std::nullopt);
    x.SchrijfIndentElementEindTag();
    x.FileClose();
    EXPECT_TRUE(traced("Aantal tbv indent moet numeric zijn."));
    EXPECT_EQ(test::readFile(name), "\r\n<TOP>\r\n<NAAM>Jan</NAAM>\r\n</TOP>");
    EXPECT_EQ(test::parseXml(test::readFile(name)).error, "");
}

TEST(XmlOutFile, EndTagWithoutOpenElementOnlyTraces) {
    TestVersie(true);
    const std::string name = path("leeg.xml");
    XmlOutFile x;
    // Without automatic indenting a start tag is not put on the stack, so the later end tag call
    // finds no name, writes nothing to the file and leaves a trace.
    x.lAutoIndent(false);
    ASSERT_TRUE(x.FileInit(name));
    x.SchrijfIndentElement("Data");
    EXPECT_TRUE(x.aElementAktueelOpen().empty());
    x.SchrijfIndentElementEindTag();
    x.FileClose();
    EXPECT_TRUE(traced("Er is geen EindTag meer om te schrijven."));
    EXPECT_EQ(test::readFile(name), "\r\n<DATA>");
    EXPECT_NE(test::parseXml(test::readFile(name)).error, "");  // left open by the caller
}

TEST(XmlOutFile, ElementWithContentLeavesStackAndLevel) {
    XmlOutFile x;
    // No file has been opened here: the stack and the level are kept up independently of the
    // output.
    x.SchrijfIndentElement("Naam", "Jan");
    EXPECT_TRUE(x.aElementAktueelOpen().empty());
    EXPECT_EQ(x.dwAantalIndentAktueel(), 0u);
    x.SchrijfIndentElement("Groep");
    // The stack holds the name as the caller wrote it; capitals are applied when the tag is
    // written.
    EXPECT_EQ(x.LeesInhoudElementNaamAktueel(), "Groep");
    EXPECT_EQ(x.dwAantalIndentAktueel(), 1u);
}

TEST(XmlOutFile, EndTagAtLevelZeroEmptiesTheStack) {
    const std::string name = path("nul.xml");
    XmlOutFile x;
    ASSERT_TRUE(x.FileInit(name));
    // Filling the stack directly does not raise the level, so the end tag is written while the
    // level is zero: the name is still removed and the tag gets no indent.
    x.aElementAktueelOpen({"Wortel"});
    x.SchrijfIndentElementEindTag();
    x.FileClose();
    EXPECT_TRUE(x.aElementAktueelOpen().empty());
    EXPECT_EQ(test::readFile(name), "\r\n</WORTEL>");
    EXPECT_NE(test::parseXml(test::readFile(name)).error,
              "");  // opened by the caller, not in the file
}

TEST(XmlOutFile, WriteFailureIsReported) {
    XmlOutFile x;
    ASSERT_TRUE(x.FileInit(path("vol.xml")));
    {
        // The file is opened before the limit applies, so only the writing fails. Each Regel line
        // takes 25 bytes, so the hundred of them, 2500 bytes, go far past the 300 allowed.
        test::FileSizeLimit limit(300);
        x.SchrijfIndentElement("Lijst");
        for (int i = 0; i < 100; ++i) x.SchrijfIndentElement("Regel", "tekst");
        x.SchrijfIndentElementEindTag();
        ui().answerBox(IDOK);
        // Closing must happen inside the block, while the limit still holds, so that data held
        // back until then fails too. The many failed writes lead to one message box.
        x.FileClose();
    }
    EXPECT_TRUE(x.hasWriteError());
    EXPECT_EQ(ui().boxes().size(), 1u);
}

}  // namespace
}  // namespace zorv
