#pragma once
// Date functions: the process-wide date format, readable Dutch date texts,
// day and month names, ISO week numbers, ages and birthdays, month
// arithmetic, three-character date codes and the date of a mail header.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/date.h"

namespace zorv {

/// Sets the date format: "KORT" (DD/MM/YY), "LANG" or "STD" (DD/MM/YYYY).
void ZetDatumFormat(std::string_view cMode);

/// The date as text built from bar-separated codes ("|DN_|DAY|MON|YR_|" when empty).
std::string LeesDatum(Date dDatum, std::string_view cCode = {});

/// The lower-case Dutch day name of the date; "" for the empty date.
std::string LeesDow(Date dDatum);
/// The lower-case Dutch day name of a day number (1 = Sunday ... 7 = Saturday).
std::string LeesDowNaam(int nDag);

/// The month name of the date from the list the option chooses ("kort", "langENG|kort"); "???" for
/// the empty date.
std::string LeesMaand(Date dDatum, std::string_view cOptie = {});
/// The twelve month names of the list the option chooses.
std::vector<std::string> LeesMaandArray(std::string_view cOptie = {});

/// The ISO 8601 week number; 0 for the empty date.
int LeesWeekNr(Date dDatum);

/// The age in whole years on the reference ("NU", "DATUM<date>", "START", "END", "<year>END",
/// "<year>START"); -1 without a usable birth date.
int LeesLeeftijd(Date dGeboorte, std::string_view cPeilTxt);
/// The age as text: option "JAAR" gives "<n> jaar", "LEEFT" the number alone.
std::string LeesLeeftijdTxt(Date dGeboorte, std::string_view cPeilTxt, std::string_view cOptie);
/// The next birthday on or after the reference date; the empty date for an empty birth date.
Date LeesVerjaardag(Date dGeboorte, Date dPeil);

/// The date with a number of months added (or taken off), the day lowered to fit the month.
Date LeesMaandBij(Date dDatum, int nMaanden);

/// The three-character code of a date (year from 2000, month and day from "A"); "" for the empty
/// date.
std::string LeesDatumDate2DagNr(Date dDatum);
/// The date of a three-character code; the empty date for an empty text.
Date LeesDatumDagNr2Date(std::string_view cCode);

/// A mail-header date ("Tue, 04 Nov 2008 14:05:33 +0100") as date text, a blank and hh:mm:ss; 13
/// blanks when unreadable.
std::string LeesDateTimeInfo(std::string_view cInfo, std::string_view cOptie = {});

}  // namespace zorv
