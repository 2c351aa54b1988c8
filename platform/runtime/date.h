#pragma once
// The runtime's date: a day number with an empty (null) date, and the
// process-wide pattern that turns dates into text and back.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

class Date {
public:
    /// The empty date.
    Date() = default;
    /// The date with this year, month and day; the empty date when they form no date.
    static Date fromYmd(int year, int month, int day);
    /// The date of a Julian day number (0 gives the empty date).
    static Date fromJulian(int32_t julian);

    bool isNull() const { return julian_ == 0; }
    int32_t julian() const { return julian_; }
    int year() const;
    int month() const;
    int day() const;
    /// Day of the week, 1 (Sunday) to 7 (Saturday); 0 for the empty date.
    int dow() const;
    Date addDays(int32_t days) const;

    friend bool operator==(Date, Date) = default;
    friend auto operator<=>(Date, Date) = default;

private:
    int32_t julian_ = 0;
};

bool isValidYmd(int year, int month, int day);

/// The process-wide date pattern ("DD/MM/YYYY" at start); the letters D, M and Y mark fields.
std::string dateFormat();
void setDateFormat(std::string_view pattern);

/// A date as text in the current pattern; blanks in the pattern's shape for the empty date.
std::string DToC(Date d);
/// A text in the current pattern as date; the empty date when it is no date.
Date CToD(std::string_view text);
/// "YYYYMMDD", or eight blanks for the empty date.
std::string DToS(Date d);
/// A "YYYYMMDD" text as date.
Date SToD(std::string_view text);

}  // namespace zorv
