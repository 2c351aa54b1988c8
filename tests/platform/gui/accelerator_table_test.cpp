// Accelerator tables by handle.

#include "platform/gui/accelerator_table.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(AcceleratorTable, HoldsItsEntriesUntilDestroyedOnce) {
    const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'O', 1}, {FVIRTKEY, 0x74, 2}, {FVIRTKEY, 'X', 3}};
    // Without entries there is no table: a count of 0 or a null array gives handle 0 and leaves
    // the live count alone.
    EXPECT_EQ(CreateAcceleratorTable(keys, 0), 0u);
    EXPECT_EQ(CreateAcceleratorTable(nullptr, 3), 0u);
    EXPECT_EQ(liveAcceleratorTables(), 0);

    const HACCEL a = CreateAcceleratorTable(keys, 2);
    const HACCEL b = CreateAcceleratorTable(keys, 3);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(liveAcceleratorTables(), 2);
    // Table a was made with a count of 2, so it holds the first two keys and not the third.
    EXPECT_EQ(*acceleratorEntries(a), (std::vector<ACCEL>{keys[0], keys[1]}));
    EXPECT_EQ(acceleratorEntries(b)->size(), 3u);

    EXPECT_TRUE(DestroyAcceleratorTable(a));
    // The second destroy finds nothing and reports failure, and the count below drops by one only.
    EXPECT_FALSE(DestroyAcceleratorTable(a));
    EXPECT_FALSE(acceleratorEntries(a).has_value());
    EXPECT_FALSE(DestroyAcceleratorTable(0));
    EXPECT_EQ(liveAcceleratorTables(), 1);
    // A new table never gets the handle of a destroyed one.
    const HACCEL c = CreateAcceleratorTable(keys, 1);
    EXPECT_NE(c, a);
    DestroyAcceleratorTable(b);
    DestroyAcceleratorTable(c);
    EXPECT_EQ(liveAcceleratorTables(), 0);
}

}  // namespace
}  // namespace zorv
