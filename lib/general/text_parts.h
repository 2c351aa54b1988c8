#pragma once
// Text parts and value texts: left and right parts, readable texts of any
// value, fixed lengths, character sets and simple character tests.

#include <string>
#include <string_view>

#include "platform/runtime/value.h"
#include "zorv_alg_export.h"

namespace zorv {

/// The left part: before the first `uPart` (a separator text), or without the last `uPart`
/// characters (a count).
std::string LeesLinksVan(std::string_view cText, const Value& uPart);
/// The right part: after the first `uPart` (a separator text), or without the first `uPart`
/// characters (a count).
ZORV_ALG_EXPORT std::string LeesRechtsVan(std::string_view cText, const Value& uPart);
/// Any value as readable text; options "ALLTRIM", "TRIM", "NIET LEEG".
std::string Usual2String(const Value& uValue, std::string_view cOptions = {});
/// A dump of an array for traces, in message markup.
std::string Array2String(const Value& aArray);
/// ">>" + text + "<<".
std::string LeesMarkString(std::string_view cText);
/// The text brought to `nLength` characters: cut with ">" or filled ("->L" right-aligned, "->R"
/// left-aligned).
std::string LeesLengteTxtKar(std::string_view cText, std::string_view cMode, uint32_t nLength,
                             std::string_view cFill);
/// As LeesLengteTxtKar with one blank as fill.
std::string LeesLengteTxt(std::string_view cText, std::string_view cMode, uint32_t nLength);
/// The text, cut to `nMax` characters with ">" marking the cut.
std::string LeesKortTxt(std::string_view cText, uint32_t nMax);
/// The text and a table of its characters, in message markup.
std::string LeesKarakterString(std::string_view cText);
/// A character set from the option words "Cyf", "abc", "ABC", "reken", "Spat", "Byz".
std::string LeesAscString(std::string_view cOptions);
/// Every character (blanks trimmed) is a digit or one of ".,-+".
bool IsStringGetal(std::string_view cText);
/// At least one digit occurs.
bool ZitCijferInString(std::string_view cText);
/// The separator character with code 179.
std::string ChrScheid();

}  // namespace zorv
