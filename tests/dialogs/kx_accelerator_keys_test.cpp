// Shortcut keys gathered into accelerator tables.

#include "lib/dialogs/kx_accelerator_keys.h"

#include <gtest/gtest.h>

#include "lib/dialogs/kx_accelerator.h"
#include "lib/general/message.h"
#include "platform/gui/virtual_keys.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(KX_AcceleratorKeys, ModifiersBecomeFlagsBesideTheVirtualKeyFlag) {
    const struct {
        bool shift, ctrl, alt;
        uint8_t fVirt;
    } cases[] = {
        {false, false, false, FVIRTKEY},
        {true, false, false, FVIRTKEY | FSHIFT},
        {false, true, false, FVIRTKEY | FCONTROL},
        {false, false, true, FVIRTKEY | FALT},
        {true, true, true, FVIRTKEY | FSHIFT | FCONTROL | FALT},
    };
    KX_AcceleratorKeys keys;
    // Key and command are the same in all five cases, so the entries differ in their flags alone.
    // The virtual-key flag is set even without any modifier.
    for (const auto& c : cases) keys.AddAccelerator(KEYF5, 40, c.shift, c.ctrl, c.alt);
    const auto entries = keys.entries();
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i], (ACCEL{cases[i].fVirt, KEYF5, 40})) << i;
}

TEST(KX_AcceleratorKeys, TheHundredAndFirstKeyIsRefusedWithATrace) {
    TestVersie(true);
    std::vector<AcceleratorKeyRow> rows;
    // Two rows more than the table can hold; the commands are numbered 1 to 102 to show which ones
    // were kept.
    for (uint16_t i = 1; i <= 102; ++i) rows.push_back({Asc('A'), i, false, true, false});
    KX_AcceleratorKeys keys(rows);
    const auto entries = keys.entries();
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.front().cmd, 1);
    // The first hundred stay and later ones are dropped, so nothing already stored is overwritten.
    EXPECT_EQ(entries.back().cmd, 100);
    const auto traces = test::ui().traces();
    ASSERT_EQ(traces.size(), 2u);  // the 101st and the 102nd, each the 101st try
    for (const UiCall& t : traces)
        EXPECT_EQ(
            t.text.rfind("U wilt een 101e accelerator opgenomen.\r\n\r\nDit is niet mogelijk, "
                         "waarde wordt niet opgeslagen.\r\n",
                         0),
            0u)
            << t.text;
    const HACCEL table = keys.GetAcceleratorHandle();
    // The table that is built has the same hundred entries as the list.
    EXPECT_EQ(acceleratorEntries(table)->size(), 100u);
}

TEST(KX_AcceleratorKeys, EveryReadBuildsANewTableAndOnlyTheNewestLives) {
    {
        KX_AcceleratorKeys keys;
        // Zero stands for no table, so a caller must allow for it as long as no keys were added.
        EXPECT_EQ(keys.GetAcceleratorHandle(), 0u);  // no keys: no table
        keys.AddAccelerator(Asc('O'), 1, false, true);
        const HACCEL first = keys.GetAcceleratorHandle();
        ASSERT_NE(first, 0u);
        keys.AddAccelerator(KEYF5, 2);
        // Reading the handle destroys the table of the previous read. A handle kept from an
        // earlier read, such as first here, is dead from this point on.
        const HACCEL second = keys.GetAcceleratorHandle();
        EXPECT_NE(second, first);
        EXPECT_FALSE(acceleratorEntries(first).has_value());
        EXPECT_EQ(acceleratorEntries(second)->size(), 2u);
        EXPECT_EQ(liveAcceleratorTables(), 1);
        // Destroy removes the table but keeps the keys, so the read below can build a new one for
        // the destructor to clean up.
        keys.Destroy();
        EXPECT_EQ(liveAcceleratorTables(), 0);
        keys.GetAcceleratorHandle();
    }
    EXPECT_EQ(liveAcceleratorTables(), 0);  // the destructor destroyed the last one
}

TEST(KX_Accelerator, OwnsTheTableItIsGivenAndDestroysItOnce) {
    KX_AcceleratorKeys keys({{Asc('S'), 5, false, true, false}});
    keys.GetAcceleratorHandle();
    // Releasing hands the table over: from here on the receiver must destroy it, and the keys no
    // longer do.
    const HACCEL table = keys.releaseAcceleratorHandle();
    {
        KX_Accelerator accelerator(77, table);
        EXPECT_EQ(accelerator.resourceId(), 77u);
        // Attach without a table changes nothing and returns the one already held.
        EXPECT_EQ(accelerator.Attach(), table);
        EXPECT_EQ(accelerator.Handle(), table);
        // Destroy also sets the handle to 0, which keeps the destructor from destroying the same
        // table again.
        accelerator.Destroy();
        EXPECT_EQ(accelerator.Handle(), 0u);
        EXPECT_EQ(liveAcceleratorTables(), 0);
        keys.Destroy();  // the keys gave the table away: nothing more to destroy
    }
    EXPECT_EQ(liveAcceleratorTables(), 0);

    const ACCEL one{FVIRTKEY, KEYF1, 1};
    const HACCEL other = CreateAcceleratorTable(&one, 1);
    {
        // An accelerator may start without a table; one attached later becomes its own and goes
        // with it at the end of the block.
        KX_Accelerator accelerator(78, 0);
        EXPECT_EQ(accelerator.Attach(other), other);
    }
    EXPECT_FALSE(acceleratorEntries(other).has_value());
}

TEST(KX_Accelerator, AttachingAnotherTableDestroysTheOneItReplaces) {
    const ACCEL one{FVIRTKEY, KEYF1, 1};
    const HACCEL first = CreateAcceleratorTable(&one, 1);
    const HACCEL second = CreateAcceleratorTable(&one, 1);
    {
        KX_Accelerator accelerator(79, first);
        // The same handle must be recognised before anything is destroyed, or the accelerator
        // would be left holding a dead table.
        EXPECT_EQ(accelerator.Attach(first), first);  // the same table again stays
        EXPECT_TRUE(acceleratorEntries(first).has_value());
        EXPECT_EQ(accelerator.Attach(second), second);
        EXPECT_FALSE(acceleratorEntries(first).has_value());
        EXPECT_EQ(liveAcceleratorTables(), 1);
    }
    // The count covers all live tables, so 0 shows that neither first nor second was left over.
    EXPECT_EQ(liveAcceleratorTables(), 0);
}

TEST(KX_AcceleratorKeys, CommandIdsKeepTheirFullWidth) {
    // In 16 bits 65536 + 7 would shrink to 7 and the second id to 65535, so both show whether an
    // id is cut off on its way into the table.
    KX_AcceleratorKeys keys({{KEYF5, 65536 + 7}, {KEYF6, 0xFFFFFFFFu}});
    const auto entries = acceleratorEntries(keys.GetAcceleratorHandle());
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].cmd, 65536u + 7);
    EXPECT_EQ((*entries)[1].cmd, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zorv
