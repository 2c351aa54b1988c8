#pragma once
// Values as the data sources hand them to SQLite: dates as ISO text.

#include <string>

#include "platform/runtime/date.h"

namespace zorv::sql {

/// "YYYY-MM-DD", or "" for the empty date.
std::string isoDate(Date d);
/// An Access date (days since 1899-12-30, time as fraction) as "YYYY-MM-DD",
/// with " HH:MM:SS" when it has a time of day; "" when out of range.
std::string accessDateText(double days);
/// The date at the start of an ISO text ("YYYY-MM-DD..."); the empty date when it is none.
Date parseIsoDate(std::string_view text);

}  // namespace zorv::sql
