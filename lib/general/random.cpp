/*
 * Keeps one replaceable random source for the process and maps its fractions to whole numbers.
 * LeesRandInt draws through randomSource(), so a source installed with setRandomSource, or a
 * reseed by another caller, decides what it returns next.
 */
#include "lib/general/random.h"

#include <cmath>

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/numbers.h"

namespace zorv {
namespace {

std::unique_ptr<RandomSource> systemSeeded() {
    std::random_device device;
    return std::make_unique<RandomSource>(device());
}

std::unique_ptr<RandomSource>& current() {
    static std::unique_ptr<RandomSource> source = systemSeeded();
    return source;
}

}  // namespace

RandomSource::RandomSource(uint32_t seed) : engine_(seed) {}

RandomSource::~RandomSource() = default;

double RandomSource::next() {
    // 53 random bits from two draws, so the sequence is the same everywhere.
    const uint32_t high = engine_() >> 5;
    // The high draw keeps 27 bits and this one 26. Their order matters: swapping the draws would
    // change the sequence for a given seed.
    const uint32_t low = engine_() >> 6;
    // Shifts the high part up by 26 bits and divides by 2^53. The largest outcome is (2^53 - 1) /
    // 2^53, so 1 is never reached.
    return (high * 67108864.0 + low) / 9007199254740992.0;
}

void RandomSource::seed(uint32_t seed) {
    engine_.seed(seed);
}

RandomSource& randomSource() {
    return *current();
}

std::unique_ptr<RandomSource> setRandomSource(std::unique_ptr<RandomSource> source) {
    if (!source) source = systemSeeded();
    // After the swap the local pointer holds the old source, which passes to the caller. A
    // reference from randomSource() taken earlier dies with that old source.
    std::swap(current(), source);
    return source;
}

int32_t LeesRandInt(int32_t nLow, int32_t nHigh) {
    ZORV_ROUTINE("LEESRANDINT");
    const double low = nLow;
    const double high = nHigh;
    // For 1 to 6 this lies from 0.5 up to just under 6.5, so rounding gives 1 to 6 with equal
    // shares. Working in double keeps high - low + 1 from overflowing on wide ranges.
    const double raw = low + (high - low + 1) * randomSource().next() - 0.5;
    const double result = std::round(raw);
    const auto fail = [&](const std::string& test) {
        ToonMelding("SU",
                    "LeesRandInt(" + NTrim(low) + "," + NTrim(high) +
                        ")<.><.>Verkeerde waarde bepaald: " + NTrim(result) + test + " obv " +
                        NTrim(raw),
                    Value(AlgShellWindow()));
        return nLow;
    };
    // std::round takes halves away from zero: with nLow 0 a draw of exactly 0 gives -0.5, then -1,
    // and ends here with nLow. Limits in reverse order also end in one of these two tests and give
    // nLow.
    if (result < low) return fail(" < " + NTrim(low));
    if (result > high) return fail(" > " + NTrim(high));
    return static_cast<int32_t>(result);
}

}  // namespace zorv
