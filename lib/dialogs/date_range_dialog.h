#pragma once
// The date range dialog: a from-date and a through-date (or only a from-date)
// with their week numbers; a confirmed period is remembered process-wide.

#include <string_view>

#include "lib/dialogs/date_time_notify.h"
#include "platform/gui/dialog_window.h"
#include "platform/runtime/date.h"
#include "platform/runtime/value.h"

namespace zorv {

class DateTimePicker;

class frmDatumVanTot : public DialogWindow, public DateTimeSelectionOwner {
    Q_OBJECT
public:
    /// A modal date range dialog on `owner`.
    explicit frmDatumVanTot(WindowPtr owner = {});

    /// Sets caption and explanation (message markup) and puts `dVanaf` and
    /// `dTotEnMet`, when not empty, into the pickers.
    void ZetInhoud(std::string_view cTitel, std::string_view cToelichting);
    /// Shows the week numbers of the pickers' dates.
    void ZetInhoudDataTekst();
    /// Proposes the period after the remembered one; FALSE when none is remembered.
    bool ZetInhoudDataStatic();
    /// Asks for a from-date only.
    void AlleenVanAf();
    /// Bounds the from-picker ("V") or the through-picker ("T").
    void DatumRange(Date dStart, Date dEnd, std::string_view cMode);
    /// A date changed in either picker.
    void DateTimeSelectionChanged(const DateTimeSelectionEvent& event) override;

    Q_INVOKABLE void pbTotEnMet();
    Q_INVOKABLE void pbEinde();
    Q_INVOKABLE void pbAnnuleer();

    Date dVanaf;
    Date dTotEnMet;
    bool lAnnuleer = false;

    DateTimePicker* fromPicker() const { return from_; }
    DateTimePicker* throughPicker() const { return through_; }

private:
    DateTimePicker* from_ = nullptr;
    DateTimePicker* through_ = nullptr;
    bool lAlleenVanAf = false;
};

/// The remembered from-date ("V") or through-date ("T") for an empty date;
/// with a date, remembers it and returns it.  Other calls: the empty date.
Date LeesDatumVanTot(const Value& dDatum, std::string_view cMode);

}  // namespace zorv
