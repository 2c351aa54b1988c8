#pragma once
// Shared ground of the tests: an offscreen QApplication, temporary XDG
// folders and a recording UI service that fails the test on any modal call
// it was not told to expect.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/ui/recording_ui.h"
#include "support/os_name.h"

namespace zorv::test {

/// The recording UI service of the running test.
RecordingUi& ui();

/// A folder of its own for the running test, removed afterwards.
std::filesystem::path tempDir();

/// The folder searched for real-world sample files: $ZORV_SHARED_FIXTURES when
/// set, else the shared folder beside the checkout.
std::filesystem::path sharedFixturesDir();

/// The real-world sample file `rel` under the shared fixtures, or "" when absent.
std::string sharedFixture(const std::string& rel);

/// The wall-clock time of this local date and time (for the test clock).
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second);

/// Writes `bytes` to `path` (creating folders); returns the path.
std::filesystem::path writeFile(const std::filesystem::path& path, std::string_view bytes);
/// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::filesystem::path& path);

}  // namespace zorv::test

/// Skips the test with a reason when a shared fixture is absent.
#define ZORV_REQUIRE_SHARED_FIXTURE(var, rel)                                 \
    const std::string var = ::zorv::test::sharedFixture(rel);                 \
    if (var.empty())                                                          \
    GTEST_SKIP() << "SKIPPED: shared fixture " << (rel) << " is not present " \
                 << "(searched " << ::zorv::test::sharedFixturesDir().string() << ")"
