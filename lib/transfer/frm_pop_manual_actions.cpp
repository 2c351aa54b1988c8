// The mail actions of the POP3 window: delete, delete all, export, forward,
// send back, and the test-mode header and connection traces.

#include <cmath>

#include "lib/dialogs/line_input.h"
#include "lib/dialogs/question.h"
#include "lib/general/directory_stack.h"
#include "lib/general/dutch_checks.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/mail/stuur_mail.h"
#include "lib/transfer/frm_pop_manual.h"
#include "lib/transfer/pop_manual_busy.h"
#include "platform/mail/pop_client.h"
#include "platform/runtime/date.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {

// Deletes the selected mail in steps: question, DeleteMail, entry in deleted_, then a new fetch
// through ZetInhoud. The fetch is left out when the previous one was slow and the user declines
// another.
void frmPopManual::pbVerwijder() {
    if (busy_) return;
    PopMailRow* row = selectedRow();
    if (!row) {
        ToonMelding("I", "U moet eerst een mail selekteren voordat U iets kunt verwijderen.",
                    Value(handle()));
        return;
    }
    // The number is copied because it is needed after the question. row and m are not used once
    // that dialog has opened, so they need not outlive it.
    const int n = row->number;
    const CEmail& m = row->mail;
    // Without a MailDate the text comes from the Date header itself, so the question can still
    // show a date.
    const std::string date = m.MailDate.isNull() ? m.GetMailHeaderInfo("Date", ", ")
                                                 : DToC(m.MailDate) + " " + m.MailTime;
    const std::string question = "Wilt U de volgende mail van de server verwijderen ?<.><.>" +
                                 std::string("Onderwerp:<.><9>") + m.Subject + "<.>" +
                                 "Afzender:<.><9>" + m.FromName + " <" + m.FromAddress + "><.>" +
                                 "Datum:<.><9>" + date + "<.>";
    if (LeesKeuze("Mail verwijderen", question, Value("NEEJA"), Value(""), Value(handle()))
            .asString() != "JA")
        return;
    bool deleted = false;
    {
        // The inner block limits Busy to the server call: it is destroyed before the messages
        // below and before ZetInhoud runs.
        Busy busy(*this);
        // A missing pop_ leaves deleted false and so takes the same path as a delete that failed.
        deleted = pop_ && pop_->DeleteMail(n);
    }
    if (!deleted) {
        stopFetch_ = false;
        ToonMelding("W", "De mail kon niet verwijderd worden.", Value(handle()));
        return;
    }
    deleted_.insert(n);
    // Below 20 seconds the list is fetched again without asking. After a fetch of 12.4 seconds
    // refresh is true at once; after 34.6 the user is asked, and the text names 35 seconds because
    // llround rounds to the nearest whole number.
    bool refresh = lastDuration_ < 20.0;
    if (!refresh) {
        const std::string seconds = std::to_string(std::llround(lastDuration_));
        refresh = LeesKeuze("Inhoud opnieuw ?",
                            "De vorige maal duurde het ophalen van de inhoud " + seconds +
                                " seconden.<.><.>Moet de inhoud van de lijst desondanks opnieuw "
                                "opgehaald worden ?",
                            Value("JANEE"), Value(""), Value(handle()))
                      .asString() == "JA";
    }
    if (!refresh) {
        stopFetch_ = false;  // no fetch follows that a close could stop
        return;
    }
    ToonMelding("I",
                "Mail is verwijderd en zal bij opnieuw ophalen mails wellicht nog als NIET "
                "AANWEZIG getoond worden totdat mail-server de mail definitief heeft verwijderd.",
                Value(handle()));
    ZetInhoud();
}

void frmPopManual::pbVerwijderAlles() {
    if (busy_ || !pop_) return;
    // The numbers are taken once, before both questions, so the count the user confirms is the
    // size of the list the loop works through.
    const std::vector<int> numbers = numbersOnServer();
    const std::string count = std::to_string(numbers.size());
    if (LeesKeuze("Alle mails verwijderen",
                  "Wilt U ALLE " + count + " mails van de server verwijderen ?", Value("NEEJA"),
                  Value(""), Value(handle()))
            .asString() != "JA")
        return;
    if (LeesKeuze("Alle mails verwijderen",
                  "Wilt U werkelijk ALLE " + count + " mails van de server verwijderen ?",
                  Value("NEEJA"), Value(""), Value(handle()))
            .asString() != "JA")
        return;
    {
        Busy busy(*this);
        int done = 0;
        // Runs from the last number to the first. pop_ is tested on each turn because pumpEvents
        // can run handlers that drop the connection; the loop then ends instead of using a null
        // pointer.
        for (auto it = numbers.rbegin(); it != numbers.rend() && pop_; ++it) {
            // A number enters deleted_ only when DeleteMail reported success; a failure does not
            // end the loop.
            if (pop_->DeleteMail(*it)) deleted_.insert(*it);
            status("Mail " + std::to_string(++done) + " van " + count + " verwijderd ...");
            ui().pumpEvents();
        }
    }
    ToonMelding("I",
                "Alle mails zijn verwijderd eventueel ziet U er nog een aantal terug nog als NIET "
                "AANWEZIG.<.><.>Dit duurt totdat mail-server de mails definitief heeft verwijderd.",
                Value(handle()));
    ZetInhoud();
}

void frmPopManual::pbExport() {
    if (busy_) return;
    // The mail is held in a local object, so a selection that changes while the dialogs are open
    // does not change what is exported.
    const CEmail mail = GetCurrentEMail();
    if (mail.IsEmpty()) {
        ToonMelding("I", "U moet eerst een mail selekteren voordat U kunt exporteren.",
                    Value(handle()));
        return;
    }
    // The folder outlives the call: a folder chosen below is proposed again at the next export.
    if (cExportDir.empty()) cExportDir = CurDriveDir();
    std::string answer =
        LeesKeuze("Export maken",
                  "Wilt U export maken naar " + cExportDir +
                      " ?<.><.>Klik op NEE om andere uitvoer map/directory in te voeren.<.>Klik "
                      "op ANNULEER om geen export te maken.",
                  Value("JANEEANN"), Value(""), Value(handle()))
            .asString();
    // Choosing a folder turns the answer into JA. Cancelling the folder dialog leaves it at NEE,
    // which the test below treats like ANNULEER, and cExportDir keeps its old value.
    if (answer == "NEE") {
        // The calls with "." and "<" bracket the folder dialog. Keep them paired: a return placed
        // between them would skip the second one.
        DirChangeStatic(".");
        FileDialogRequest request;
        request.chooseFolder = true;
        request.caption = "Uitvoer map tbv EMail export.";
        request.folder = cExportDir;
        request.owner = handle().get();
        const auto folder = ui().fileDialog(request);
        if (folder && !folder->empty()) {
            cExportDir = *folder;
            answer = "JA";
        }
        DirChangeStatic("<");
    }
    if (answer != "JA") return;
    if (!mail.ExportMail(cExportDir)) return;
    if (TestVersie())
        ToonMelding("SU",
                    "Export is gemaakt van mail van " + DToS(mail.MailDate) + mail.MailTime + ".",
                    Value(handle()));
    else
        ToonMelding("I", "Export is gemaakt.", Value(handle()));
}

// Returns whether the address may be used and shows the fault itself, so callers just return on
// false. The second test runs only when ValidMail found nothing, which keeps the first fault as
// the one shown.
bool frmPopManual::usableAddress(const std::string& address) {
    std::string fault = ValidMail(address);
    // One address only: a list separator would send the mail to more addresses.
    if (fault.empty() && !CEmail::isUsableAddress(address))
        fault = "EMail adres mag geen komma, puntkomma of haken bevatten.";
    if (fault.empty()) return true;
    ToonMelding("E",
                "Het adres " + address +
                    " is niet juist.<.><.>De mail wordt niet doorgestuurd.<.><.>" + fault,
                Value(handle()));
    return false;
}

// The nested array holds one recipient, with the address in both places of the pair. Forwarding
// and sending back share this method, so both get the "Fw: " subject.
void frmPopManual::sendMail(const CEmail& mail, const std::string& address) {
    StuurMail(Value::array({Value::array({Value(address), Value(address)})}), "Fw: " + mail.Subject,
              LeesHrtString(mail.ClassInfo()), Value(), "");
}

void frmPopManual::pbDoorsturen() {
    if (busy_) return;
    // The trimmed input is stored before it is checked, so a rejected address comes back as the
    // proposal and can be corrected.
    forwardAddress_ = AllTrim(LeesRegel("Mail adres", forwardAddress_, "", Value(handle())));
    if (!usableAddress(forwardAddress_)) return;
    const CEmail mail = GetCurrentEMail();
    if (mail.IsEmpty()) {
        ToonMelding("E", "Selekteer een goed gevulde mail om deze op te kunnen halen.",
                    Value(handle()));
        return;
    }
    sendMail(mail, forwardAddress_);
}

void frmPopManual::pbTerugsturen() {
    if (busy_) return;
    const CEmail mail = GetCurrentEMail();
    if (mail.IsEmpty()) {
        ToonMelding("E", "Selekteer een goed gevulde mail om deze op te kunnen halen.",
                    Value(handle()));
        return;
    }
    // This replaces the address kept for forwarding: the next pbDoorsturen proposes this sender.
    forwardAddress_ = mail.FromAddress;
    if (!usableAddress(forwardAddress_)) return;
    sendMail(mail, forwardAddress_);
}

// Has no busy_ test, unlike the other mail actions: it only reads the selected row and does not
// use the connection.
void frmPopManual::pbMailHeaderInfo() {
    PopMailRow* row = selectedRow();
    if (!row) {
        ToonMelding("I", "U moet eerst een mail selekteren voordat de header getoond kan worden.",
                    Value(handle()));
        return;
    }
    ToonMelding("SU", row->mail.MailHeader, Value(handle()));
}

// pop_ can be null here; host and user name are then shown empty.
void frmPopManual::pbTestVersie() {
    ToonMelding("SU",
                "Host:<9><9>" + (pop_ ? pop_->RemoteHost : std::string()) + "<.>" + "UserName:<9>" +
                    (pop_ ? pop_->UserName : std::string()) + "<.>" + "<.>" + "CurDir:<9><9>" +
                    CurDriveDir() + "<.>",
                Value(handle()));
}

}  // namespace zorv
