// The ready-made field descriptions.

#include "lib/dialogs/field_specs.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(FieldSpecs, TypeLengthDecimalsAndLabel) {
    struct Case {
        FieldSpec spec;
        const char* label;
        const char* type;
        int length;
        int decimals;
    } cases[] = {
        {fsNumeriek_6_2(), "NUMERIEK_6_2", "N", 6, 2},
        {fsDatum(), "DATUM", "D", 8, 0},
        {fsNumeriek_2_0(), "NUMERIEK_6_0", "N", 12, 2},
    };
    // The expected label serves both for the comparison with the symbol and as the text that tells
    // which case failed.
    for (const Case& c : cases) {
        EXPECT_EQ(c.spec.HyperLabel().Name(), Symbol(c.label));
        EXPECT_EQ(c.spec.ValType(), c.type) << c.label;
        EXPECT_EQ(c.spec.Length(), c.length) << c.label;
        EXPECT_EQ(c.spec.Decimals(), c.decimals) << c.label;
        // The descriptions carry a name but no texts: caption, description and help context are
        // empty, so a control using one finds nothing to show in its label.
        EXPECT_EQ(c.spec.HyperLabel().Caption(), "") << c.label;
        EXPECT_EQ(c.spec.HyperLabel().Description(), "") << c.label;
        EXPECT_EQ(c.spec.HyperLabel().HelpContext(), "") << c.label;
    }
}

}  // namespace
}  // namespace zorv
