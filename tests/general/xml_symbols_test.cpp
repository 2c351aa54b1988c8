/*
 * Checks the conversion of text between single-byte characters and XML entities, in both
 * directions, and the clean-up of stray character sequences. Two tests walk the conversion tables
 * themselves and hold the functions to every row they cover, so a new row is tested without a new
 * case. The others run fixed inputs, mostly through lists of cases that name a mode, where the
 * empty mode stands for all rows. The tests share no state and can run in any order.
 */
#include "lib/general/xml_symbols.h"

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// One conversion to try. The name is printed when the comparison fails, and mode goes to the
// conversion function unchanged.
struct Case {
    const char* name;
    std::string text;
    std::string mode;
    std::string expected;
};

// Every entity of a letter row goes out and comes back as its letter, and a
// table the caller changed has no say in the next conversion.
TEST(XmlSymbols, LetterRowsConvertBothWaysFromAFreshTable) {
    // The changed copy is made first: if XmlSymbols handed out shared rows, the loop below would
    // see "x" as every symbol and the comparisons would fail.
    auto changed = XmlSymbols();
    for (XmlSymbolRow& row : changed) row.symbol = "x";
    for (const XmlSymbolRow& row : XmlSymbols()) {
        if (row.klasse != "*") continue;
        EXPECT_EQ(XmlKar2Symbols(row.kar, "*"), row.symbol) << row.symbol;
        EXPECT_EQ(XmlSymbols2Kar(row.symbol, "*"), row.kar) << row.symbol;
        // Angle brackets belong to another class than "*", so they must pass through both
        // conversions untouched while the letter between them goes out and back.
        EXPECT_EQ(XmlSymbols2Kar(XmlKar2Symbols("<" + row.kar + ">", "*"), "*"),
                  "<" + row.kar + ">");
    }
}

// Each stray text of the table comes out as its replacement: no later row
// undoes an earlier one.
TEST(XmlSymbols, EverySpecialRowEndsAsItsReplacement) {
    auto changed = SpecialKar();
    for (SpecialKarRow& row : changed) row.vervanging = "x";
    // The brackets show that nothing beside the stray text is swallowed, and a row with an empty
    // replacement must give exactly "[]".
    for (const SpecialKarRow& row : SpecialKar())
        EXPECT_EQ(SpecialKarOmzetten("[" + row.special + "]"), "[" + row.vervanging + "]")
            << row.special;
}

// Rows work on each other's output, so the cases pin their order. In " & " the blanks become
// &nbsp; and the ampersand &amp;, yet the ampersand of a fresh &nbsp; is not escaped again.
TEST(XmlSymbols, CharactersToSymbols) {
    const Case cases[] = {
        {"amp between blanks, all rows", " & ", "", "&nbsp;&amp;&nbsp;"},
        {"amp between blanks, mode E", " & ", "E", " &amp; "},
        {"placeholder already in text", "a_|_amp_|_b", "X", "a&amp;b"},
        {"CR LF, all rows", "a\r\nb", "", "a&#10;b"},
        {"CR LF, mode E", "a\r\nb", "E", "a<BR>b"},
        {"lone LF, all rows", "a\nb", "", "ab"},
        {"lone LF, mode E", "a\nb", "E", "ab"},
        {"TAB, mode E", "\t", "E", "&nbsp;&nbsp;&nbsp;&nbsp;"},
        {"quotes, all rows", "'\"", "", "&#039;&quot;"},
        {"accents, mode *", "Caf\xE9 Zo\xEB \xA9 \x80 <&>", "*",
         "Caf&eacute; Zo&euml; &copy; &euro; <&>"},
        {"mode _ leaves accents", "\xE9<", "_", "\xE9&lt;"},
        {"mode X only the ampersand", "<&>", "X", "<&amp;>"},
        {"empty text", "", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(XmlKar2Symbols(c.text, c.mode), c.expected) << c.name;
}

// Four &nbsp; in a row become one TAB and a fifth stays a blank. Decoding goes one level deep:
// "&amp;lt;" gives "&lt;", not "<".
TEST(XmlSymbols, SymbolsToCharacters) {
    const Case cases[] = {
        {"amp", "&amp;", "", "&"},
        {"escaped entity stays one level", "&amp;lt;", "", "&lt;"},
        {"BR and &#10;", "a<BR>b&#10;c", "", "a\r\nb\r\nc"},
        {"four nbsp make a TAB", "&nbsp;&nbsp;&nbsp;&nbsp;", "", "\t"},
        {"five nbsp", "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;", "", "\t "},
        {"one nbsp", "&nbsp;", "", " "},
        {"backslash before quotes dropped", "\\'\\\"", "", "'\""},
        {"named letters", "&eacute;&euml;&copy;&euro;&quot;&#039;&lt;&gt;", "",
         "\xE9\xEB\xA9\x80\"'<>"},
        {"mode E changes nothing", "&lt;&amp;", "E", "&lt;&amp;"},
        {"mode _|E: only that class", "&lt;&amp;", "_|E", "<&amp;"},
        {"placeholder comes back as amp", "_|_amp_|_", "", "&"},
        {"empty text", "", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(XmlSymbols2Kar(c.text, c.mode), c.expected) << c.name;
}

TEST(XmlSymbols, SpecialCharacters) {
    // The literal is split because a hex escape takes every hex digit that follows, so "\xA0b"
    // would be read as one escape.
    EXPECT_EQ(SpecialKarOmzetten("a\xC2\xA0"
                                 "b"),
              "a b");
    EXPECT_EQ(SpecialKarOmzetten("\xB7"), "");
    EXPECT_EQ(SpecialKarOmzetten("x&#xD;&#xA;y"), "x\r\ny");
    EXPECT_EQ(SpecialKarOmzetten("\x82\x8A\x94\x81"), "\xE9\xE8\xF6\xFC");
    EXPECT_EQ(SpecialKarOmzetten("\xB6\xFF"), " ");
    // Two bytes are replaced together as one sequence and give a single byte.
    EXPECT_EQ(SpecialKarOmzetten("\xC7\xB8"), "\xE9");
    EXPECT_EQ(SpecialKarOmzetten(""), "");
}

}  // namespace
}  // namespace zorv
