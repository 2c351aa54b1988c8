#pragma once
// Setting the computer's clock.  Through systemd-timedated's SetTime on the
// system bus (interactive: the desktop may ask for an administrator's
// password); its answer is final.  Without timedated on the bus, through
// clock_settime, which needs CAP_SYS_TIME.

#include <cstdint>
#include <string>

namespace zorv {

/// A moment in UTC as the system's clock functions take it.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

/// Sets the clock to `utc`; FALSE with the reason in `why` when it was not set.
bool SetSystemTime(const SYSTEMTIME& utc, std::string* why = nullptr);

}  // namespace zorv
