#pragma once
// Tables of HTML text colours, fonts and table rulings, each row a Dutch
// display name, a number and the HTML word, with lookups back to the word.

#include <string>
#include <vector>

#include "platform/runtime/value.h"

namespace zorv {

/// One row of a style table.
struct HtmlStyleRow {
    std::string naam;
    int nummer = 0;
    std::string woord;
};

/// The text colours (17 rows).
std::vector<HtmlStyleRow> LeesHtmlKleuren();
/// The fonts (5 rows).
std::vector<HtmlStyleRow> LeesHtmlLetterTypen();
/// The table rulings (4 rows).
std::vector<HtmlStyleRow> LeesHtmlTabelLijnen();

/// The HTML word of a colour given by display name or word (any case) or by number; "" when none.
std::string LeesHtmlKleurSelektie(const Value& uID);
/// The HTML word of the font with this number; "" when none.
std::string LeesHtmlLetterTypenSelektie(int nID);
/// The HTML word of the table ruling with this number; "" when none.
std::string LeesHtmlTabelLijnenSelektie(int nID);

}  // namespace zorv
