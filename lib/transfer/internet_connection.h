#pragma once
// Whether the computer has a network connection at all.

#include <functional>

namespace zorv {

/// TRUE when a network interface other than loopback is up, running and has an address.
bool IsInternetConnected();

/// Replaces the test (tests only); an empty function restores the real one.
void setInternetConnectedForTests(std::function<bool()> test);

}  // namespace zorv
