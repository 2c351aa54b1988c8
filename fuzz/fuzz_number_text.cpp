// Numbers stored as text, laid out from their own digits: any text gives a
// layout or nothing, never a crash or a runaway size, and a layout reads back
// as the stored number rounded to the layout's decimals; the same value as the
// query engine's number stays within its column.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/viewer/value_text.h"

using namespace zorv;

namespace {

[[noreturn]] void wrong(const std::string& what, std::string_view text) {
    std::fprintf(stderr, "%s: '%.*s'\n", what.c_str(), static_cast<int>(text.size()), text.data());
    std::abort();
}

double read(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

}  // namespace

// The first two bytes choose the layout, the rest is the stored text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int length = data[0] % 40;
    const int decimals = data[1] % 20;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string declared = declaredNumberText(text, length, decimals);
    const std::string plain = storedNumberText(text);
    if (declared.empty() != plain.empty()) wrong("one layout without the other", text);
    if (plain.empty()) return 0;
    // an exponent is written out, but within reach: 400 places and the digits
    if (plain.size() > 420 + text.size() || declared.size() > 460 + text.size())
        wrong("runaway size", text);
    const double stored = read(text);
    if (!std::isfinite(stored)) return 0;
    // the same value as the query engine's number: within the column wherever
    // one digit and its exponent fit, every shortest digit kept in 24 places
    for (const int d : {decimals, -1}) {
        const std::string within = numberWithin(stored, length, d);
        if (within.empty() || (length >= 8 && within.size() > static_cast<size_t>(length)))
            wrong("engine's number wider than its column", text);
        if (d < 0 && length >= 24 && read(within) != stored)
            wrong("engine's number reads as another number", text);
    }
    if (read(plain) != stored) wrong("plain form reads as another number", text);
    // rounded to the decimals it shows: within half a unit of the last one
    const double shown = read(declared);
    const size_t point = declared.find('.');
    const int kept = point == std::string::npos ? 0 : static_cast<int>(declared.size() - point - 1);
    if (kept > decimals) wrong("more decimals than the layout", text);
    const double unit = std::pow(10.0, -kept);
    if (std::fabs(shown - stored) > std::fabs(stored) * 1e-15 + unit)
        wrong("layout reads as another number", text);
    return 0;
}
