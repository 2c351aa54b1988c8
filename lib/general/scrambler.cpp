/*
 * Hides a text by adding small random shifts to its characters, and turns it back. The shifts are
 * stored as differences at the two ends: the first character lies shift A above the second, the
 * last lies shift B above the one before it. With A 3 and B 5, "Hi" becomes "PMlq". Scrambling
 * tries random shifts until the result fits the allowed characters and unscrambles to the input
 * again. Kodeer picks the direction from the mode.
 */
#include "lib/general/scrambler.h"

#include <optional>

#include "lib/general/message.h"
#include "lib/general/random.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Scrambled characters must lie in this range. With shifts of 0 to 9, a text holding a character
// below 26 or above 126 can never be scrambled and uses up all attempts.
constexpr int kLowest = 35;    // "#"
constexpr int kHighest = 126;  // "~"
constexpr int kMaxShift = 9;
constexpr int kAttempts = 500;
constexpr int kReseedFrom = 250;
// Characters that the "streng" mode bars from the result, the two end characters included.
constexpr std::string_view kNotStrict = "?@^_><\\/][}{";

void trace(const std::string& text) {
    ToonMelding("SU", text, Value(AlgShellWindow()));
}

int code(char c) {
    // Without the unsigned step, characters above 127 could turn negative and upset the
    // comparisons and sums.
    return static_cast<unsigned char>(c);
}

bool printable(int c) {
    return c >= kLowest && c <= kHighest;
}

// Odd positions (from 1) carry shift B, even positions shift A.
int shiftAt(size_t index, int a, int b) {
    return index % 2 == 0 ? b : a;
}

std::string unscramble(std::string_view text) {
    if (text.size() <= 1) {
        trace("Lengte van ingegeven string te klein om te dekoderen.");
        return {};
    }
    // Two characters are just the ends with nothing between them, so the result is empty without a
    // trace.
    if (text.size() == 2) return {};
    const size_t n = text.size();
    int a = 0;
    int b = 0;
    if (code(text[0]) < code(text[1])) {
        trace("Dekodeer: ASCII waarden vooraan onjuist Asc(" + std::string(1, text[0]) +
              ") < Asc(" + std::string(1, text[1]) + ")");
    } else if (code(text[n - 1]) < code(text[n - 2])) {
        trace("Dekodeer: ASCII waarden vooraan onjuist");
    } else {
        // For "PMlq" this gives P - M = 3 and q - l = 5. The comparisons above keep both
        // differences from being negative.
        a = code(text[0]) - code(text[1]);
        b = code(text[n - 1]) - code(text[n - 2]);
    }
    std::string plain(text.substr(1, n - 2));
    for (size_t i = 0; i < plain.size(); ++i) {
        // Undoes the raising in scrambleWith: in "PMlq", M - 5 gives H and l - 3 gives i. Both
        // sides use shiftAt, so a change there makes earlier scrambled texts unreadable.
        const int lowered = code(plain[i]) - shiftAt(i, a, b);
        // No scrambled text holds a character below its shift.
        if (lowered < 0) {
            // The place counts from 1 in the whole scrambled text, hence i + 2: one for the
            // leading character, one for counting from 0.
            trace("Dekodeer: ASCII waarde op plaats " + std::to_string(i + 2) +
                  " kleiner dan de verschuiving");
            return {};
        }
        plain[i] = static_cast<char>(lowered);
    }
    return plain;
}

// One attempt with the shifts a and b; nothing when it fails.
std::optional<std::string> scrambleWith(std::string_view plain, int a, int b, bool strict) {
    std::string body(plain);
    for (size_t i = 0; i < body.size(); ++i) {
        const int raised = code(body[i]) + shiftAt(i, a, b);
        // One character outside the range fails the attempt: "z" (122) with shift 5 would give
        // 127. A space (32) needs a shift of at least 3.
        if (!printable(raised)) return std::nullopt;
        body[i] = static_cast<char>(raised);
    }
    // The ends are built from the characters already raised, since unscramble compares them with
    // those. The text must not be empty here; scramble sees to that.
    const int first = code(body.front()) + a;
    const int last = code(body.back()) + b;
    if (!printable(first) || !printable(last)) return std::nullopt;
    std::string candidate = static_cast<char>(first) + body + static_cast<char>(last);
    if (strict && candidate.find_first_of(kNotStrict) != std::string::npos) return std::nullopt;
    // Decodes the candidate as a last check, so a text that cannot be read back is never handed
    // out.
    if (unscramble(candidate) != plain) return std::nullopt;
    return candidate;
}

// Asks whether to go on with another round of attempts.
bool askAnotherRound() {
    const std::string n = std::to_string(kReseedFrom);
    // The local pointer holds the window while the box uses the raw pointer taken from it.
    const WindowPtr owner = AlgShellWindow();
    return ui().messageBox({"Volgende " + n + " pogingen",
                            LeesHrtString("Nog geen juist woord gevonden na " + n +
                                          " pogingen.<.><.>Wilt U nogmaals opnieuw proberen ?"),
                            MB_YESNO | MB_ICONQUESTION | kQuestionBoxFlags, owner.get()}) == IDYES;
}

std::string scramble(std::string_view plain, bool strict) {
    // An empty text has no end characters to build on, so it gives "" without a message.
    if (plain.empty()) return {};
    int attempts = 0;
    for (;;) {
        while (attempts < kAttempts) {
            ++attempts;
            const int a = LeesRandInt(0, kMaxShift);
            const int b = LeesRandInt(0, kMaxShift);
            if (auto candidate = scrambleWith(plain, a, b, strict)) return *candidate;
            // After failures 250 to 499 the process-wide source restarts from a + b, a value from
            // 0 to 18. Later draws by other users of that source continue from there too.
            if (attempts >= kReseedFrom && attempts < kAttempts)
                randomSource().seed(static_cast<uint32_t>(a + b));
        }
        // Outside a test version nobody is asked and the search ends after one round. A yes starts
        // the count again, reseeding included.
        if (!TestVersie() || !askAnotherRound()) break;
        attempts = 0;
    }
    trace("Kodeer: Na " + std::to_string(attempts) + " pogingen geen juist woord gevonden");
    return {};
}

}  // namespace

std::string Kodeer(std::string_view cMode, std::string_view cText) {
    ZORV_ROUTINE("KODEER");
    // The first letter decides the direction; "streng" may stand anywhere in the mode. Another
    // first letter is reported and gives "".
    if (StartsWith(cMode, "K")) return scramble(cText, Contains(cMode, "streng"));
    if (StartsWith(cMode, "D")) return unscramble(cText);
    ToonMelding("VRT-SU ", "Onbekende optie bij koderen: >>" + std::string(cMode) + "<<",
                Value(AlgShellWindow()));
    return {};
}

}  // namespace zorv
