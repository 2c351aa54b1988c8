/*
 * Checks the fixed tables of colours, fonts and table rulings, and the calls that turn a key into
 * the HTML word of a row. A colour key may be a name, the HTML word or a number; a key that fits
 * no row gives an empty text.
 */
#include "lib/general/html_styles.h"

#include "lib/general/message.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(HtmlStyles, TablesInOrder) {
    const auto colours = LeesHtmlKleuren();
    ASSERT_EQ(colours.size(), 17u);
    EXPECT_EQ(colours.front().naam, "Zwart");
    EXPECT_EQ(colours.back().nummer, 99);
    EXPECT_EQ(colours.back().woord, "___");
    const auto fonts = LeesHtmlLetterTypen();
    ASSERT_EQ(fonts.size(), 5u);
    EXPECT_EQ(fonts[4].woord, "\"Myriad Pro\", arial");
    // The quotes belong to the word: 12 characters for the quoted name plus 7 for ", arial" make
    // 19.
    EXPECT_EQ(fonts[4].woord.size(), 19u);
    ASSERT_EQ(LeesHtmlTabelLijnen().size(), 4u);
}

TEST(HtmlStyles, ColourSelection) {
    // Names must fit as a whole, though in any case: "zilvergrijs" is found, "Zilver" is not.
    // Numbers are compared with the stored number and not used as a position: 99 finds the last of
    // 17 rows, while 16 finds nothing.
    const std::pair<Value, std::string> cases[] = {
        {"groen", "green"},        {"GREEN", "green"}, {6, "green"}, {"GEEN", "___"}, {99, "___"},
        {"zilvergrijs", "silver"}, {"Zilver", ""},     {16, ""},     {6.0, "green"},
    };
    for (const auto& [id, word] : cases) EXPECT_EQ(LeesHtmlKleurSelektie(id), word);
    EXPECT_TRUE(test::ui().traces().empty());
}

TEST(HtmlStyles, ColourOfWrongTypeGivesTraceInTestMode) {
    TestVersie(true);
    EXPECT_EQ(LeesHtmlKleurSelektie(Value(true)), "");
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find("Vreemde waarde voor uID."), std::string::npos);
}

TEST(HtmlStyles, FontAndRulingSelection) {
    EXPECT_EQ(LeesHtmlLetterTypenSelektie(2), "verdana");
    EXPECT_EQ(LeesHtmlLetterTypenSelektie(5), "");
    EXPECT_EQ(LeesHtmlTabelLijnenSelektie(3), "all");
    EXPECT_EQ(LeesHtmlTabelLijnenSelektie(4), "");
}

}  // namespace
}  // namespace zorv
