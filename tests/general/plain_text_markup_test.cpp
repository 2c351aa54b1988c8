/*
 * Plain text with simple marks is turned into HTML: paired marks become tags, bars become links,
 * lines starting with a tilde become list items and special characters become entities. Each test
 * compares the complete output, so a stray or missing break also fails.
 */
#include "lib/general/plain_text_markup.h"

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(PlainTextMarkup, ExampleWithBoldLinkAndList) {
    const std::string in =
        "Zie **hier** ||http://www.voorbeeld.nl/pad/deel||\r\n~een\r\n~twee\r\nklaar";
    EXPECT_EQ(PlainTextMarkupHtml(in),
              "Zie <B>hier</B> <A HREF=\"http://www.voorbeeld.nl/pad/deel\">www.voorbeeld.nl</A>"
              "<DL><BR><LI>een<BR><LI>twee</DL><BR>klaar");
}

// A mark without a partner stays as text, and a tilde starts an item only after a line break. A
// link shows its host alone unless the address ends in a page: p.html#top is shown without the
// part after the hash.
TEST(PlainTextMarkup, Cases) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\tb  c", "a\tb  c"},
        {"x & \"y\" <z> 'q'", "x &amp; &quot;y&quot; &lt;z&gt; &#039;q&#039;"},
        {"Caf\xE9 \xA9 \x80", "Caf&eacute; &copy; &euro;"},
        {"**a** en **b** en **", "<B>a</B> en <B>b</B> en **"},
        {"**w** en **w**", "<B>w</B> en <B>w</B>"},
        {"__o__ !!i!! ##g##", "<U>o</U> <I>i</I> <BIG>g</BIG>"},
        {"||https://host.nl/a/b||", "<A HREF=\"https://host.nl/a/b\">host.nl</A>"},
        {"||www.host.nl/map/pagina.htm||",
         "<A HREF=\"www.host.nl/map/pagina.htm\">www.host.nl/map/pagina.htm</A>"},
        {"||http://h.nl/p.html#top||", "<A HREF=\"http://h.nl/p.html#top\">h.nl/p.html</A>"},
        {"||http://h.nl/?a=1&b=\"2\"||",
         "<A HREF=\"http://h.nl/?a=1&amp;b=&quot;2&quot;\">h.nl</A>"},
        {"regel\r\n~laatste", "regel<DL><BR><LI>laatste</DL>"},
        {"~geen item\r\nb", "~geen item<BR>b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PlainTextMarkupHtml(in), out) << in;
}

}  // namespace
}  // namespace zorv
