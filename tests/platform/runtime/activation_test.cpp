#include "platform/runtime/activation.h"

#include <gtest/gtest.h>

using namespace zorv;

TEST(RuntimeActivation, NamesAndLinesByDepth) {
    ZORV_ROUTINE("OUTER");
    {
        Activation inner("INNER", 12);
        EXPECT_EQ(ProcName(0), "INNER");
        EXPECT_EQ(ProcLine(0), 12);
        EXPECT_EQ(ProcName(1), "OUTER");
        EXPECT_EQ(ProcName(2), "");
        EXPECT_EQ(ProcLine(2), 0);
        inner.setLine(14);
        EXPECT_EQ(ProcLine(0), 14);
    }
    EXPECT_EQ(ProcName(0), "OUTER");
}
