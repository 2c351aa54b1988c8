/*
 * Lets the user move options between two lists and keeps the outcome in one text, cKeuzeGemaakt.
 * ZetInhoud stores the options and the start selection; after that each move first changes the
 * text and then has ZetInhoudLijsten rebuild both panes from it, so the panes hold no state of
 * their own. Moves come from the buttons, from a changed selection (ListBoxSelect) or from a click
 * on an entry already selected (clicked). The flag movedByClick_ keeps one click from moving two
 * entries.
 */
#include "lib/dialogs/two_pane_choice.h"

#include <QEvent>
#include <algorithm>

#include "lib/dialogs/iconzorv.h"
#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/list_box.h"
#include "platform/gui/push_button.h"

namespace zorv {
namespace {

// The text and the code of an option row.
std::pair<std::string, std::string> row(const Value& option) {
    // An option that is no array gives two empty texts, and a missing cell gives an empty text, so
    // callers need no checks.
    if (!option.isArray()) return {};
    const Array& a = *option.asArray();
    const auto text = [](const Value& v) { return v.isString() ? v.asString() : Usual2String(v); };
    return {a.size() > 0 ? text(a[0]) : std::string(), a.size() > 1 ? text(a[1]) : std::string()};
}

}  // namespace

std::vector<std::string> selectionEntries(std::string_view selection) {
    std::vector<std::string> out;
    if (selection.empty()) return out;
    // The first character is skipped unread as the marker: "|A|B|" gives A and B, and "|" gives no
    // entries.
    std::string_view rest = selection.substr(1);
    while (!rest.empty()) {
        const size_t bar = rest.find('|');
        out.emplace_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest = rest.substr(bar + 1);
    }
    return out;
}

std::string withoutEntry(std::string_view selection, std::string_view code) {
    if (selection.empty()) return {};
    size_t start = 1;
    while (start < selection.size()) {
        const size_t bar = selection.find('|', start);
        if (bar == std::string_view::npos) break;
        // The whole entry must match. Taking 1 out of "|1|10|" joins "|" and "10|" into "|10|";
        // the bar before the entry stays and the one after it goes.
        if (selection.substr(start, bar - start) == code)
            return std::string(selection.substr(0, start)) + std::string(selection.substr(bar + 1));
        start = bar + 1;
    }
    return std::string(selection);
}

frmKeuzeTweeLuik::frmKeuzeTweeLuik(WindowPtr owner) : DialogWindow(std::move(owner), "frmKeuzeTweeLuik", true) {
    left_ = control<ListBox>(100);
    right_ = control<ListBox>(101);
    Caption("Maak Uw keuze");
    Icon(ICONZORV());
    IconSm(ICONZORV());
    PostInit();
}

void frmKeuzeTweeLuik::PostInit() {
    for (ListBox* pane : {left_, right_}) {
        if (!pane) continue;
        // Mouse events of an item view arrive at its viewport, so a filter on the list itself
        // would miss the press.
        pane->viewport()->installEventFilter(this);
        connect(pane, &QAbstractItemView::clicked, this,
                [this, pane](const QModelIndex& index) { clicked(*pane, index.row()); });
    }
    // Only test mode offers the codes.
    if (!TestVersie())
        if (Control* b = control(106)) b->widget()->hide();
}

void frmKeuzeTweeLuik::ZetInhoud(std::string_view cTitel, std::string_view cToelichting, const Value& aOpties,
                                 const Value& uStart) {
    aKeuzeOpties = aOpties;
    // A start text needs its leading marker: with "A|B|" the A would be taken for the marker and
    // lost.
    cKeuzeGemaakt = Empty(uStart) ? "|" : (uStart.isString() ? uStart.asString() : Usual2String(uStart));
    Caption(cTitel);
    if (auto* t = control<FixedText>(109)) t->TextValue(LeesHrtString(cToelichting));
    ZetInhoudLijsten();
}

std::string frmKeuzeTweeLuik::shown(const std::string& text, const std::string& code) const {
    return lInklKode ? code + " " + text : text;
}

void frmKeuzeTweeLuik::ZetInhoudLijsten() {
    if (!left_ || !right_) return;
    left_->ClearAll();
    right_->ClearAll();
    const Array none;
    // Without an option array both panes stay empty, and each code in the selection is reported as
    // not found.
    const Array& options = aKeuzeOpties.isArray() ? *aKeuzeOpties.asArray() : none;

    std::string r = cKeuzeGemaakt.empty() ? std::string() : cKeuzeGemaakt.substr(1);
    while (!Empty(Value(r))) {
        // The right pane follows the order of the selection text, not that of the options. An
        // unknown code is reported and left out of the pane, but it stays in cKeuzeGemaakt.
        const std::string c = LeesLinksVan(r, "|");
        const auto found = std::find_if(options.begin(), options.end(),
                                        [&](const Value& o) { return row(o).second == c; });
        if (found != options.end()) {
            const auto [text, code] = row(*found);
            // The code travels along as the item's value; the move methods read it back from
            // there, so the displayed text may change freely.
            right_->AddItem(shown(text, code), 0, code);
        } else {
            ToonMelding("SU",
                        "Optie " + LeesMarkString(c) + " niet gevonden in keuzemogelijkheden.<.><.>" +
                            Array2String(aKeuzeOpties) + "<.><.>" + cKeuzeGemaakt,
                        handle());
        }
        r = LeesRechtsVan(r, "|");
    }
    if (right_->ItemCount() > 0) right_->setCurrentRow(0);

    // Whole entries are compared, so that codes such as 1 and 10 both work.
    const std::vector<std::string> chosen = selectionEntries(cKeuzeGemaakt);
    // The left pane keeps the order of the options, so an option moved back returns to its old
    // place.
    for (const Value& o : options) {
        const auto [text, code] = row(o);
        if (std::find(chosen.begin(), chosen.end(), code) == chosen.end()) left_->AddItem(shown(text, code), 0, code);
    }
    if (left_->ItemCount() > 0) left_->setCurrentRow(0);
}

void frmKeuzeTweeLuik::choose(const std::string& code) {
    cKeuzeGemaakt += code + "|";
    ZetInhoudLijsten();
}

void frmKeuzeTweeLuik::unchoose(const std::string& code) {
    cKeuzeGemaakt = withoutEntry(cKeuzeGemaakt, code);
    ZetInhoudLijsten();
}

bool frmKeuzeTweeLuik::eventFilter(QObject* watched, QEvent* event) {
    // Each press starts a new click. If it changes the selection, ListBoxSelect runs and sets the
    // flag before clicked() is reached; if the entry was already selected, the flag stays false
    // and clicked() does the move.
    if (event->type() == QEvent::MouseButtonPress) movedByClick_ = false;
    return DialogWindow::eventFilter(watched, event);
}

void frmKeuzeTweeLuik::clicked(ListBox& pane, int row) {
    // Rows count from 0 and CurrentItemNo from 1, hence the + 1.
    if (movedByClick_ || row < 0 || row + 1 != pane.CurrentItemNo()) return;
    // Code and side are copied now because the queued call runs later. Qt drops that call if the
    // window is destroyed first.
    const std::string code = pane.GetItemValue(row + 1).asString();
    const bool fromLeft = &pane == left_;
    // Once the list has finished with the click, so that the rebuilt panes count as no choice of the user.
    QMetaObject::invokeMethod(
        this,
        [this, code, fromLeft] {
            if (fromLeft)
                choose(code);
            else
                unchoose(code);
        },
        Qt::QueuedConnection);
}

void frmKeuzeTweeLuik::ListBoxSelect(const ControlEvent& event) {
    DialogWindow::ListBoxSelect(event);
    movedByClick_ = true;
    auto* list = dynamic_cast<ListBox*>(&event.control());
    if (!list || list->CurrentItemNo() == 0) return;
    // A copy is needed, as choose() and unchoose() clear the list that the value comes from.
    const std::string code = list->GetItemValue(list->CurrentItemNo()).asString();
    if (event.NameSym() == "LBLUIKLINKS")
        choose(code);
    else if (event.NameSym() == "LBLUIKRECHTS")
        unchoose(code);
}

void frmKeuzeTweeLuik::pbNaarRechts() {
    if (left_ && left_->CurrentItemNo() > 0) choose(left_->GetItemValue(left_->CurrentItemNo()).asString());
}

void frmKeuzeTweeLuik::pbNaarLinks() {
    if (right_ && right_->CurrentItemNo() > 0) unchoose(right_->GetItemValue(right_->CurrentItemNo()).asString());
}

void frmKeuzeTweeLuik::pbNaarRechtsAlles() {
    // Starting from "|" drops the earlier order of choosing; all codes now follow the order of the
    // options.
    cKeuzeGemaakt = "|";
    if (aKeuzeOpties.isArray())
        for (const Value& o : *aKeuzeOpties.asArray()) cKeuzeGemaakt += row(o).second + "|";
    ZetInhoudLijsten();
}

void frmKeuzeTweeLuik::pbNaarLinksAlles() {
    cKeuzeGemaakt = "|";
    ZetInhoudLijsten();
}

void frmKeuzeTweeLuik::pbTestVersie() {
    lInklKode = !lInklKode;
    ZetInhoudLijsten();
}

void frmKeuzeTweeLuik::pbEinde() {
    EndDialog();
}

void frmKeuzeTweeLuik::pbAnnuleer() {
    // The empty text tells the caller of a cancel, while "|" means that the user ended with
    // nothing chosen.
    cKeuzeGemaakt.clear();
    EndDialog();
}

}  // namespace zorv
