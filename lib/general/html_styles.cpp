/*
 * Holds the fixed tables of colours, fonts and table rulings and finds the HTML word in them. Each
 * call builds its table anew, so a caller may change the rows it receives without affecting later
 * lookups.
 */
#include "lib/general/html_styles.h"

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// Rows are found by their number and not by their position, and an unknown number gives "".
std::string wordOfNumber(const std::vector<HtmlStyleRow>& rows, int number) {
    for (const HtmlStyleRow& row : rows)
        if (row.nummer == number) return row.woord;
    return {};
}

}  // namespace

// The numbers are not all row positions: "GEEN" is the 17th row but has number 99. Its word is
// "___" and not empty, so it can be told apart from an unknown colour.
std::vector<HtmlStyleRow> LeesHtmlKleuren() {
    return {
        {"Zwart", 0, "black"},         {"Rood", 1, "red"},        {"Blauw", 2, "blue"},
        {"Aqua", 3, "aqua"},           {"Fuschia", 4, "fuschia"}, {"Grijs", 5, "gray"},
        {"Groen", 6, "green"},         {"Lime", 7, "lime"},       {"Maroon", 8, "maroon"},
        {"Navy", 9, "navy"},           {"Olijf", 10, "olive"},    {"Paars", 11, "purple"},
        {"Zilvergrijs", 12, "silver"}, {"Teal", 13, "teal"},      {"Wit", 14, "white"},
        {"Geel", 15, "yellow"},        {"GEEN", 99, "___"},
    };
}

std::vector<HtmlStyleRow> LeesHtmlLetterTypen() {
    // The quotes in the last row are part of the word, so a caller that puts it between double
    // quotes has to allow for them.
    return {
        {"Arial", 0, "arial"},
        {"Courier", 1, "courier"},
        {"Verdana", 2, "verdana"},
        {"Tahoma", 3, "tahoma"},
        {"Myriad pro", 4, "\"Myriad Pro\", arial"},
    };
}

std::vector<HtmlStyleRow> LeesHtmlTabelLijnen() {
    return {
        {"Geen", 0, "none"},
        {"Tussen rijen", 1, "rows"},
        {"Tussen kolommen", 2, "cols"},
        {"Tussen alles", 3, "all"},
    };
}

std::string LeesHtmlKleurSelektie(const Value& uID) {
    ZORV_ROUTINE("LEESHTMLKLEURSELEKTIE");
    const std::vector<HtmlStyleRow> rows = LeesHtmlKleuren();
    if (uID.isString()) {
        // Both columns are compared in capitals, so "ROOD" and "Red" each give "red". A number
        // passed as text, such as "3", is not taken as a number and gives "".
        const std::string wanted = Upper(uID.asString());
        for (const HtmlStyleRow& row : rows)
            if (Upper(row.naam) == wanted || Upper(row.woord) == wanted) return row.woord;
        return {};
    }
    if (uID.isNumber()) {
        for (const HtmlStyleRow& row : rows)
            if (row.nummer == uID.asNumber()) return row.woord;
        return {};
    }
    ToonMelding("SU", "Vreemde waarde voor uID.");
    return {};
}

std::string LeesHtmlLetterTypenSelektie(int nID) {
    return wordOfNumber(LeesHtmlLetterTypen(), nID);
}

std::string LeesHtmlTabelLijnenSelektie(int nID) {
    return wordOfNumber(LeesHtmlTabelLijnen(), nID);
}

}  // namespace zorv
