#pragma once
// The two conversion tables for text going into and coming out of XML and
// HTML: characters and the entities or markup that stand for them, and stray
// bytes with the letters that replace them.

#include <string>
#include <string_view>
#include <vector>

namespace zorv {

/// One row of the symbol table: a character text, its symbol and the row's class.
struct XmlSymbolRow {
    std::string kar;
    std::string symbol;
    std::string klasse;
};

/// One row of the special-character table: the stray text and its replacement.
struct SpecialKarRow {
    std::string special;
    std::string vervanging;
};

/// The symbol table (24 rows, built anew on every call).
std::vector<XmlSymbolRow> XmlSymbols();
/// Characters to symbols, rows 1 to 24 whose class contains `cMode` (all rows when empty).
std::string XmlKar2Symbols(std::string_view cText, std::string_view cMode = {});
/// Symbols to characters, rows 24 to 1 whose class equals `cMode` (all rows when empty).
std::string XmlSymbols2Kar(std::string_view cText, std::string_view cMode = {});
/// The special-character table (21 rows, built anew on every call).
std::vector<SpecialKarRow> SpecialKar();
/// The text with every row of the special-character table applied in order.
std::string SpecialKarOmzetten(std::string_view cText);

}  // namespace zorv
