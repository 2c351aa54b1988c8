/*
 * Multi-byte integers are read and written one byte order at a time, so results don't depend on
 * the host. Literal byte patterns fix the expected values, and filler bytes around a write show
 * its extent.
 */
#include "platform/runtime/byte_order.h"

#include <gtest/gtest.h>

#include <array>

using namespace zorv;

TEST(ByteOrder, ReadsFixedOrderWhateverTheMachine) {
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8};
    EXPECT_EQ(readLe16(bytes), 0x0201u);
    EXPECT_EQ(readLe32(bytes), 0x04030201u);
    EXPECT_EQ(readLe64(bytes), 0xF807060504030201u);
    EXPECT_EQ(readBe16(bytes), 0x0102u);
    EXPECT_EQ(readBe32(bytes), 0x01020304u);
    // High bytes are not sign-extended through char.
    const char high[] = {'\xFF', '\xFE', '\xFD', '\x80'};
    EXPECT_EQ(readLe16(high), 0xFEFFu);
    EXPECT_EQ(readLe32(high), 0x80FDFEFFu);
    EXPECT_EQ(readBe32(high), 0xFFFEFD80u);
}

TEST(ByteOrder, WritesWhatItReadsAndNothingBeyond) {
    std::array<unsigned char, 6> b{};
    b.fill(0xAA);
    // Starting at offset 1 leaves a 0xAA byte on each side, so a write that is too wide changes
    // the array comparison.
    writeLe32(b.data() + 1, 0x80FDFE01u);
    EXPECT_EQ(b, (std::array<unsigned char, 6>{0xAA, 0x01, 0xFE, 0xFD, 0x80, 0xAA}));
    EXPECT_EQ(readLe32(b.data() + 1), 0x80FDFE01u);
    writeBe32(b.data() + 1, 0x80FDFE01u);
    EXPECT_EQ(b, (std::array<unsigned char, 6>{0xAA, 0x80, 0xFD, 0xFE, 0x01, 0xAA}));
    EXPECT_EQ(readBe32(b.data() + 1), 0x80FDFE01u);
    writeLe16(b.data(), 0xBEEF);
    EXPECT_EQ(b[0], 0xEF);
    EXPECT_EQ(b[1], 0xBE);
    // 0xFD is left from the big-endian write, so the 16-bit write stopped after two bytes.
    EXPECT_EQ(b[2], 0xFD);
}
