#pragma once
// Setting the clock from time servers (RFC 868: four bytes, seconds since
// 1900 in UTC), trying the servers of [Clock] TimeServers in order.  A clock
// that is not set gives FALSE and its reason in the program log and a
// developer trace; when the clock itself cannot be set no further server is
// asked.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/system_time.h"

namespace zorv {

/// Asks the servers in turn until one set the clock; TRUE when one did.
bool SyncDateTimeLoop();
/// The time servers of [Clock] TimeServers (names separated by commas).
std::vector<std::string> SyncDateTimeServers();
/// Sets the clock from `server`; TRUE when the clock was set.
bool SyncDateTime(const std::string& server, int timeoutMs = 5000, uint16_t port = 37,
                  bool noPrivilege = false);

/// The UTC moment of an RFC 868 count; a count below 1990 belongs to the next era (from 2036).
SYSTEMTIME timeProtocolMoment(uint32_t seconds);

/// Replaces the clock setter (tests); an empty function restores SetSystemTime.
void setClockSetterForTests(std::function<bool(const SYSTEMTIME&, std::string*)> setter);
/// Replaces the port the loop asks (tests); 0 restores 37.
void setTimePortForTests(uint16_t port);

}  // namespace zorv
