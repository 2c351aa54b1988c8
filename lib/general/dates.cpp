/*
 * Turns dates into Dutch texts and short codes, reads them back, and calculates weeks, ages,
 * birthdays and month steps. Most functions stand alone; the shared parts are the month lists,
 * chosen by monthList, and the date format set by ZetDatumFormat, which DToC and CToD follow. Bad
 * input does not throw here: a function returns a substitute such as an empty date, -1 or blanks,
 * in many cases after a message through ToonMelding.
 */
#include "lib/general/dates.h"

#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

const char* const kDayNames[] = {"Zondag",    "Maandag", "Dinsdag", "Woensdag",
                                 "Donderdag", "Vrijdag", "Zaterdag"};

const std::vector<std::string> kEnglishShort = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::vector<std::string> kDutchShort = {"Jan", "Feb", "Mrt", "Apr", "Mei", "Jun",
                                              "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"};
const std::vector<std::string> kDutchFull = {"Januari",   "Februari", "Maart",    "April",
                                             "Mei",       "Juni",     "Juli",     "Augustus",
                                             "September", "Oktober",  "November", "December"};

const std::vector<std::string>& monthList(std::string_view option) {
    // English names are available only in short form, so "langENG" works only together with
    // "kort".
    if (Contains(option, "langENG") && Contains(option, "kort")) return kEnglishShort;
    if (Contains(option, "kort")) return kDutchShort;
    return kDutchFull;
}

// Month and day as "MMDD", so that texts compare in the order of the year.
std::string monthDay(Date d) {
    return SubStr(DToS(d), 5, 4);
}

std::string number(long long n) {
    return std::to_string(n);
}

// The first word of `rest` (up to the first blank, trimmed); `rest` keeps what follows, trimmed.
std::string takeWord(std::string& rest) {
    const size_t blank = rest.find(' ');
    std::string word = AllTrim(rest.substr(0, blank));
    rest = blank == std::string::npos ? std::string() : AllTrim(rest.substr(blank + 1));
    return word;
}

}  // namespace

void ZetDatumFormat(std::string_view cMode) {
    ZORV_ROUTINE("ZETDATUMFORMAT");
    if (cMode == "KORT") {
        setDateFormat("DD/MM/YY");
    } else if (cMode == "LANG" || cMode == "STD") {
        setDateFormat("DD/MM/YYYY");
    } else {
        // An unknown mode is reported and leaves the current format in force.
        ToonMelding("VRT-SU Onverwachte waarde",
                    "Onverwachte waarde voor cMode: " + std::string(cMode) + ".");
    }
}

std::string LeesDow(Date dDatum) {
    if (dDatum.isNull()) return {};
    return LeesDowNaam(dDatum.dow());
}

std::string LeesDowNaam(int nDag) {
    if (nDag >= 1 && nDag <= 7) return Lower(kDayNames[nDag - 1]);
    // Day 8 wraps round to Sunday, so a caller can ask for the day after Saturday as 7 + 1.
    if (nDag == 8) return Lower(kDayNames[0]);
    return "?????dag";
}

std::string LeesDatum(Date dDatum, std::string_view cCode) {
    ZORV_ROUTINE("LEESDATUM");
    if (dDatum.isNull()) {
        ToonMelding("SU", "Aanroep met lege datum !!");
        return {};
    }
    std::string codes = cCode.empty() ? std::string("|DN_|DAY|MON|YR_|") : std::string(cCode);
    std::string result;
    while (codes.size() > 1) {
        // Neighbouring codes share a bar, so each step reads five characters but moves on by four,
        // until only the last bar is left. The default codes turn 4 November 2008 into "dinsdag 4
        // November 2008".
        const std::string code = Left(codes, 5);
        std::string part;
        bool known = true;
        if (code == "|DN_|")
            part = LeesDow(dDatum);
        else if (code == "|DN2|")
            part = Left(LeesDow(dDatum), 2);
        else if (code == "|DAY|")
            part = number(dDatum.day());
        else if (code == "|MNK|")
            part = kDutchShort[dDatum.month() - 1];
        else if (code == "|MON|")
            part = kDutchFull[dDatum.month() - 1];
        else if (code == "|YR_|")
            part = number(dDatum.year());
        else if (code == "|WK_|")
            part = "Week " + number(LeesWeekNr(dDatum));
        else if (code == "|WK3|")
            part = "Wk " + number(LeesWeekNr(dDatum));
        else if (code == "|DT5|")
            part = Left(DToC(dDatum), 5);
        else if (code == "|DTC|")
            part = DToC(dDatum);
        else if (code == "|TI5|")
            part = Left(Time(), 5);
        else
            known = false;
        if (known) {
            // The outer trim removes the blank that would otherwise stand before the first part.
            result = AllTrim(result + " " + part);
        } else {
            ZORV_LINE();
            ToonMelding("SU", "Niet voorziene soort " + LeesMarkString(code));
        }
        // SubStr counts from 1, so position 5 is the closing bar, which now opens the next code.
        // An unknown code is passed over here too, so the loop always ends.
        codes = SubStr(codes, 5);
    }
    return result;
}

std::string LeesMaand(Date dDatum, std::string_view cOptie) {
    const int month = dDatum.month();
    if (month < 1 || month > 12) return "???";
    return monthList(cOptie)[month - 1];
}

std::vector<std::string> LeesMaandArray(std::string_view cOptie) {
    return monthList(cOptie);
}

int LeesWeekNr(Date dDatum) {
    ZORV_ROUTINE("LEESWEEKNR");
    if (dDatum.isNull()) {
        ToonMelding("SU", "Aanroep met lege datum ??.");
        return 0;
    }
    // Offset from 1 January to the Monday of week 1, by 1 January's day of the week.
    static const int offset[] = {0, 1, 0, -1, -2, -3, 3, 2};  // index: 1 = Sunday ... 7 = Saturday
    // The years run downwards, and the first one whose week 1 has begun by the date wins. A later
    // year must be tried because late December can fall in its week 1: for 31 December 2008, week
    // 1 of 2009 starts on 29 December, which gives week 1. An earlier year is needed for early
    // January: 1 January 2010 lies 368 days after the Monday of week 1 of 2009, and 368 / 7 + 1
    // gives week 53.
    for (int year = dDatum.year() + 2; year > dDatum.year() - 2; --year) {
        const Date jan1 = Date::fromYmd(year, 1, 1);
        // Near the ends of the calendar a neighbouring year may have no valid date.
        if (jan1.isNull()) continue;
        const Date monday = jan1.addDays(offset[jan1.dow()]);
        if (monday <= dDatum) return (dDatum.julian() - monday.julian()) / 7 + 1;
    }
    return 0;
}

int LeesLeeftijd(Date dGeboorte, std::string_view cPeilTxt) {
    ZORV_ROUTINE("LEESLEEFTIJD");
    const std::string peil(cPeilTxt);
    const int thisYear = Today().year();
    // Only the forms with a year in front use this number, as in "2008END"; they need a year above
    // 1900.
    const int peilYear = static_cast<int>(Val(Left(peil, 4)));
    Date ref;
    if (peil == "NU") {
        ref = Today();
    } else if (Contains(peil, "DATUM")) {
        // At counts from 1, so adding 5 lands just after the word DATUM. CToD then reads the rest
        // in the current date format.
        ref = CToD(SubStr(peil, static_cast<long long>(At("DATUM", peil)) + 5));
        if (ref.isNull()) {
            // No age can be told from an unreadable reference date.
            ZORV_LINE();
            ToonMelding("SU", "Vreemde cPeilTxt: >>" + peil + "<<.");
            return -1;
        }
    } else if (peil == "END") {
        ref = Date::fromYmd(thisYear, 12, 31);
    } else if (peil == "START") {
        ref = Date::fromYmd(thisYear, 1, 1);
    } else if (peilYear > 1900 && Right(peil, 3) == "END") {
        ref = Date::fromYmd(peilYear, 12, 31);
    } else if (peilYear > 1900 && Right(peil, 5) == "START") {
        ref = Date::fromYmd(peilYear, 1, 1);
    } else {
        ZORV_LINE();
        ToonMelding("SU", "Vreemde cPeilTxt: >>" + peil + "<<.");
        // Unlike an unreadable date after DATUM, an unknown reference is reported and then
        // replaced by today, so an age still follows.
        ref = Today();
    }
    // A birth year of 2999 counts as no birth date, just like the empty date.
    if (dGeboorte.isNull() || dGeboorte.year() == 2999) return -1;
    int age = ref.year() - dGeboorte.year();
    // The birthday has not been reached yet in the reference year. Born on 4 November 1990 and
    // measured on 3 November 2008, "1103" < "1104" lowers 18 to 17.
    if (monthDay(ref) < monthDay(dGeboorte)) --age;
    return age;
}

std::string LeesLeeftijdTxt(Date dGeboorte, std::string_view cPeilTxt, std::string_view cOptie) {
    const int age = LeesLeeftijd(dGeboorte, cPeilTxt);
    const std::string upper = Upper(cOptie);
    if (age >= 0 && Contains(upper, "JAAR")) return number(age) + " jaar";
    if (cOptie == "jaar") return "?? jaar";
    if (age >= 0 && Contains(upper, "LEEFT")) return number(age);
    if (Contains(cOptie, "leeft")) return "??";
    return {};
}

Date LeesVerjaardag(Date dGeboorte, Date dPeil) {
    if (dGeboorte.isNull()) return {};
    // The comparison is strict, so a birthday on the reference day itself still counts for that
    // year. For 4 November and a reference of 5 November 2008 the year becomes 2009.
    const int year = monthDay(dGeboorte) < monthDay(dPeil) ? dPeil.year() + 1 : dPeil.year();
    const Date birthday = Date::fromYmd(year, dGeboorte.month(), dGeboorte.day());
    // A 29 February birthday falls on 1 March in other years.
    if (birthday.isNull() && dGeboorte.month() == 2 && dGeboorte.day() == 29)
        return Date::fromYmd(year, 3, 1);
    return birthday;
}

Date LeesMaandBij(Date dDatum, int nMaanden) {
    ZORV_ROUTINE("LEESMAANDBIJ");
    if (dDatum.isNull()) return dDatum;
    long long year = dDatum.year();
    // The sum may fall outside 1 to 12, even below zero; long long keeps a very large nMaanden
    // from overflowing it.
    long long month = static_cast<long long>(dDatum.month()) + nMaanden;
    // The year must be adjusted while month still holds the raw sum. Division in C++ rounds
    // towards zero, so sums below 1 need their own formula: March 2008 minus 3 months gives 0, and
    // -((12 - 0) / 12) takes one year off.
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    // The remainder can be negative, hence the added 12: the sum 0 becomes 12, so the example ends
    // in December 2007.
    month = ((month - 1) % 12 + 12) % 12 + 1;
    int day = dDatum.day();
    Date result;
    const bool yearFits = year >= 1 && year <= 9999;
    // Tries the same day and steps back until the date exists: 31 January 2009 plus one month
    // tries 31, 30 and 29 before 28 February fits. For a year outside 1 to 9999 nothing is tried,
    // and the empty date is reported and returned.
    while (yearFits && day > 0) {
        result = Date::fromYmd(static_cast<int>(year), static_cast<int>(month), day);
        if (!result.isNull()) break;
        --day;
    }
    if (result.isNull()) {
        ZORV_LINE();
        ToonMelding("SU", "LeesMaandBij(" + DToC(dDatum) + "," + number(nMaanden) +
                              ")<.>dFuncResult: " + DToC(result) + "<.>obv Jaar/Maand/Dag " +
                              number(year) + "/" + number(month) + "/" + number(day));
    }
    return result;
}

std::string LeesDatumDate2DagNr(Date dDatum) {
    ZORV_ROUTINE("LEESDATUMDATE2DAGNR");
    if (dDatum.isNull()) return {};
    const int yearCode = dDatum.year() - 2000 + 65;
    if (yearCode < 0 || yearCode > 255) {
        // One character holds the years 1935 to 2190 only.
        ToonMelding("SU", "Jaar " + number(dDatum.year()) + " past niet in een datumcode.");
        return {};
    }
    // Each part becomes one character counted from 65, the letter A: 4 November 2008 gives 73, 75
    // and 68, so "IKD".
    return Chr(yearCode) + Chr(dDatum.month() - 1 + 65) + Chr(dDatum.day() - 1 + 65);
}

// Reverses LeesDatumDate2DagNr: "IKD" gives day 68 - 64 = 4, month 75 - 64 = 11 and year 73 - 65 +
// 2000 = 2008. Characters after the third are ignored.
Date LeesDatumDagNr2Date(std::string_view cCode) {
    if (cCode.size() < 3) return {};
    const int day = Asc(cCode.substr(2, 1)) - 65 + 1;
    const int month = Asc(cCode.substr(1, 1)) - 65 + 1;
    const int year = Asc(cCode.substr(0, 1)) - 65 + 2000;
    return Date::fromYmd(year, month, day);
}

std::string LeesDateTimeInfo(std::string_view cInfo, std::string_view cOptie) {
    ZORV_ROUTINE("LEESDATETIMEINFO");
    const std::string input(cInfo);
    std::string rest = AllTrim(input);
    if (StartsWith(rest, "\t")) rest = AllTrim(rest.substr(1));
    // A leading word such as "Tue," is dropped unread; the day of the week is not checked against
    // the date.
    if (!rest.empty() && IsAlpha(rest[0])) {
        const size_t blank = rest.find(' ');
        rest = blank == std::string::npos ? std::string() : AllTrim(rest.substr(blank + 1));
    }
    // Captures rest by reference, so the message shows what was still unread at the moment of
    // failure. The 13 blanks it returns become the result of the whole function.
    auto fail = [&](const std::string& what, const std::string& word, bool listing = false) {
        std::string text =
            what + "<.>cInfo:<9>" + input + "<.>cInfoRest:<9>" + rest + "<.>cDeelInfo:<9>" + word;
        if (listing) text += "<.><.>" + LeesKarakterString(rest);
        ToonMelding("SU", text);
        return Space(13);
    };

    const std::string dayWord = takeWord(rest);
    const int day = static_cast<int>(Val(dayWord));
    if (day <= 0) return fail("String met info begint niet met getal", dayWord, true);

    const std::string monthWord = takeWord(rest);
    // Month names must match exactly, capitals included. The default list holds full Dutch names,
    // so a header with "Nov" needs an option with "kort", and "May" also needs "langENG".
    const auto& months = monthList(cOptie);
    int month = 0;
    for (size_t i = 0; i < months.size(); ++i)
        if (months[i] == monthWord) {
            month = static_cast<int>(i) + 1;
            break;
        }
    if (month == 0) return fail("String met info heeft geen maand", monthWord);

    const std::string yearWord = takeWord(rest);
    const int year = static_cast<int>(Val(yearWord));
    // Two-digit years end up here as well, since 08 reads as 8.
    if (year <= 1900) return fail("String met info heeft geen jaar", yearWord);

    const std::string hour = rest.substr(0, rest.find(':'));
    if (hour.size() != 2 || !IsDigit(hour[0]) || !IsDigit(hour[1]))
        return fail("String met info heeft geen tijd", hour);

    const Date date = Date::fromYmd(year, month, day);
    if (date.isNull()) return fail("String met info heeft geen geldige datum", dayWord);
    // Eight characters keep "14:05:33" and cut off the zone; the time is not converted.
    return DToC(date) + " " + Left(rest, 8);
}

}  // namespace zorv
