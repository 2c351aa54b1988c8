#pragma once
// The choice list: a combo box of options, an explanation and the buttons
// "Selekteer" and "Annuleer".

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gui/dialog_window.h"
#include "platform/runtime/value.h"

namespace zorv {

class ComboBox;

class frmKeuzeLijst : public DialogWindow {
    Q_OBJECT
public:
    /// A modal choice list on `owner`.
    explicit frmKeuzeLijst(WindowPtr owner = {});

    /// Fills caption, explanation (message markup) and options (texts or
    /// pairs {text, value}); item `uStart` is selected when it is a valid item number, else item 1.
    void ZetInhoud(std::string_view cTitel, std::string_view cToelichting, const Value& aOpties,
                   const Value& uStart = {});

    Q_INVOKABLE void pbSelekteer();
    Q_INVOKABLE void pbAnnuleer();

    /// After "Selekteer": the chosen item's value when it is a text, else the box's text.
    std::string cKeuzeGemaakt;
    /// After "Selekteer": the chosen item number (from 1); 0 otherwise.
    uint32_t dwKeuzeGemaakt = 0;

    ComboBox* options() const { return options_; }

private:
    ComboBox* options_ = nullptr;
};

/// The shown text of one element of an options array (a text, or the first element of a pair).
std::string optionText(const Value& option);

}  // namespace zorv
