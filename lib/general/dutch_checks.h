#pragma once
// Checks and formats of Dutch member and club data: KNLTB member and club
// numbers, sex codes, e-mail addresses, bank accounts with the eleven test,
// Dutch, Belgian and British postal codes and the currency sign.  The checks
// return a complaint text that is empty when the value is valid.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

/// The member number, trimmed, with zeros in front to 8 characters.
std::string FormatKnltbNr(std::string_view cNr);
/// "Nr leeg", "11 proef", "0 vooraan" or empty when valid.
std::string ValidKnltbNr(std::string_view cNr);
/// The club number as its last 5 characters after leading zeros.
std::string FormatKlubNr(std::string_view cNr);
/// "M" or "V": lower case corrected; anything else replaced after a warning
/// (options "stil", "leeg", "goed-fout").
std::string ValidGeslacht(std::string_view cGeslacht, std::string_view cOptions = {});
/// A complaint about the e-mail address, empty when it passes.
std::string ValidMail(std::string_view cAdres);
/// The eleven test on the decimal digits of `nGetal`.
bool Is11Proof(uint32_t nGetal);
/// The digits of the account number.
std::string FormatBankRek(std::string_view cRek);
/// "Nr leeg", "11 proef" or empty when valid.
std::string ValidBankRek(std::string_view cRek);
/// A Dutch postal code as "1234 AB", a Belgian one as "B-1234", else empty
/// (seven blanks for an empty or too short code).
std::string FormatPostKode(std::string_view cKode);
/// "B" followed by a number of four characters.
bool IsBuitenlandPostKodeBelgie(std::string_view cKode);
/// The British pattern letter, digit, blank, digit, letter, letter.
bool IsBuitenlandPostKodeUk(std::string_view cKode);
/// A British or Belgian postal code.
bool IsBuitenlandPostKode(std::string_view cKode);
/// The currency sign: "&euro;" for "HTML", "f" (guilder), "E" or the euro sign.
std::string LeesValuta(std::string_view cMode = {});

}  // namespace zorv
