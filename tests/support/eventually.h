#pragma once
// Waiting in a test for something another process or thread does.

#include <chrono>
#include <thread>

namespace zorv::test {

/// Looks at `done` every 10 ms until it holds or `limit` has passed; whether
/// it held.  The limit is a ceiling for a fault, far above any wait on a
/// loaded machine: a wait that goes well ends as soon as `done` holds.
template <class Done>
bool eventually(Done done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace zorv::test
