/*
 * Runs one mail through an EMail object: check, logon, fill, send, logoff. Each failure only sets
 * the text in result, so the decision to show it is made once, at the end.
 */
#include "lib/mail/stuur_mail.h"

#include "lib/general/message.h"
#include "lib/mail/email.h"
#include "lib/mail/mail_parameters.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"

namespace zorv {

std::string StuurMail(const Value& uAan, std::string_view cOnderwerp, std::string_view cTekst,
                      const Value& aBijlagen, std::string_view cOpties) {
    ZORV_ROUTINE("STUURMAIL");
    std::string result;
    // The empty array leaves the kept parameters as they are and just fetches them.
    EMail mail(StuurMailParameters(Value(Array{})));
    if (!mail.lIsMailEnabled) {
        result = "EMail verzenden op deze computer is op deze wijze niet mogelijk.<.><.>EMail is niet gestuurd.";
    } else if (!mail.Logon("", "")) {
        result = "EMail programma kon niet worden geopend.<.><.>EMail is niet gestuurd.";
    } else {
        // A single address becomes one pair in which it serves as both display name and address.
        mail.aRecipients =
            uAan.isString() ? Value::array({Value::array({uAan, uAan})}) : uAan;
        mail.cSubject = cOnderwerp;
        mail.cNoteText = cTekst;
        mail.aFileNames = aBijlagen.isArray() ? aBijlagen : Value(Array{});
        mail.lSendWithoutUserAction = Contains(cOpties, "STIL");
        if (!mail.Send()) result = "EMail kon niet worden verstuurd.";
        // Runs after a failed send too, since the logon succeeded.
        mail.Logoff();
    }
    if (!result.empty() && (!Contains(cOpties, "STIL") || Contains(cOpties, "toonmelding"))) {
        ZORV_LINE();
        ToonMelding("W", result);
    }
    return result;
}

}  // namespace zorv
