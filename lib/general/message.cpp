/*
 * Turns a mode text and a message text into a message box, a developer trace or a progress window.
 * ToonMelding picks the owner window, builds the text with LeesHrtString and, for traces,
 * LeesPrgStack, limits its length and then chooses the window by the mode, comparing in exact
 * case. Two process-wide settings steer it: the shell window, which owns the boxes whose caller
 * gives no window, and the test-mode flag, without which traces stay hidden. Register the shell
 * window before showing messages that rely on it as owner.
 */
#include "lib/general/message.h"

#include "lib/general/diagnostic_log.h"
#include "lib/general/text_parts.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/name_chars.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "platform/ui/message_hook.h"
#include "platform/ui/shell_window.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Counted in characters, before the cut notice is added, so a text that was cut ends up somewhat
// longer than this.
constexpr size_t kMaxMessage = 4000;

// A static inside the function is ready on first use, even when another static initialiser asks
// for test mode.
bool& testMode() {
    static bool on = false;
    return on;
}

// The data-set words of a data-in-use mode ("L" + extent + data set).
std::string dataSetWords(std::string_view mode) {
    // The first character is the "L" and the second the extent, so the data set starts at the
    // third: "LBD" gives "D" and thus "personen ", "LBKl" gives the pair "Kl" and thus "klubs ".
    // Case matters, since "A" and "a" name different sets.
    const std::string third = SubStr(mode, 3, 1);
    const std::string pair = SubStr(mode, 3, 2);
    static const std::pair<const char*, const char*> single[] = {
        {"O", "opties "},
        {"D", "personen "},
        {"A", "aanvullende velden "},
        {"a", "antwoorden "},
        {"I", "inschrijvingen en uitslagen "},
        {"i", "indelingen en aanmeldingen "},
        {"V", "planning "},
        {"v", "baanindeling "},
        {"M", "memo-bladen "},
    };
    for (const auto& [code, words] : single)
        if (third == code) return words;
    if (pair == "Kl") return "klubs ";
    if (pair == "Ko") return "kompetitie poules ";
    // The backslashes keep the question marks and the bracket from forming a trigraph in compilers
    // that honour those.
    return "(" + third + " ?\?\?) ";
}

// Progress modes that continue with "SU " appear in test mode only, and those with "SU-" are
// dropped in any mode. The others may carry a countdown of three digits; without one the countdown
// stays 0.
void showProgress(std::string_view m, const std::string& text, const Value& oWindow) {
    if (StartsWith(m, "VRT-SU ") && !TestVersie()) return;
    if (StartsWith(m, "VRT-SU-")) return;
    int countdown = 0;
    std::string caption;
    // "VRT-" takes four characters, so the countdown sits in characters 5 to 7: "VRT-030-" gives
    // 30. For a trace the same digits follow "VRT-SU " and sit in characters 8 to 10, so "VRT-SU
    // 010" gives 10.
    if (Val(SubStr(m, 5, 3)) > 0) {
        countdown = static_cast<int>(Val(SubStr(m, 5, 3)));
        caption = LeesRechtsVan(m, "VRT-999-");
    } else if (StartsWith(m, "VRT-SU ") && Val(SubStr(m, 8, 3)) > 0) {
        countdown = static_cast<int>(Val(SubStr(m, 8, 3)));
        caption = Time() + " " + LeesRechtsVan(m, "VRT-SU 999");
    } else if (StartsWith(m, "VRT-SU ")) {
        caption = Time() + " " + LeesRechtsVan(m, "VRT-SU ");
    } else {
        caption = LeesRechtsVan(m, "VRT-");
    }
    // The progress window belongs to the window given, not to the shell window.
    const WindowPtr owner = asWindow(oWindow);
    ui().progressWindow({caption, text, countdown, owner.get()});
}

// Messages raised inside the platform's window classes come here.
const MessageHandler installedHandler =
    setMessageHandler([](std::string_view mode, std::string_view text, const WindowPtr& owner) {
        // Registered by the initialiser of installedHandler, which exists for that side effect; no
        // start-up code has to call it.
        ToonMelding(mode, text, owner);
    });

}  // namespace

WindowPtr AlgShellWindow() {
    return shellWindow();
}

WindowPtr AlgShellWindow(WindowPtr oWindow) {
    setShellWindow(std::move(oWindow));
    return shellWindow();
}

bool TestVersie() {
    return testMode();
}

bool TestVersie(bool lOn) {
    testMode() = lOn;
    return testMode();
}

std::string LeesHrtString(std::string_view cText) {
    return StrTran(StrTran(cText, "<.>", CRLF), "<9>", "\t");
}

std::string LeesPrgStack() {
    ZORV_ROUTINE("LEESPRGSTACK");
    std::string out;
    // Depth 2 skips this routine and the one that asked for the stack. The walk ends at the first
    // level without a name. Each later level is indented one blank further and gets an arrow, and
    // a line number of 0 is left out, as in "A(10)<.>", then two blanks and "--> B<.>".
    for (int depth = 2, k = 1;; ++depth, ++k) {
        const std::string name = AllTrim(ProcName(depth));
        if (name.empty()) break;
        if (k > 1) out += Space(k) + "--> ";
        out += name;
        if (const int line = ProcLine(depth); line != 0) out += "(" + std::to_string(line) + ")";
        out += "<.>";
    }
    return out;
}

void ToonMelding(std::string_view mode, std::string_view cMeldingTekst, const Value& oWindow) {
    ZORV_ROUTINE("TOONMELDING");
    // 1. The owner: the window given, else the shell window, else none.
    WindowPtr owner = asWindow(oWindow);
    if (!owner) owner = AlgShellWindow();

    // 2. The text, with the call stack for traces.
    std::string text;
    // "SU-" has to be tested before "SU", which it also contains. Modes that start with "SU-" or
    // "VRT-SU-" show nothing later on, so no stack is collected for them.
    if (Contains(mode, "SU-")) {
        text.clear();
    } else if (Contains(mode, "SU")) {
        text = LeesHrtString(std::string(cMeldingTekst) + "<.>" + Replicate("=", 50) + "<.>" +
                             LeesPrgStack());
    } else {
        text = LeesHrtString(cMeldingTekst);
    }

    // 3. Cut what does not fit in the box.
    // A name's kept character counts as one and is never cut in two.
    if (const size_t length = charCount(text); length > kMaxMessage) {
        ZORV_LINE();
        LogInfo("ADDINFO", "Melding inkorten van " + std::to_string(length) + " naar " +
                               std::to_string(kMaxMessage));
        // The notice carries line marks of its own and is added after the text was converted,
        // which is why the markup pass of step 4 must follow the cut.
        text = std::string(leftChars(text, kMaxMessage)) + "<.><.>" +
               "NIET ALLE INFORMATIE PAST IN HET VENSTER";
    }
    // 4. The markup once more.
    text = LeesHrtString(text);

    // 5. Dispatch on the mode.
    if (mode == "I") {
        ui().messageBox(
            {"Zorv melding", text, MB_OK | MB_ICONINFORMATION | MB_APPLMODAL, owner.get()});
    } else if (mode == "W") {
        ui().messageBox(
            {"Zorv waarschuwing", text, MB_OK | MB_ICONWARNING | MB_APPLMODAL, owner.get()});
    } else if (mode == "E") {
        ui().messageBox(
            {"Zorv foutmelding", text, MB_OK | MB_ICONERROR | MB_APPLMODAL, owner.get()});
    } else if (StartsWith(mode, "SU")) {
        // Outside test mode the trace ends here without a box, although its text and stack were
        // already built above.
        if (TestVersie() && !StartsWith(mode, "SU-"))
            ui().messageBox(
                {Time() + " Zorv verklikker", text, MB_OK | MB_ICONINFORMATION, owner.get(), true});
    } else if (StartsWith(mode, "L")) {
        // A "B" as second character means the whole file, any other character a part of it: "LBD"
        // starts the warning with "Het bestand met personen ".
        const std::string prefix =
            SubStr(mode, 2, 1) == "B" ? "Het bestand met " : "Een deel uit het bestand met ";
        const std::string shown =
            LeesHrtString(prefix + dataSetWords(mode) +
                          "is reeds in gebruik door een ander (deel van het) programma.<.><.>" +
                          std::string(cMeldingTekst));
        ui().messageBox({"Zorv waarschuwing tav in gebruik zijn van gegevens", shown,
                         MB_OK | MB_ICONWARNING, owner.get()});
    } else if (StartsWith(mode, "VRT-")) {
        showProgress(mode, text, oWindow);
    } else {
        // Reached by any mode not matched above, including a lower-case "i" or an empty mode; the
        // mode is shown between the arrows so that the faulty call can be found.
        const std::string shown =
            LeesHrtString("Vreemde mode voor ToonMelding >>" + std::string(mode) + "<<.<.><.>" +
                          std::string(cMeldingTekst));
        ui().messageBox({"Zorv melding", shown,
                         MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST, owner.get()});
    }
}

}  // namespace zorv
