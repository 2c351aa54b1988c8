/*
 * Checks the random generator and LeesRandInt, which turns a draw from [0, 1) into a whole number
 * within two bounds. Tests install either a seeded RandomSource or a ScriptedSource through
 * setRandomSource, and LeesRandInt then draws from it. The expected values fit low - 0.5 + draw *
 * (high - low + 1), rounded half away from zero. TearDown removes the installed source, so no test
 * draws from the numbers of another.
 */
#include "lib/general/random.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/general/developer_traces.h"

using namespace zorv;

namespace {

// A source that gives the numbers it is told, then 0.
class ScriptedSource : public RandomSource {
public:
    // The seed 0 for the base has no effect on the draws, because next() is replaced below.
    explicit ScriptedSource(std::vector<double> numbers)
        : RandomSource(0), numbers_(std::move(numbers)) {}
    double next() override {
        if (at_ >= numbers_.size()) return 0;
        return numbers_[at_++];
    }

private:
    std::vector<double> numbers_;
    size_t at_ = 0;
};

struct RandomTest : test::TracingTest {
    void TearDown() override {
        // A null pointer brings back the source that is seeded by the system.
        setRandomSource(nullptr);
        TracingTest::TearDown();
    }
};

}  // namespace

TEST_F(RandomTest, SameSeedGivesSameSequenceInRange) {
    RandomSource first(1234);
    RandomSource second(1234);
    RandomSource other(99);
    std::vector<double> a, b, c;
    for (int i = 0; i < 1000; ++i) {
        a.push_back(first.next());
        b.push_back(second.next());
        c.push_back(other.next());
        ASSERT_GE(a.back(), 0.0);
        ASSERT_LT(a.back(), 1.0);
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);

    // Seeding again must restart the sequence from its first number, even after a thousand draws.
    first.seed(1234);
    EXPECT_EQ(first.next(), a.front());
}

TEST_F(RandomTest, FixedSeedGivesTheSameDrawsOnEveryMachine) {
    // The generator and the conversion to [0, 1) are fully specified, so
    // these draws may be relied on by tests everywhere.  The first two
    // outputs of the standard Mersenne twister for seed 42 are 1608637542
    // and 3421126067.
    RandomSource source(42);
    // Two 32-bit outputs make one 53-bit fraction: 27 bits of the first and 26 of the second,
    // divided by 2^53. Here that is (50269923 * 2^26 + 53455094) / 2^53, about 0.37454. For 1 to 6
    // this gives 0.5 + 6 * 0.37454 = 2.747, which rounds to 3, the first of the draws listed
    // below.
    EXPECT_EQ(source.next(),
              ((1608637542u >> 5) * 67108864.0 + (3421126067u >> 6)) / 9007199254740992.0);

    setRandomSource(std::make_unique<RandomSource>(42));
    std::vector<int32_t> draws;
    for (int i = 0; i < 10; ++i) draws.push_back(LeesRandInt(1, 6));
    setRandomSource(std::make_unique<RandomSource>(42));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(LeesRandInt(1, 6), draws[i]);
    EXPECT_EQ(draws, (std::vector<int32_t>{3, 6, 5, 4, 1, 1, 1, 6, 4, 5}));
}

TEST_F(RandomTest, EveryValueOfADieOccursAndNoOther) {
    setRandomSource(std::make_unique<RandomSource>(7));
    std::map<int32_t, int> seen;
    for (int i = 0; i < 6000; ++i) ++seen[LeesRandInt(1, 6)];
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 6);
    for (const auto& [value, count] : seen) {
        // About 1000 of each value are expected, with a standard deviation near 29, so 150 either
        // way is some five deviations. The fixed seed keeps the outcome the same in each run.
        EXPECT_GT(count, 850) << value;
        EXPECT_LT(count, 1150) << value;
    }
    EXPECT_EQ(traceCount(), 0u);
}

TEST_F(RandomTest, RangeEndsAndUnitRanges) {
    struct Case {
        int32_t low, high;
        double draw;
        int32_t result;
    };
    // The two draws around 1/6 test the border between 1 and 2, since 0.5 + 6 * (1/6) is exactly
    // 1.5. The range INT32_MIN to INT32_MAX has 2^32 values, a width that does not fit in 32 bits.
    const Case cases[] = {
        {5, 5, 0.0, 5},
        {5, 5, 0.999999, 5},
        {-5, -5, 0.5, -5},
        {1, 6, 0.0, 1},
        {1, 6, 1.0 / 6 - 1e-9, 1},
        {1, 6, 1.0 / 6 + 1e-9, 2},
        {1, 6, 0.999999, 6},
        {0, 9, 0.95, 9},
        {-3, 3, 0.5, 0},
        {-3, 3, 0.999, 3},
        {INT32_MIN, INT32_MAX, 0.999999999, 2147483643},
        {0, INT32_MAX, 0.5, 1073741824},
    };
    for (const auto& c : cases) {
        setRandomSource(std::make_unique<ScriptedSource>(std::vector<double>{c.draw}));
        EXPECT_EQ(LeesRandInt(c.low, c.high), c.result)
            << c.low << ".." << c.high << " at " << c.draw;
    }
    EXPECT_EQ(traceCount(), 0u);
}

TEST_F(RandomTest, ResultOutsideTheRangeGivesLowWithATrace) {
    // With a negative range the lowest draw rounds half away from zero, below low.
    setRandomSource(std::make_unique<ScriptedSource>(std::vector<double>{0.0}));
    EXPECT_EQ(LeesRandInt(-3, 3), -3);
    EXPECT_EQ(lastTrace(), "LeesRandInt(-3,3)\r\n\r\nVerkeerde waarde bepaald: -4 < -3 obv -3.5");

    // A range given the wrong way round: low comes back, with the trace.
    setRandomSource(std::make_unique<ScriptedSource>(std::vector<double>{0.0}));
    // The width is 1 - 5 + 1 = -3. Draw 0 gives 4.5, rounded to 5 and above the high bound; draw
    // 0.5 gives 4.5 - 1.5 = 3, below the low bound.
    EXPECT_EQ(LeesRandInt(5, 1), 5);
    EXPECT_EQ(lastTrace(), "LeesRandInt(5,1)\r\n\r\nVerkeerde waarde bepaald: 5 > 1 obv 4.5");
    setRandomSource(std::make_unique<ScriptedSource>(std::vector<double>{0.5}));
    EXPECT_EQ(LeesRandInt(5, 1), 5);
    EXPECT_EQ(lastTrace(), "LeesRandInt(5,1)\r\n\r\nVerkeerde waarde bepaald: 3 < 5 obv 3");
}

TEST_F(RandomTest, SystemSeededSourceIsRestored) {
    setRandomSource(std::make_unique<ScriptedSource>(std::vector<double>{}));
    EXPECT_EQ(randomSource().next(), 0.0);
    // setRandomSource hands back the source it replaces, which the cast on the next line proves.
    auto scripted = setRandomSource(nullptr);
    EXPECT_NE(dynamic_cast<ScriptedSource*>(scripted.get()), nullptr);
    EXPECT_EQ(dynamic_cast<ScriptedSource*>(&randomSource()), nullptr);
}
