// Reading, finding and deleting mail: the Simple MAPI inbox ("M"), a folder of
// exported mail files ("E") and a POP3 mailbox ("P").

#include <memory>

#include "lib/dialogs/question.h"
#include "lib/general/directory_rows.h"
#include "lib/general/directory_stack.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/mail/email.h"
#include "platform/mail/pop_client.h"
#include "platform/mapi/mapi_bridge.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// The empty line that closes the header. Only line ends of the CRLF kind match, so a file with
// bare line feeds has no header end for readExportFile.
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr size_t kMessageIdSize = 64;

enum class Key { First, Id, Next, Other };

// The words are case-sensitive. FIRST and NEXT must match whole, while for ID the first two
// characters are enough, the rest being the id: "ID7" gives Key::Id and "next" gives Key::Other. A
// shorter text is no problem, as substr stops at the end.
Key keyOf(std::string_view cZoek) {
    if (cZoek == "FIRST") return Key::First;
    if (cZoek.substr(0, 2) == "ID") return Key::Id;
    if (cZoek == "NEXT") return Key::Next;
    return Key::Other;
}

// The value of the first line of `header` that begins with `label`, trimmed.
std::string lineValue(std::string_view header, std::string_view label) {
    size_t pos = 0;
    while (pos <= header.size()) {
        size_t eol = header.find("\r\n", pos);
        if (eol == std::string_view::npos) eol = header.size();
        const std::string_view line = header.substr(pos, eol - pos);
        if (line.substr(0, label.size()) == label) return AllTrim(line.substr(label.size()));
        pos = eol + 2;
    }
    return {};
}

// Maps a null pointer to an empty text, since making a std::string from a null pointer is
// undefined.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

// The Message-ID of a header, matched at a line start in any letter case.
std::string messageId(std::string_view header) {
    // The search runs in the upper-case copy but the value is cut from the header itself, so the
    // id keeps its own letter case. This needs Upper to keep every character in its position.
    const std::string upper = Upper(header);
    size_t pos = 0;
    while (pos < upper.size()) {
        if (upper.compare(pos, 11, "MESSAGE-ID:") == 0) {
            const size_t eol = header.find("\r\n", pos);
            // 11 is the length of the label. For "Message-ID: abc" at position 0 the line ends at
            // 15, so 15 - 0 - 11 = 4 characters are taken and trimmed to "abc". Without a line end
            // the rest of the header is used.
            return AllTrim(
                header.substr(pos + 11, eol == std::string_view::npos ? eol : eol - pos - 11));
        }
        const size_t eol = upper.find("\r\n", pos);
        if (eol == std::string::npos) break;
        pos = eol + 2;
    }
    return {};
}

}  // namespace

void EMail::initReadingSource(const Value& aMailParameters) {
    ZORV_ROUTINE("EMAIL:INIT");
    const ArrayPtr par = aMailParameters.asArray();
    if (!par || par->empty()) return;
    const Value server = par->size() > 1 ? (*par)[1] : Value();
    if (cSource == "E") {
        if (!server.isString()) return;
        // Set first, because ReadExportFileContent refuses to load when it is false. That method
        // sets it back to false if the folder name is empty or the folder does not exist.
        lIsMailEnabled = true;
        ReadExportFileContent(server.asString());
        return;
    }
    ZORV_LINE();
    if (!server.isString()) {
        lIsMailEnabled = false;
        ToonMelding("I", "Server moet bij Init een string zijn.");
    } else if (server.asString().empty()) {
        lIsMailEnabled = false;
        ToonMelding(
            "I",
            "De opgegeven URL voor de server mag niet leeg zijn bij initieren mail lezen met POP.");
    } else {
        oPop = Value(std::make_shared<CPop>(server.asString()));
        lIsMailEnabled = true;
    }
}

bool EMail::logonReadingSource(std::string_view cUser, std::string_view cPassword) {
    ZORV_ROUTINE("EMAIL:LOGON");
    const auto pop = oPop.as<CPop>();
    if (pop && pop->Logon(cUser, cPassword)) {
        pop->GetStatus();
        // Rows fetched earlier now carry an older number, so popNumber looks them up by id.
        // Counting starts at 1 with the first logon, which leaves 0 in rowSession_ for rows not
        // fetched in any session.
        ++popSession_;
        return true;
    }
    ZORV_LINE();
    if (pop) ToonMelding("SU", "POP3: " + pop->lastError());
    ToonMelding("I", "Niet in kunnen loggen als gebruiker " + std::string(cUser) +
                         " met opgegeven wachtwoord.");
    return false;
}

bool EMail::logoffReadingSource() {
    if (cSource == "E") {
        if (!Empty(aMailContent)) {
            // Only a clear yes deletes: a question that could not be shown keeps the files.
            const Value answer = LeesKeuze("Verwijderen EMail export",
                                           "Wilt U de gelezen EMail exports verwijderen ?", "JANEE",
                                           "", AlgShellWindow());
            if (answer.asString() == "JA") DeleteMail(false);
        }
        return true;
    }
    if (const auto pop = oPop.as<CPop>()) pop->Disconnect();
    return true;
}

// For E and P this only moves dwMailIndex, which counts from 1 and is 0 when it stands on no mail;
// Read does the loading. For M the position is the id in pszMessageID.
bool EMail::Find(std::string_view cZoek) {
    ZORV_ROUTINE("EMAIL:FIND");
    if (!lIsMailEnabled) {
        ZORV_LINE();
        ToonMelding("W", "Mail lezen is niet mogelijk.<.>Mail kon niet gezocht worden");
        return false;
    }
    if (!lLoggedOn) {
        ZORV_LINE();
        ToonMelding("W", "Niet aangelogd.<.>Mail kon niet gezocht worden");
        return false;
    }
    if (cSource == "M") return findMapi(cZoek);
    if (cSource == "E" || cSource == "P") {
        const ArrayPtr rows = aMailContent.asArray();
        uint32_t count = 0;
        if (cSource == "E") {
            count = rows ? static_cast<uint32_t>(rows->size()) : 0;
        } else if (const auto pop = oPop.as<CPop>()) {
            count = static_cast<uint32_t>(std::max(pop->MailCount(), 0));
        }
        switch (keyOf(cZoek)) {
            case Key::First:
                dwMailIndex = count == 0 ? 0 : 1;
                break;
            case Key::Id: {
                const double n = Val(AllTrim(cZoek.substr(2)));
                // The range is tested before the cast, because casting a double that does not fit
                // is undefined. "ID3" gives 3, and "ID0" gives 0, which is reported below as not
                // found.
                dwMailIndex = n >= 1 && n <= 4294967295.0 ? static_cast<uint32_t>(n) : 0;
                break;
            }
            case Key::Next:
                // With two mails the index goes 0, 1, 2, 3; the check below turns 3 into 0 and
                // returns false. A following NEXT therefore begins again at the first mail.
                ++dwMailIndex;
                break;
            case Key::Other:
                ZORV_LINE();
                ToonMelding(
                    "SU",
                    "Bij EMail:Find() moet parameter |FIRST|ID...|NEXT| zijn.<.><.>Er wordt niets "
                    "veranderd aan Mail inhoud.");
                break;
        }
        if (dwMailIndex == 0) return false;
        if (dwMailIndex > count) {
            dwMailIndex = 0;
            return false;
        }
        return true;
    }
    if (TestVersie()) {
        ZORV_LINE();
        ToonMelding("SU", "NIET GEZOCHT<.><.>" + std::string(cZoek));
    }
    return false;
}

bool EMail::findMapi(std::string_view cZoek) {
    ZORV_ROUTINE("EMAIL:FIND");
    std::string seed;
    switch (keyOf(cZoek)) {
        case Key::First:
            break;
        case Key::Id:
            seed = AllTrim(cZoek.substr(2));
            break;
        case Key::Next:
            // Continues after the last found id. If that is empty, the search starts at the first
            // mail, just as for FIRST.
            seed = pszMessageID;
            break;
        case Key::Other:
            seed = pszMessageID;
            ZORV_LINE();
            ToonMelding("SU", "Bij EMail:Find() moet parameter |FIRST|ID...|NEXT| zijn.");
            break;
    }
    char found[kMessageIdSize] = {};
    DirChangeStatic(".");
    const ULONG rc =
        MAPIFindNext(dwSession, 0, nullptr, seed.data(), MAPI_GUARANTEE_FIFO, 0, found);
    DirChangeStatic("<");
    found[kMessageIdSize - 1] = '\0';
    // Taken over also when the call fails. The buffer starts filled with zeros, so if nothing was
    // written the id becomes empty and the next search starts at the front.
    pszMessageID = found;
    return rc == SUCCESS_SUCCESS;
}

bool EMail::Read(std::string_view cZoek) {
    ZORV_ROUTINE("EMAIL:READ");
    if (!lIsMailEnabled) {
        ZORV_LINE();
        ToonMelding("SU",
                    "NIET GELEZEN wegens niet beschikbaar zijn EMail.<.><.>" + std::string(cZoek));
        return false;
    }
    if (!lLoggedOn) {
        ZORV_LINE();
        ToonMelding("SU", "NIET GELEZEN wegens niet ingelogd zijn.<.><.>" + std::string(cZoek));
        return false;
    }
    if (cSource != "M" && cSource != "E" && cSource != "P") {
        ZORV_LINE();
        ToonMelding("W", "Mail is niet te gbruiken.<.>Mail kon niet opgehaald worden");
        return false;
    }
    // The loaders below depend on this: they use the id or index that Find has set, and subtract 1
    // from the index without checking it for 0.
    if (!Find(cZoek)) return false;
    if (cSource == "M") return readMapi();
    if (cSource == "E") return readExportFile();
    return readPopMail();
}

bool EMail::readMapi() {
    ZORV_ROUTINE("EMAIL:READ");
    MapiMessage* message = nullptr;
    DirChangeStatic(".");
    MAPIReadMail(dwSession, 0, pszMessageID.data(), 0, 0, &message);
    DirChangeStatic("<");
    cDateReceived = message ? text(message->lpszDateReceived) : std::string();
    cSubject = message ? text(message->lpszSubject) : std::string();
    cNoteText = message ? text(message->lpszNoteText) : std::string();
    // The return code is not used; a read counts as failed when date, subject and text are all
    // empty. That includes a null message, so in the else branch message cannot be null.
    if (cDateReceived.empty() && cSubject.empty() && cNoteText.empty()) {
        ZORV_LINE();
        ToonMelding(
            "SU",
            "Er is iets misgegaan bij het lezen van een EMail bericht.<.>Het bericht is geheel "
            "leeg !!");
        aSender = Value(Array{});
    } else {
        const MapiRecipDesc* from = message->lpOriginator;
        aSender = Value::array({Value::array({from ? text(from->lpszName) : std::string(),
                                              from ? text(from->lpszAddress) : std::string()})});
    }
    if (message) MAPIFreeBuffer(message);
    if (!pszMessageID.empty() && !cDateReceived.empty()) {
        const double last = Val(cLastCorrectMessageID);
        // Keeps the highest id read so far, compared as numbers: after 12, an id of 9 changes
        // nothing and 15 replaces it.
        if (!(last > 0 && last > Val(pszMessageID))) {
            cLastCorrectMessageID = pszMessageID;
            cLastCorrectDateReceived = cDateReceived;
        }
    }
    return true;
}

// The row is {path, content, read}. Without a header end or a subject word anywhere in the file it
// returns true with empty fields and leaves the row unread, so DeleteMail will not remove that
// file.
bool EMail::readExportFile() {
    MaakLeeg();
    pszMessageID.clear();
    const ArrayPtr row = (*aMailContent.asArray())[dwMailIndex - 1].asArray();
    if (!row || row->size() < 3) return true;
    const std::string& content = (*row)[1].asString();
    const size_t end = content.find(kHeaderEnd);
    const std::string upper = Upper(content);
    if (end == std::string::npos || (!Contains(upper, "ONDERWERP") && !Contains(upper, "SUBJECT")))
        return true;
    (*row)[2] = true;
    const std::string_view header = std::string_view(content).substr(0, end);
    cNoteText = content.substr(end + kHeaderEnd.size());
    cDateReceived = lineValue(header, "Datum: ");
    if (cDateReceived.empty()) cDateReceived = lineValue(header, "Date: ");
    cSubject = lineValue(header, "Onderwerp: ");
    if (cSubject.empty()) cSubject = lineValue(header, "Subject: ");
    return true;
}

bool EMail::readPopMail() {
    MaakLeeg();
    pszMessageID.clear();
    const auto pop = oPop.as<CPop>();
    if (!aMailContent.isArray()) aMailContent = Value(Array{});
    Array& rows = *aMailContent.asArray();
    const size_t index = dwMailIndex;
    std::shared_ptr<CEmail> mail;
    if (index <= rows.size()) {
        // A placeholder holds a text instead of a mail, so it gives null here and is fetched. A
        // mail fetched before comes from its row, without going to the server again.
        const ArrayPtr row = rows[index - 1].asArray();
        if (row && row->size() >= 2) mail = (*row)[1].as<CEmail>();
    }
    if (!mail) {
        const bool fetched = pop->GetMailClean(static_cast<int>(index));
        while (rows.size() < index) rows.push_back(Value::array({"", "", false}));
        // Keeps rowSession_ as long as the rows. Reading mail 3 into an empty list makes three
        // rows, and each new one gets 0, which means no session.
        rowSession_.resize(rows.size(), 0);
        if (!fetched) {
            // Not marked read: a mail that never arrived must not be deleted later.
            rows[index - 1] = Value::array({"", "", false});
            return false;
        }
        mail = std::make_shared<CEmail>(pop->EMail);
        rows[index - 1] = Value::array({"", Value(mail), true});
        rowSession_[index - 1] = popSession_;
    }
    pop->EMailAssign(*mail);
    cNoteText = mail->MailBody;
    cDateReceived = mail->GetMailHeaderInfo("Date", "DateTimeInfo");
    cSubject = mail->Subject;
    aSender = Value::array({Value::array({mail->FromName, mail->FromAddress})});
    return true;
}

bool EMail::DeleteMail(bool lNieuweLogin) {
    ZORV_ROUTINE("EMAIL:DELETEMAIL");
    if (!lIsMailEnabled || !lLoggedOn) return false;
    if (cSource == "E") {
        bool result = true;
        if (const ArrayPtr rows = aMailContent.asArray()) {
            for (const Value& value : *rows) {
                const ArrayPtr row = value.asArray();
                if (row && row->size() >= 3 && (*row)[2].asLogic() &&
                    !FileDel((*row)[0].asString()))
                    result = false;
            }
        }
        // Drops unread rows as well. Their files stay in the folder, but must be loaded again to
        // be found.
        aMailContent = Value(Array{});
        dwMailIndex = 0;
        return result;
    }
    if (cSource == "P") return deletePopMails(lNieuweLogin);
    return false;
}

// The number mail `row` (1-based) has in the current session; 0 when it is
// no longer on the server, -1 when it cannot be told.
int EMail::popNumber(size_t row, const CEmail& mail) {
    const auto pop = oPop.as<CPop>();
    // Within one session a mail keeps its number in POP3, so the row number can be used directly.
    if (row <= rowSession_.size() && rowSession_[row - 1] == popSession_)
        return static_cast<int>(row);
    if (!mail.UniqueId.empty()) {
        const int number = pop->NumberOf(mail.UniqueId);
        // 0 is a valid answer too: the mail is gone. Only a negative one leads to the slower
        // comparison of Message-IDs.
        if (number >= 0) return number;
    }
    const std::string id = messageId(mail.MailHeader);
    if (id.empty()) return -1;
    // Fetching headers overwrites the client's EMail, so it is kept here and put back after the
    // loop.
    const CEmail current = pop->EMail;
    int found = 0;
    bool complete = true;
    for (int n = 1; n <= pop->MailCount() && found == 0; ++n) {
        // A header that could not be fetched may be the one looked for. If no other matches, the
        // answer is then -1 and not 0, because deletePopMails takes 0 for a mail that is already
        // gone.
        if (!pop->GetMailHeaderOnly(n))
            complete = false;
        else if (messageId(pop->EMail.MailHeader) == id)
            found = n;
    }
    pop->EMailAssign(current);
    return found != 0 || complete ? found : -1;
}

bool EMail::deletePopMails(bool lNieuweLogin) {
    ZORV_ROUTINE("EMAIL:DELETEMAIL");
    const ArrayPtr rows = aMailContent.asArray();
    bool result = true;
    std::string report;
    for (size_t i = rows ? rows->size() : 0; i >= 1; --i) {
        const ArrayPtr row = (*rows)[i - 1].asArray();
        if (!row || row->size() < 3 || !(*row)[2].asLogic()) {
            report += "Mail " + NTrim(static_cast<double>(i)) +
                      " is niet gelezen en dus ook niet verwijderd.<.>";
            continue;
        }
        const auto mail = (*row)[1].as<CEmail>();
        if (!mail || mail->IsEmpty()) continue;  // deleted before
        const int number = popNumber(i, *mail);
        const auto pop = oPop.as<CPop>();
        // A mail that is no longer on the server counts as deleted. Its row then gets an empty
        // CEmail, which a retry passes over.
        if (number == 0 || (number > 0 && pop->DeleteMail(number))) {
            (*row)[1] = Value(std::make_shared<CEmail>());
        } else {
            result = false;
            report +=
                "Mail " + NTrim(static_cast<double>(i)) + " is gelezen en NIET verwijderd.<.>";
        }
    }
    const auto pop = oPop.as<CPop>();
    const std::string server = pop->RemoteHost;
    const std::string user = pop->UserName;
    const std::string password = pop->Password;
    if (!result) {
        // The retry needs a logoff, a new client, a logon and a mailbox count equal to the number
        // of rows. Each failing step adds its own line to the report and stops the retry.
        // DeleteMail gets false, so there is no third attempt.
        if (!lNieuweLogin) {
            report += "Geen nieuwe login gevraagd.<.>";
        } else if (!Logoff()) {
            report += "Niet uit kunnen loggen.<.>";
        } else {
            oPop = Value(std::make_shared<CPop>(server));
            if (!Logon(user, password)) {
                report += "Niet opnieuw in kunnn loggen met User " + user + ".<.>";
            } else if (static_cast<int>(rows->size()) != oPop.as<CPop>()->MailCount()) {
                report += "Er is nieuwe mail bij gekomen.<.>";
            } else if (!DeleteMail(false)) {
                report += "Eigen nieuwe aanroep niet gelukt.<.>";
            } else {
                result = true;
            }
        }
    }
    // Shown only on failure, so remarks about unread mails stay unseen when all read mails are
    // gone.
    if (!report.empty() && !result) {
        ZORV_LINE();
        ToonMelding("SU", report);
    }
    return result;
}

EMail& EMail::ReadExportFileContent(std::string_view cMap) {
    ZORV_ROUTINE("EMAIL:READEXPORTFILECONTENT");
    ZORV_LINE();
    if (cSource != "E") {
        ToonMelding("W", "Export bestanden kunnen niet worden ingelezen bij mode " + cSource + ".");
        lIsMailEnabled = false;
    } else if (!lIsMailEnabled) {
        ToonMelding("W", "Mail ophalen is geheel niet mogelijk.");
    } else if (cMap.empty()) {
        ToonMelding("W", "Er is geen map tbv export bestanden opgegeven.");
        lIsMailEnabled = false;
    } else if (!IsDir(cMap)) {
        ToonMelding("W", "De map " + std::string(cMap) + " bestaat niet.");
        lIsMailEnabled = false;
    } else {
        std::string folder(cMap);
        if (!isPathSeparator(folder.back())) folder += '/';
        Array rows;
        // All EML files come before the TXT files, and this order fixes the row numbers Find uses.
        for (const char* extension : {"EML", "TXT"}) {
            for (const DirRow& file : Directory(folder + "*." + extension)) {
                std::string content;
                const std::string path = folder + file.name;
                readWholeFile(path, &content);
                rows.push_back(Value::array({path, content, false}));
            }
        }
        aMailContent = Value(std::move(rows));
    }
    return *this;
}

EMail& EMail::ReadPopMailContent() {
    ZORV_ROUTINE("EMAIL:READPOPMAILCONTENT");
    ZORV_LINE();
    if (cSource != "P") {
        ToonMelding("W", "POP mails kunnen niet worden ingelezen bij mode " + cSource + ".");
        lIsMailEnabled = false;
    } else if (!lIsMailEnabled) {
        ToonMelding("W", "Mail ophalen is geheel niet mogelijk.");
    } else if (!lLoggedOn) {
        ToonMelding("W", "Gebruiker is nog niet ingelogd tbv ophalen mail.");
    } else {
        aMailContent = Value(Array{});
        // Cleared together with aMailContent, as both are indexed by the same row.
        rowSession_.clear();
        // A failed fetch leaves an unread placeholder and the loop goes on. Afterwards the message
        // fields hold what the last Read left there.
        for (int n = 1; n <= oPop.as<CPop>()->MailCount(); ++n)
            Read("ID" + NTrim(static_cast<double>(n)));
    }
    return *this;
}

}  // namespace zorv
