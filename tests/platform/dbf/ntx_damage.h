#pragma once
// Byte helpers and damages of an NTX file's free list (the pages that page
// splits take), and a steady clock for lock waits, shared by the index and
// table tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/clock.h"

namespace zorv::test {

inline void setLe16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void setLe32(std::string& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

inline uint32_t le32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

/// Items 10 and 11 of the first leaf (at 1024 in a file the index writes)
/// change places in its offset table: two keys out of order.
inline void swapTwoKeys(std::string& b) {
    const std::string first = b.substr(1024 + 2 + 20, 2);
    b.replace(1024 + 2 + 20, 2, b.substr(1024 + 2 + 22, 2));
    b.replace(1024 + 2 + 22, 2, first);
}

struct NtxDamage {
    const char* what;
    const char* reason;  ///< part of the refusal's text when the index is opened
    std::function<void(std::string& bytes)> apply;
};

/// The header's first free page made a page of the tree (the root, the leaf
/// at 1024) or a loop of two free pages added at the end of the file.
inline std::vector<NtxDamage> freeListDamages(uint32_t root) {
    return {
        {"the root", "free page is a page of the tree",
         [root](std::string& b) { setLe32(b, 8, root); }},
        {"a leaf", "free page is a page of the tree", [](std::string& b) { setLe32(b, 8, 1024); }},
        {"a loop of two free pages", "free page listed twice",
         [](std::string& b) {
             const auto end = static_cast<uint32_t>(b.size());
             b.append(2048, '\0');
             setLe32(b, 8, end);
             setLe32(b, end + 4, end + 1024);
             setLe32(b, end + 1024 + 4, end);
         }},
    };
}

/// A steady clock that moves only when a wait sleeps; restored at the end.
struct SteppedClock {
    SteadyClock::time_point now{};
    SteadyClock::duration slept{};
    SteppedClock() {
        setSteadyClock([this] { return now; },
                       [this](SteadyClock::duration d) {
                           now += d;
                           slept += d;
                       });
    }
    ~SteppedClock() { setSteadyClock({}, {}); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;
};

}  // namespace zorv::test
