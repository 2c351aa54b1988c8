/*
 * Converts between characters and XML symbols, and replaces special byte sequences, by running
 * whole-text replacements row by row from fixed tables. Each row works on the result of the rows
 * before it, so the order of the rows is part of the logic. XmlKar2Symbols goes down its table and
 * XmlSymbols2Kar goes up the same one.
 */
#include "lib/general/xml_symbols.h"

#include "platform/runtime/text.h"

namespace zorv {

std::vector<XmlSymbolRow> XmlSymbols() {
    // An ampersand passes through a placeholder, so that those in symbols such as "&lt;" are not
    // converted again: "a<b & c" in mode "E" becomes "a&lt;b &amp; c". Upwards, "&amp;lt;"
    // likewise yields "&lt;" and not "<". Both placeholder rows must stay at the ends of the
    // table.
    return {
        {"&", "_|_amp_|_", "_|E|X"}, {" ", "&nbsp;", "_"},
        {"\"", "&quot;", "_"},       {"'", "&#039;", "_"},
        {"\r\n", "&#10;", "_"},      {"<", "&lt;", "_|E"},
        {">", "&gt;", "_|E"},        {"\t", "&nbsp;&nbsp;&nbsp;&nbsp;", "_|E"},
        {"\r\n", "<BR>", "_|E"},     {"\n", "", "_|E"},
        {"'", "\\'", "_"},           {"\"", "\\\"", "_"},
        {"\xEB", "&euml;", "*"},     {"\xE9", "&eacute;", "*"},
        {"\xE8", "&egrave;", "*"},   {"\xF6", "&ouml;", "*"},
        {"\xF3", "&oacute;", "*"},   {"\xF2", "&ograve;", "*"},
        {"\xFC", "&uuml;", "*"},     {"\xFA", "&uacute;", "*"},
        {"\xF9", "&ugrave;", "*"},   {"\xA9", "&copy;", "*"},
        {"\x80", "&euro;", "*"},     {"_|_amp_|_", "&amp;", "_|E|X"},
    };
}

std::string XmlKar2Symbols(std::string_view cText, std::string_view cMode) {
    std::string text(cText);
    for (const XmlSymbolRow& row : XmlSymbols())
        if (cMode.empty() || Contains(row.klasse, cMode)) text = StrTran(text, row.kar, row.symbol);
    return text;
}

std::string XmlSymbols2Kar(std::string_view cText, std::string_view cMode) {
    std::string text(cText);
    const std::vector<XmlSymbolRow> rows = XmlSymbols();
    // Going up also meets the row of four "&nbsp;" before the single one, so they become a tab
    // rather than four blanks. A mode must equal the whole klasse here: "E" selects nothing, "_|E"
    // does.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (cMode.empty() || row->klasse == cMode) text = StrTran(text, row->symbol, row->kar);
    return text;
}

std::vector<SpecialKarRow> SpecialKar() {
    // Later rows can finish what earlier ones began: in C2 A0 the A0 first becomes a blank, after
    // which the row for C2 and a blank turns the pair into one blank.
    return {
        {"\xD9", "\xEB"},       {"\x89", "\xEB"},     {"\x82", "\xE9"},     {"\x8A", "\xE8"},
        {"\x94", "\xF6"},       {"\xF7", "\xF6"},     {"\xA2", "\xF3"},     {"\x95", "\xF2"},
        {"\x81", "\xFC"},       {"\xA3", "\xFA"},     {"\x97", "\xF9"},     {"\xA0", " "},
        {"\xFF", " "},          {"\xB6\xFF", " "},    {"\xB6 ", " "},       {"\xC2 ", " "},
        {"\xC7\xB8", "\xE9"},   {"\xC7\xAE", "\xE9"}, {"\xC7\xF4", "\xF6"}, {"\xB7", ""},
        {"&#xD;&#xA;", "\r\n"},
    };
}

std::string SpecialKarOmzetten(std::string_view cText) {
    std::string text(cText);
    for (const SpecialKarRow& row : SpecialKar()) text = StrTran(text, row.special, row.vervanging);
    return text;
}

}  // namespace zorv
