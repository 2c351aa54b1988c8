/*
 * Asks the user something in one of three ways, picked by the type of uKeuzeOpties and, for an
 * array, by the first character of uStart. A text leads to a message box and a word as answer, an
 * array to the two-pane dialog or to the choice list. Callers must therefore expect a text or a
 * number, depending on what they passed. An option of another type gives a message and an empty
 * text.
 */
#include "lib/dialogs/question.h"

#include <cstdint>

#include "lib/dialogs/choice_list.h"
#include "lib/dialogs/two_pane_choice.h"
#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/runtime/activation.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// The box flags of an option word; nothing for a text that is no option word.
std::optional<uint32_t> boxFlags(std::string_view word) {
    if (word == "JANEE") return MB_YESNO | MB_ICONQUESTION;
    // The same box as JANEE, but with the second button, No, as the default.
    if (word == "NEEJA") return MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    if (word == "JANEEANN") return MB_YESNOCANCEL | MB_ICONQUESTION;
    if (word == "NEEJAANN") return MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;
    return std::nullopt;
}

std::string answerWord(int answer) {
    switch (answer) {
        case IDYES:
            return "JA";
        case IDNO:
            return "NEE";
        case IDCANCEL:
            return "ANN";
        default:
            return {};
    }
}

bool asksTwoPanes(const Value& uStart) {
    // Emptiness is tested first, because front() on an empty string is undefined.
    if (!uStart.isString() || uStart.asString().empty()) return false;
    const char first = uStart.asString().front();
    return first == '|' || std::string(1, first) == ChrScheid();
}

}  // namespace

Value LeesKeuze(std::string_view cTitel, std::string_view cToelichting, const Value& uKeuzeOpties,
                const Value& uStart, const Value& oOwner) {
    ZORV_ROUTINE("LEESKEUZE");
    WindowPtr owner = asWindow(oOwner);
    if (!owner) owner = AlgShellWindow();

    if (uKeuzeOpties.isString()) {
        const std::string& word = uKeuzeOpties.asString();
        std::optional<uint32_t> flags = boxFlags(word);
        if (!flags) {
            ZORV_LINE();
            ToonMelding("SU", "Onverwachte waarde voor uKeuzeOpties: >>" + word + "<<.");
            // An unknown word is reported, but the question is still asked, as a plain yes/no box.
            // An empty text also ends up here.
            flags = boxFlags("JANEE");
        }
        const int answer = ui().messageBox({std::string(cTitel), LeesHrtString(cToelichting),
                                            *flags | kQuestionBoxFlags, owner.get()});
        return answerWord(answer);
    }
    if (uKeuzeOpties.isArray()) {
        // The dialogs get the caller's owner itself, not the shell window.
        const WindowPtr given = asWindow(oOwner);
        if (asksTwoPanes(uStart)) {
            frmKeuzeTweeLuik dlg(given);
            dlg.ZetInhoud(cTitel, cToelichting, uKeuzeOpties, uStart);
            dlg.Show();
            // The answer is read straight after Show(), so this relies on Show() returning when
            // the dialog is finished.
            return dlg.cKeuzeGemaakt;
        }
        const Array& options = *uKeuzeOpties.asArray();
        ChoiceRequest request{std::string(cTitel), LeesHrtString(cToelichting), {}, 0, given.get()};
        for (const Value& o : options) request.choices.push_back(optionText(o));
        const double start = uStart.isNumber() ? uStart.asNumber() : 0;
        // Compared as double before the cast, since converting a number too large for int is
        // undefined. With 5 options, start 3 stays 3, while 0 or 6 becomes 1; without options it
        // is 0.
        const bool valid = start > 0 && start <= static_cast<double>(options.size());
        request.start = options.empty() ? 0 : valid ? static_cast<int>(start) : 1;
        return ui().choose(request);
    }
    ZORV_LINE();
    // Texts were handled above, so the empty case here concerns values such as an unset one.
    ToonMelding(
        "SU", Empty(uKeuzeOpties) ? "uKeuzeOpties is leeg" : "Onverwachte optie voor uKeuzeOpties");
    return Value("");
}

}  // namespace zorv
