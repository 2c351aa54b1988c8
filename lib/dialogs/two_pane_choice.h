#pragma once
// The two-pane choice: options not chosen yet on the left, the chosen ones on
// the right in the order of choosing; the result is a selection text of
// codes, each followed by "|", after a marker character.

#include <string>
#include <string_view>

#include "platform/gui/dialog_window.h"
#include "platform/runtime/value.h"

namespace zorv {

class ListBox;

class frmKeuzeTweeLuik : public DialogWindow {
    Q_OBJECT
public:
    /// A modal two-pane choice on `owner`.
    explicit frmKeuzeTweeLuik(WindowPtr owner = {});

    /// Fills caption, explanation (message markup), options (rows {text, code})
    /// and the start selection ("|" when empty).
    void ZetInhoud(std::string_view cTitel, std::string_view cToelichting, const Value& aOpties,
                   const Value& uStart = {});
    /// Rebuilds both panes from the options and the selection text.
    void ZetInhoudLijsten();
    /// A selection made by the user in either pane moves that option.
    void ListBoxSelect(const ControlEvent& event) override;

    Q_INVOKABLE void pbNaarRechts();
    Q_INVOKABLE void pbNaarLinks();
    Q_INVOKABLE void pbNaarRechtsAlles();
    Q_INVOKABLE void pbNaarLinksAlles();
    Q_INVOKABLE void pbTestVersie();
    Q_INVOKABLE void pbEinde();
    Q_INVOKABLE void pbAnnuleer();

    /// The selection text; the empty text after "Annuleer".
    std::string cKeuzeGemaakt = "|";

    ListBox* left() const { return left_; }
    ListBox* right() const { return right_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PostInit();
    /// A click on the entry that was already selected changes no selection: it moves the entry too.
    void clicked(ListBox& pane, int row);
    /// Appends a code to the selection.
    void choose(const std::string& code);
    /// Takes the first entry equal to the code out of the selection.
    void unchoose(const std::string& code);
    std::string shown(const std::string& text, const std::string& code) const;

    Value aKeuzeOpties;
    bool lInklKode = false;
    ListBox* left_ = nullptr;
    ListBox* right_ = nullptr;
    bool movedByClick_ = false;
};

/// The entries of a selection text: the codes between its bars, after the
/// marker (a last code without its closing bar included).
std::vector<std::string> selectionEntries(std::string_view selection);
/// The selection text without its first entry equal to `code`; unchanged when there is none.
std::string withoutEntry(std::string_view selection, std::string_view code);

}  // namespace zorv
