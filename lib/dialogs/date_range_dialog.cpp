/*
 * Lets the user pick a from-date and a through-date, or a from-date alone after AlleenVanAf. The
 * period lives in dVanaf and dTotEnMet: ZetInhoud copies them into the pickers, and pbEinde copies
 * the pickers back once the dates pass its checks. A confirmed period also goes through
 * LeesDatumVanTot into a static, from which ZetInhoudDataStatic derives the next proposal. Call
 * ZetInhoudDataStatic before ZetInhoud, or the proposal does not reach the pickers.
 */
#include "lib/dialogs/date_range_dialog.h"

#include "lib/dialogs/iconzorv.h"
#include "lib/general/dates.h"
#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/gui/date_time_picker.h"
#include "platform/gui/fixed_text.h"

namespace zorv {
namespace {

struct RememberedPeriod {
    Date from;
    Date through;
};

RememberedPeriod& remembered() {
    static RememberedPeriod p;
    return p;
}

void hideControl(GuiWindow& w, int id) {
    if (Control* c = w.control(id)) c->widget()->hide();
}

}  // namespace

// The value decides between reading and storing; a call that fits neither leaves the remembered
// dates as they were and shows a message.
Date LeesDatumVanTot(const Value& dDatum, std::string_view cMode) {
    RememberedPeriod& p = remembered();
    const bool empty = Empty(dDatum);
    if (cMode == "V" && empty) return p.from;
    if (cMode == "T" && empty) return p.through;
    if (cMode == "V" && dDatum.isDate()) return p.from = dDatum.asDate();
    if (cMode == "T" && dDatum.isDate()) return p.through = dDatum.asDate();
    ToonMelding("SU", "Onvoorziene aanroep.");
    return {};
}

frmDatumVanTot::frmDatumVanTot(WindowPtr owner) : DialogWindow(std::move(owner), "frmDatumVanTot", true) {
    from_ = control<DateTimePicker>(100);
    through_ = control<DateTimePicker>(101);
    for (DateTimePicker* p : {from_, through_}) {
        if (!p) continue;
        p->Format("ddd dd MMM yyy");
        // For a picker that does not handle its own notifications this ends in
        // DateTimeSelectionChanged, which refreshes the week texts.
        connect(p, &QDateTimeEdit::dateChanged, this, [this, p] { ControlNotify(*this, *p, DTN_DATETIMECHANGE); });
    }
    Caption("Datum range ingeven");
    Icon(ICONZORV());
    IconSm(ICONZORV());
}

void frmDatumVanTot::ZetInhoud(std::string_view cTitel, std::string_view cToelichting) {
    Caption(cTitel);
    if (auto* t = control<FixedText>(107)) t->TextValue(LeesHrtString(cToelichting));
    if (from_ && !dVanaf.isNull()) from_->SelectedDate(dVanaf);
    if (through_ && !dTotEnMet.isNull()) through_->SelectedDate(dTotEnMet);
    // dateChanged is not emitted when a picker's date stays the same, so the week texts are set
    // here in any case.
    ZetInhoudDataTekst();
}

void frmDatumVanTot::ZetInhoudDataTekst() {
    if (auto* t = control<FixedText>(105); t && from_) t->TextValue(LeesDatum(from_->SelectedDate(), "|WK_|"));
    if (lAlleenVanAf) return;
    if (auto* t = control<FixedText>(106); t && through_)
        t->TextValue(LeesDatum(through_->SelectedDate(), "|WK_|"));
}

void frmDatumVanTot::DateTimeSelectionChanged(const DateTimeSelectionEvent&) {
    ZetInhoudDataTekst();
}

// Keeps the length of the remembered period: 1 to 7 March gives 8 to 14 March. With only the
// through-date remembered, the proposal runs from 8 to 15 March.
bool frmDatumVanTot::ZetInhoudDataStatic() {
    const Date from = LeesDatumVanTot(Value(), "V");
    const Date through = LeesDatumVanTot(Value(), "T");
    if (through.isNull()) return false;
    dVanaf = through.addDays(1);
    dTotEnMet = from.isNull() ? dVanaf.addDays(7) : dVanaf.addDays(through.julian() - from.julian());
    return true;
}

// From here on ZetInhoudDataTekst skips the through-date's text, and pbEinde neither checks nor
// stores a through-date.
void frmDatumVanTot::AlleenVanAf() {
    lAlleenVanAf = true;
    for (int id : {101, 102, 106, 108, 109}) hideControl(*this, id);
}

void frmDatumVanTot::DatumRange(Date dStart, Date dEnd, std::string_view cMode) {
    DateTimePicker* p = cMode == "V" ? from_ : cMode == "T" ? through_ : nullptr;
    // The mode is tested apart from the pointer, so a valid mode whose picker is absent passes
    // silently instead of being reported as unknown.
    if (cMode != "V" && cMode != "T") {
        ToonMelding("SU", "cMode niet voorzien: " + LeesMarkString(cMode), handle());
        return;
    }
    if (p) setPickerRange(*p, dStart, dEnd);
}

void frmDatumVanTot::pbTotEnMet() {
    if (through_ && from_) through_->SelectedDate(from_->SelectedDate());
    dTotEnMet = dVanaf;
    ZetInhoudDataTekst();
}

// Reads the pickers into locals first and reports only the first check that fails. Equal dates
// pass, giving a period of one day.
void frmDatumVanTot::pbEinde() {
    const Date from = from_ ? from_->SelectedDate() : Date();
    const Date through = (!lAlleenVanAf && through_) ? through_->SelectedDate() : Date();
    const char* complaint = nullptr;
    if (from.isNull())
        complaint = lAlleenVanAf ? "Datum is niet juist.<.><.>Inlezen van datum wordt niet be\xEBindigd."
                                 : "Start-datum is niet juist.<.><.>Inlezen data wordt niet be\xEBindigd.";
    else if (!lAlleenVanAf && through.isNull())
        complaint = "Eind-datum is niet juist.<.><.>Inlezen data wordt niet be\xEBindigd.";
    else if (!lAlleenVanAf && from > through)
        complaint = "Einddatum moet liggen na op of startdatum.";
    if (complaint) {
        ToonMelding("W", complaint, handle());
        setFocus();
        // The dialog stays open for a correction, and this call has changed neither the fields nor
        // the remembered period.
        return;
    }
    dVanaf = from;
    LeesDatumVanTot(dVanaf, "V");
    // With only a from-date asked for, the remembered through-date keeps its earlier value.
    if (!lAlleenVanAf) {
        dTotEnMet = through;
        LeesDatumVanTot(dTotEnMet, "T");
    }
    EndDialog();
}

void frmDatumVanTot::pbAnnuleer() {
    // Tells the caller that the dates in the fields were not confirmed.
    lAnnuleer = true;
    EndDialog();
}

}  // namespace zorv
