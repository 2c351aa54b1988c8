/*
 * Runs a modal pick-one dialog: ZetInhoud loads the options into the combo box, and pbSelekteer
 * copies the current item into the public result fields before closing. pbAnnuleer closes without
 * touching those fields, so after a cancel dwKeuzeGemaakt still holds the 0 it started with. The
 * combo box pointer can be null, and both methods then skip the list.
 */
#include "lib/dialogs/choice_list.h"

#include "lib/dialogs/iconzorv.h"
#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/fixed_text.h"

namespace zorv {

// Unwraps nested arrays by recursing on the first element, so {{"A", 1}, 2} gives "A".
std::string optionText(const Value& option) {
    if (option.isArray()) {
        const ArrayPtr pair = option.asArray();
        return pair->empty() ? std::string() : optionText(pair->front());
    }
    return option.isString() ? option.asString() : Usual2String(option);
}

frmKeuzeLijst::frmKeuzeLijst(WindowPtr owner) : DialogWindow(std::move(owner), "frmKeuzeLijst", true) {
    options_ = control<ComboBox>(100);
    Caption("Zorv keuzescherm");
    Icon(ICONZORV());
    IconSm(ICONZORV());
}

void frmKeuzeLijst::ZetInhoud(std::string_view cTitel, std::string_view cToelichting, const Value& aOpties,
                              const Value& uStart) {
    Caption(cTitel);
    if (auto* text = control<FixedText>(103)) text->TextValue(LeesHrtString(cToelichting));
    if (!options_) return;
    options_->clear();
    const ArrayPtr items = aOpties.isArray() ? aOpties.asArray() : std::make_shared<Array>();
    for (const Value& item : *items) {
        Value value = item;
        if (item.isArray() && item.asArray()->size() > 1) value = (*item.asArray())[1];
        options_->AddItem(optionText(item), 0, value);
    }
    const double start = uStart.isNumber() ? uStart.asNumber() : 0;
    // Item numbers count from 1 but the index from 0: with three options a start of 3 gives index
    // 2, while 0 or 4 falls back to index 0.
    const bool valid = start > 0 && start <= static_cast<double>(items->size());
    options_->setCurrentIndex(items->empty() ? -1 : valid ? static_cast<int>(start) - 1 : 0);
}

void frmKeuzeLijst::pbSelekteer() {
    if (options_) {
        const Value value = options_->GetItemValue(options_->CurrentItemNo());
        // For a pair such as {"Text", 7} the value is no text, so the shown text is taken instead.
        cKeuzeGemaakt = value.isString() ? value.asString() : options_->TextValue();
        dwKeuzeGemaakt = static_cast<uint32_t>(options_->CurrentItemNo());
    }
    EndDialog();
}

void frmKeuzeLijst::pbAnnuleer() {
    EndDialog();
}

}  // namespace zorv
