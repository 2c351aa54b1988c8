/*
 * Packs progress and message events into byte records for the command's callback and remembers a
 * request to stop. Separately, it decides which entries a command covers: maskTexts makes the
 * masks comparable with the names, and selectEntries tests each mask against every name.
 */
#include "platform/zipdll/backend_report.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zorv::zipdll {
namespace {

// Stores the low byte first whatever the host's order; the caller must have sized the record to
// hold at + 4 bytes.
void put32(std::vector<uint8_t>& r, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

char fold(char c) {
    if (c == '\\') return '/';
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// On a mismatch the latest star takes one more character and matching resumes behind it. With
// "*ab" and "aab" the star first takes nothing, "b" fails against the second "a", then the star
// takes one "a" and the rest fits.
bool match(std::string_view m, std::string_view n) {
    size_t mi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == '?' || fold(m[mi]) == fold(n[ni]))) {
            ++mi;
            ++ni;
        } else if (mi < m.size() && m[mi] == '*') {
            star = mi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            mi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*') ++mi;
    return mi == m.size();
}

}  // namespace

bool BackendReport::send(uint32_t action, int32_t code, uint32_t value, std::string_view text) {
    if (!callback_) return false;
    // handle at 4, action at 16, code at 20, value at 24, text from 28
    std::vector<uint8_t> record(28 + text.size() + 1, 0);
    put32(record, 4, handle_);
    put32(record, 16, action);
    put32(record, 20, static_cast<uint32_t>(code));
    put32(record, 24, value);
    std::copy(text.begin(), text.end(), record.begin() + 28);
    const bool stop = callback_(record) != 0;
    // Action 4 carries the messages of failure() and status(), which return nothing, so a stop
    // answered to one of them is not recorded.
    if (stop && action != 4) stopped_ = true;
    return stop && action != 4;
}

bool matchesMask(std::string_view mask, std::string_view name) {
    // Without this case "*.*" would demand a dot and miss a name such as "README".
    if (mask == "*.*" || mask == "*") return true;
    return match(mask, name);
}

std::vector<bool> selectEntries(const std::vector<std::string>& masks,
                                const std::vector<std::string>& names) {
    std::vector<bool> selected(names.size(), false);
    for (const std::string& mask : masks) {
        // A mask that is itself a name is taken literally: if "a?.txt" is an entry, that mask does
        // not also select "ab.txt".
        const bool exact = std::find(names.begin(), names.end(), mask) != names.end();
        for (size_t i = 0; i < names.size(); ++i)
            if (exact ? names[i] == mask : matchesMask(mask, names[i])) selected[i] = true;
    }
    return selected;
}

std::vector<std::string> maskTexts(const std::vector<OsPath>& masks, bool listed) {
    std::vector<std::string> texts;
    texts.reserve(masks.size());
    for (const OsPath& mask : masks) texts.push_back(listed ? pathFromUtf8(mask) : mask.bytes());
    return texts;
}

}  // namespace zorv::zipdll
