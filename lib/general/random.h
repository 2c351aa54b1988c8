#pragma once
// The process-wide random source and the random whole numbers drawn from it.

#include <cstdint>
#include <memory>
#include <random>

namespace zorv {

/// A source of random numbers in [0, 1): a Mersenne twister that can be
/// seeded again.  The same seed always gives the same numbers, on every
/// machine.  Tests may install a source of their own.
class RandomSource {
public:
    /// A source seeded with `seed`.
    explicit RandomSource(uint32_t seed);
    virtual ~RandomSource();

    /// The next number, 0 or more and below 1.
    virtual double next();
    /// Starts the sequence again from `seed`.
    virtual void seed(uint32_t seed);

private:
    std::mt19937 engine_;
};

/// The process-wide source (seeded from the system at first use).
RandomSource& randomSource();
/// Installs a source; returns the one it replaces.  An empty pointer
/// installs a fresh system-seeded source.
std::unique_ptr<RandomSource> setRandomSource(std::unique_ptr<RandomSource> source);

/// A random whole number from `nLow` to `nHigh` (both included).
int32_t LeesRandInt(int32_t nLow, int32_t nHigh);

}  // namespace zorv
