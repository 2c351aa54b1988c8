/*
 * Turns plain text with simple marks into HTML. The text is first escaped, then paired marks
 * become tags, lines that start with "~" become lists, and the remaining line ends become breaks.
 * Each step works on the whole output of the one before, so their order matters. Positions in the
 * helpers are 1-based, with 0 for not found.
 */
#include "lib/general/plain_text_markup.h"

#include <utility>

#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr std::string_view kAmp = "_|_amp_|_";

// The pairs run in order over the whole text. "&" goes first, to a placeholder that the last pair
// makes "&amp;", so the ampersands of the entities added in between are not escaped again.
// Accented letters are matched as single Windows-1252 bytes, so the text must not be UTF-8.
std::string escape(std::string text) {
    static const std::pair<std::string_view, std::string_view> pairs[] = {
        {"&", kAmp},          {"\"", "&quot;"},     {"'", "&#039;"},      {"<", "&lt;"},
        {">", "&gt;"},        {"'", "\\'"},         {"\"", "\\\""},       {"\xEB", "&euml;"},
        {"\xE9", "&eacute;"}, {"\xE8", "&egrave;"}, {"\xF6", "&ouml;"},   {"\xF3", "&oacute;"},
        {"\xF2", "&ograve;"}, {"\xFC", "&uuml;"},   {"\xFA", "&uacute;"}, {"\xF9", "&ugrave;"},
        {"\xA9", "&copy;"},   {"\x80", "&euro;"},   {kAmp, "&amp;"},
    };
    for (const auto& [what, with] : pairs) text = StrTran(text, what, with);
    return text;
}

bool endsWithHtm(const std::string& s) {
    const std::string up = Upper(s);
    return up.ends_with(".HTM") || up.ends_with(".HTML");
}

// The part of a link address that is shown: the host name of a web address,
// host and path of a page.
std::string shownLink(std::string shown) {
    // Each turn removes at least one character or returns. A scheme is stripped from the left, up
    // to and including "://"; then characters go from the right until no "/" is left or the text
    // ends in a page name. "host/dir" gives "host", and "host/p.htm?x=1" gives "host/p.htm".
    for (;;) {
        const size_t scheme = At("://", shown);
        if (StartsWith(shown, "://")) {
            shown.erase(0, 3);
        } else if (scheme > 0 && scheme <= 7) {
            shown.erase(0, 1);
        } else if (endsWithHtm(shown)) {
            return shown;
        } else if (Contains(shown, "/") || Contains(Upper(shown), ".HTM")) {
            shown.pop_back();
        } else {
            return shown;
        }
    }
}

// 1-based position of `what` in `text` beginning at position `from`; 0 when absent.
size_t findFrom(const std::string& text, std::string_view what, size_t from) {
    if (from < 1) from = 1;
    if (from > text.size()) return 0;
    const size_t hit = text.find(what, from - 1);
    return hit == std::string::npos ? 0 : hit + 1;
}

std::string pairedMarker(std::string text, std::string_view marker, std::string_view tag) {
    size_t search = 0;
    size_t end = 1;
    while (findFrom(text, marker, search + 1) > 0 && end > 0) {
        // In "a **b** c" the opening mark is at 3 and the closing one at 6, so found is "**b**",
        // inner is "b" and the result is "a <B>b</B> c". An opening mark without a partner stays
        // as it is.
        search = findFrom(text, marker, search + 1);
        end = findFrom(text, marker, search + marker.size());
        if (end == 0) break;
        const std::string found = text.substr(search - 1, end + marker.size() - search);
        std::string inner = text.substr(search - 1 + marker.size(), end - search - marker.size());
        std::string opening = "<" + std::string(tag);
        if (marker == "||") {
            // Quotes in the address are already "&quot;" and cannot end the attribute early.
            opening += " HREF=\"" + inner + "\"";
            inner = shownLink(inner);
        }
        // Replaces every equal piece in the text, not just this one. The replacement is longer
        // than the piece, so going on from the old end skips no later mark.
        text = StrTran(text, found, opening + ">" + inner + "</" + std::string(tag) + ">");
        search = end;
    }
    return text;
}

std::string definitionLists(std::string text) {
    static const std::string itemMark = "\r\n~";
    size_t search = 0;
    for (;;) {
        const size_t start = findFrom(text, itemMark, search + 1);
        if (start == 0) break;
        std::string list = "<DL>";
        size_t p = start;
        size_t last = start;
        // Gathers consecutive items into one list; the first line without "~" ends it. A "~" on
        // the very first line is no item, since the mark includes the line end before it. "x",
        // "~a" and "~b" on three lines give "x<DL>", "<LI>a" and "<LI>b</DL>".
        while (text.compare(p - 1, itemMark.size(), itemMark) == 0) {
            // An item on the last line ends at the end of the text.
            size_t itemEnd = findFrom(text, CRLF, p + itemMark.size());
            if (itemEnd == 0) itemEnd = text.size() + 1;
            list += std::string(CRLF) + "<LI>" +
                    text.substr(p - 1 + itemMark.size(), itemEnd - p - itemMark.size());
            last = p;
            p = itemEnd;
            if (p > text.size()) break;
        }
        list += "</DL>";
        const std::string old = text.substr(start - 1, p - start);
        text = StrTran(text, old, list);
        search = last;
    }
    return text;
}

}  // namespace

std::string PlainTextMarkupHtml(std::string_view cText) {
    // Escaping must come first, or it would also escape the tags added below.
    std::string text = escape(std::string(cText));
    static const std::pair<std::string_view, std::string_view> markers[] = {
        {"__", "U"}, {"**", "B"}, {"!!", "I"}, {"##", "BIG"}, {"||", "A"},
    };
    // One pass for each mark lets different marks nest: "**__x__**" becomes "<B><U>x</U></B>".
    for (const auto& [marker, tag] : markers) text = pairedMarker(std::move(text), marker, tag);
    text = definitionLists(std::move(text));
    // Line ends are replaced last because definitionLists recognises items by them; those inside a
    // list become breaks as well.
    return StrTran(text, CRLF, "<BR>");
}

}  // namespace zorv
