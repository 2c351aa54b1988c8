#pragma once
// A fixture for the general library's tests: test mode on, so developer
// traces are recorded and can be read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/general/message.h"
#include "tests/support/zorv_test.h"

namespace zorv::test {

struct TracingTest : ::testing::Test {
    void SetUp() override { TestVersie(true); }
    void TearDown() override { TestVersie(false); }

    /// The first line (before the call stack) of every trace so far.
    static std::vector<std::string> traceTexts() {
        std::vector<std::string> out;
        for (const auto& t : ui().traces())
            out.push_back(t.text.substr(0, t.text.find("\r\n=====")));
        return out;
    }
    /// The number of traces so far.
    static size_t traceCount() { return ui().traces().size(); }
    /// The text of the last trace, "" when there is none.
    static std::string lastTrace() {
        const auto texts = traceTexts();
        return texts.empty() ? std::string() : texts.back();
    }
};

}  // namespace zorv::test
