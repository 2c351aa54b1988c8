/*
 * Sets up an EMail object, logs it on and off, and sends its message through one of four
 * transports. The letter in cSource picks the branch in Init, Logon, Send and Logoff, and the
 * reading sources are passed on to their own helpers. Init decides lIsMailEnabled, Logon sets
 * lLoggedOn, and Send refuses unless both hold and there are recipients. The order is therefore
 * Init, fill the message, Logon, Send, Logoff; filling comes after Init because Init empties the
 * message. Logon also notes the working folder, to which sendMapi and Logoff return.
 */
#include "lib/mail/email.h"

#include <unistd.h>

#include <deque>
#include <exception>
#include <vector>

#include "lib/general/directory_stack.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/program_folder.h"
#include "lib/general/registry.h"
#include "lib/general/text_parts.h"
#include "lib/mail/mailto_link.h"
#include "lib/mail/recipient_pairs.h"
#include "platform/mail/smtp_client.h"
#include "platform/mapi/mapi_bridge.h"
#include "platform/os/desktop.h"
#include "platform/os/process.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"

namespace zorv {
namespace {

constexpr const char* kMailer = "Zorv SMTP mail";
constexpr const char* kSenderProgram = "/MAPIsend.exe";
// The conversation id of an HTML mail, with backslash sequences, not line breaks.
constexpr const char* kHtmlConversationId =
    "MIME-Version: 1.0\\r\\n Content-type: text/html;charset=iso-8859-1\\r\\n";

std::string logic(bool b) {
    return b ? "T" : "F";
}

std::string senderProgram() {
    return LeesExeDir() + kSenderProgram;
}

bool changeDir(const std::string& dir) {
    return !dir.empty() && os::chdir(pathToUtf8(dir)) == 0;
}

// Copies of the texts handed to Simple MAPI, kept until the call has returned.
class MapiTexts {
public:
    char* keep(std::string text) {
        texts_.push_back(std::move(text));
        return texts_.back().data();
    }

private:
    // A deque, because push_back leaves the elements already there in place. In a vector, growth
    // would move the strings, and a short string keeps its characters inside the object, so
    // pointers given out by keep would dangle.
    std::deque<std::string> texts_;
};

}  // namespace

EMail::EMail(const Value& aMailParameters) {
    // Must come before Init: with source T the setting survives MaakLeeg and stays the host unless
    // Init gets four parameters with a text as the second. With the other sources MaakLeeg clears
    // it again.
    cHost = Settings::instance().value("Mail", "SmtpHost");
    Init(aMailParameters);
}

// Without a text as first parameter cSource keeps its value, which is M on a new object. The
// letter is case-sensitive: M and m are two different transports.
void EMail::Init(const Value& aMailParameters) {
    ZORV_ROUTINE("EMAIL:INIT");
    const ArrayPtr par = aMailParameters.asArray();
    const bool given = par && !par->empty();
    if (given && (*par)[0].isString()) cSource = (*par)[0].asString();
    // Comes after cSource is set, because MaakLeeg looks at it to decide whether the sender and
    // host stay.
    MaakLeeg();
    if (Upper(cSource) == "M") {
        if (cSource == "M") {
            lIsMailEnabled = IsMapiInstalled();
        } else if (os::is_regular_file(pathToUtf8(senderProgram()))) {
            lIsMailEnabled = true;
        } else {
            ZORV_LINE();
            ToonMelding(
                "I", "Het bestand " + LeesExeDir() + kSenderProgram +
                         " is niet aanwezig.<.><.>Mail kan niet worden verstuurd op deze wijze.");
            lIsMailEnabled = false;
        }
    } else if (Contains("|S|", cSource)) {
        lIsMailEnabled = true;
    } else if (Contains("|T|", cSource)) {
        lIsMailEnabled = true;
        if (given) {
            // With source T and, say, two parameters, mail stays enabled but the host and sender
            // are left as they were; sendSmtp fills an empty sender later. A call without
            // parameters skips this block and gives no message.
            if (par->size() < 4) {
                ZORV_LINE();
                ToonMelding(
                    "SU",
                    "aMailParameters is geen 4 lang waardoor cHost en aSender niet gezet zijn in "
                    "EMail:Init()<.><.>" +
                        Array2String(aMailParameters));
            } else if ((*par)[1].isString()) {
                cHost = (*par)[1].asString();
                aSender = Value::array({Value::array({(*par)[2], (*par)[3]})});
            }
        }
    } else if (cSource == "E" || cSource == "P") {
        initReadingSource(aMailParameters);
    }
}

// Leaves the position in the mailbox alone (dwMailIndex, pszMessageID, aMailContent) as well as
// the logon state, so the reading methods can empty the fields while they stand on a mail.
EMail& EMail::MaakLeeg() {
    aRecipients = Value(Array{});
    if (!Contains("|T|", cSource)) {
        aSender = Value(Array{});
        cHost.clear();
    }
    aFileNames = Value(Array{});
    cSubject.clear();
    cDateReceived.clear();
    cNoteText.clear();
    cNoteTextHtml.clear();
    return *this;
}

std::string EMail::Sender(std::string_view cWat) const {
    ZORV_ROUTINE("EMAIL:SENDER");
    const ArrayPtr sender = aSender.asArray();
    if (Empty(aSender) || !sender) return {};
    const ArrayPtr pair = (*sender)[0].asArray();
    if (!pair) {
        ZORV_LINE();
        ToonMelding("SU", "SELF:aSender[1] is GEEN array !!!");
        return {};
    }
    // Maps N to 0 and A to 1; any other request gets 2, which the next line turns into an empty
    // text. A pair that is too short also gives an empty text.
    const size_t index = cWat == "N" ? 0 : cWat == "A" ? 1 : 2;
    if (index > 1 || pair->size() <= index) return {};
    return (*pair)[index].asString();
}

// The match is case-sensitive, so a lower-case link or HTML without links gives false. sendMapi
// and sendSmtp then send cNoteText and leave the HTML out.
bool EMail::IsHtmlMail() const {
    return Contains(cNoteTextHtml, "<A HREF=\"");
}

bool EMail::IsMapiInstalled() const {
    return true;
}

std::string EMail::ClassInfo() const {
    const ArrayPtr recipients = aRecipients.asArray();
    const ArrayPtr files = aFileNames.asArray();
    std::string info = "lIsMailEnabled:<9>" + logic(lIsMailEnabled) + "<.>";
    info += "lLoggedOn:<9>" + logic(lLoggedOn) + "<.>";
    info += "dwSession:<9>" + std::to_string(dwSession) + "<.>";
    info += "pszMessageID:<9>>>" + pszMessageID + "<<<.>";
    info += "lSendWUAction:<9>" + logic(lSendWithoutUserAction) + "<.>";
    info += "aRecipients:<9>" + std::to_string(recipients ? recipients->size() : 0) + "<.>";
    const ArrayPtr sender = aSender.asArray();
    if (Empty(aSender)) {
        info += "aSender:<9><9>Empty<.>";
    } else if (!sender) {
        info += "aSender:<9><9>Geen array<.>";
    } else {
        const Value& first = (*sender)[0];
        if (const ArrayPtr pair = first.asArray()) {
            const std::string name = pair->size() > 0 ? Usual2String((*pair)[0]) : std::string();
            const std::string address = pair->size() > 1 ? Usual2String((*pair)[1]) : std::string();
            info += "aSender:<9><9>" + name + ":<9>" + address + "<.>";
        } else if (first.isString()) {
            info += "aSender:<9><9>Element 1 is string: " + first.asString() + "<.>";
        } else {
            info += "aSender:<9><9>Element 1 is GEEN array of string !!<.>";
        }
        if (sender->size() > 1) info += "<9><9><9>Is langer dan 1<.>";
    }
    info += "aFileNames:<9>" + std::to_string(files ? files->size() : 0) + "<.>";
    info += "cSubject:<9><9>" + cSubject + "<.>";
    info += "cDateReceived:<9>" + cDateReceived + "<.>";
    info += "cNoteText:<.>";
    // Exactly 500 characters are still shown whole; from 501 on the first 500 appear, followed by
    // a mark that the text was cut.
    info += cNoteText.size() > 500 ? cNoteText.substr(0, 500) + "<.>>>>" : cNoteText;
    return info;
}

std::string EMail::ClassInfoKort() const {
    return "Van: " + Sender("N") + ":<9>" + Sender("A") + "<.>" + "Datum: " + cDateReceived +
           "<.>" + "Onderwerp: " + cSubject + "<.>" + "<.>" + cNoteText + "<.><.>";
}

bool EMail::Logon(std::string_view cUser, std::string_view cPassword) {
    ZORV_ROUTINE("EMAIL:LOGON");
    // Taken before any check, so even a refused logon renews the folder that sendMapi and Logoff
    // go back to.
    cStartMap = CurDriveDir();
    if (!lIsMailEnabled) {
        lLoggedOn = false;
    } else if (lLoggedOn) {
        ZORV_LINE();
        ToonMelding("W", "Mail reeds aangelogd");
    } else if (cSource == "M") {
        DirChangeStatic(".");
        LHANDLE session = 0;
        const ULONG rc = MAPILogon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session);
        DirChangeStatic("<");
        dwSession = session;
        lLoggedOn = rc == SUCCESS_SUCCESS;
        // A failed MAPI logon switches mail off, so later Logon and Send calls return false until
        // Init enables it again.
        if (!lLoggedOn) lIsMailEnabled = false;
    } else if (Contains("|E|m|S|T|", cSource)) {
        lLoggedOn = true;
    } else if (cSource == "P") {
        lLoggedOn = logonReadingSource(cUser, cPassword);
    }
    return lLoggedOn;
}

bool EMail::Send() {
    ZORV_ROUTINE("EMAIL:SEND");
    if (!lIsMailEnabled) return false;
    if (Empty(aRecipients) || !aRecipients.isArray()) {
        ZORV_LINE();
        ToonMelding("W", "Geen geadresseerde opgegeven.<.>Mail kon niet verstuurd worden");
        return false;
    }
    if (!lLoggedOn) {
        ZORV_LINE();
        if (TestVersie())
            ToonMelding("SU", "NIET VERSTUURD<.><.>" + ClassInfo());
        else
            ToonMelding("W", "MAPI niet open.<.>Mail kon niet verstuurd worden");
        return false;
    }
    if (cSource == "M") return sendMapi();
    if (cSource == "m") return sendProgram();
    if (cSource == "S") return sendMailto();
    if (cSource == "T") return sendSmtp();
    // The reading sources send nothing.
    return cSource == "E" || cSource == "P";
}

// Builds the C structures of Simple MAPI, whose pointers lead into texts, recipients and files.
// All three must stay alive and unchanged until MAPISendMail has returned.
bool EMail::sendMapi() {
    ZORV_ROUTINE("EMAIL:SEND");
    MapiTexts texts;
    std::vector<MapiRecipDesc> recipients;
    for (const auto& pair : recipientPairs(aRecipients)) {
        MapiRecipDesc r{};
        r.ulRecipClass = MAPI_TO;
        r.lpszName = texts.keep(pair.name);
        r.lpszAddress = texts.keep("SMTP:" + pair.address);
        recipients.push_back(r);
    }
    std::vector<MapiFileDesc> files;
    for (const auto& path : textList(aFileNames)) {
        MapiFileDesc f{};
        f.nPosition = kMapiAnyPosition;
        f.lpszPathName = texts.keep(path);
        files.push_back(f);
    }
    MapiMessage message{};
    message.lpszSubject = texts.keep(cSubject);
    message.lpszNoteText = texts.keep(IsHtmlMail() ? cNoteTextHtml : cNoteText);
    if (IsHtmlMail()) message.lpszConversationID = texts.keep(kHtmlConversationId);
    message.nRecipCount = static_cast<ULONG>(recipients.size());
    // The addresses of the vectors are taken only now that they are full; a push_back after this
    // could move the elements.
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();

    const FLAGS flags = lSendWithoutUserAction ? 0 : MAPI_DIALOG;
    DirChangeStatic(".");
    const ULONG rc = MAPISendMail(dwSession, 0, &message, flags, 0);
    DirChangeStatic("<");

    // The mail client can leave the process in another folder, so the folder is compared with the
    // one noted by Logon and put back. How that ends does not affect the result, which depends on
    // MAPISendMail alone.
    if (!cStartMap.empty() && CurDriveDir() != cStartMap) {
        ZORV_LINE();
        if (changeDir(cStartMap))
            ToonMelding("I", "TeRug moeten gaan naar " + cStartMap);
        else
            ToonMelding("I", "Niet terug kunnen gaan naar " + cStartMap);
    }
    return rc == SUCCESS_SUCCESS;
}

// Hands everything over on the command line and lets the program run on by itself, so true means
// only that it started, not that a mail went out. Addresses and files are each joined with a
// semicolon and a space: x and y become "x; y".
bool EMail::sendProgram() {
    std::string addresses;
    for (const auto& pair : recipientPairs(aRecipients))
        addresses += (addresses.empty() ? "" : "; ") + pair.address;
    std::vector<std::string> argv = {senderProgram(), "/A", addresses, "/S",
                                     cSubject,        "/B", cNoteText};
    const auto files = textList(aFileNames);
    if (!files.empty()) {
        std::string list;
        for (const auto& f : files) list += (list.empty() ? "" : "; ") + f;
        argv.push_back("/F");
        argv.push_back(list);
    }
    if (!lSendWithoutUserAction) argv.push_back("/E");
    Process program;
    if (!program.start(argv)) return false;
    program.detach();
    return true;
}

bool EMail::sendMailto() {
    ZORV_ROUTINE("EMAIL:SEND");
    const std::string link = mailtoLink(aRecipients, cSubject, cNoteText);
    if (!Empty(aFileNames)) {
        ZORV_LINE();
        ToonMelding("W", "Op deze wijze kunnen geen bestandsbijlagen gestuurd worden.");
    }
    try {
        // Follows the ShellExecute convention, in which 32 and lower are error codes.
        return desktopOpen(link) > 32;
    } catch (const std::exception&) {
        ZORV_LINE();
        ToonMelding("SU", "Mail sturen met mailto: heeft fout opgeleverd.");
        return false;
    }
}

bool EMail::sendSmtp() {
    ZORV_ROUTINE("EMAIL:SEND");
    // Fills in the sender once: aSender keeps the rows, so a following send uses them again.
    // Sender takes the first row, reading its first two fields as name and address. With no rows
    // the From fields stay empty and no copy is sent.
    if (Empty(aSender)) {
        Array rows;
        for (const auto& row : GetRegDefaultMailInfo(true))
            rows.push_back(Value::array({row[0], row[1], row[2]}));
        aSender = Value(std::move(rows));
    }
    const auto recipients = recipientPairs(aRecipients);
    CEmail mail;
    mail.Subject = cSubject;
    mail.MailBody = cNoteText;
    if (IsHtmlMail()) mail.BodyHtml = cNoteTextHtml;
    mail.FromName = Sender("N");
    mail.FromAddress = Sender("A");
    for (const auto& pair : recipients) mail.DestList.push_back(pair.address);
    mail.AttachmentFileList = textList(aFileNames);

    CSmtp smtp(mail, kMailer);
    smtp.RemoteHost = cHost;
    if (!smtp.SendMail()) {
        ZORV_LINE();
        if (TestVersie())
            ToonMelding("SU", "oSmtp:SendMail() middels host " + LeesMarkString(cHost) +
                                  " mislukt met mail:<.>" + utf8ToAnsi(smtp.lastError()) + "<.>" +
                                  ClassInfo());
        else
            ToonMelding("E", "oSmtp:SendMail() mislukt");
        return false;
    }

    // By now the message has gone out, so the outcome of the copy is ignored; returning false here
    // would report a sent mail as failed.
    if (!mail.FromAddress.empty()) {
        std::string intro = IsHtmlMail()
                                ? "Zorv heeft de onderstaande mail (in HTML opmaak) gestuurd aan<.>"
                                : "Zorv heeft de onderstaande mail gestuurd aan<.>";
        for (const auto& pair : recipients)
            intro += "     " + pair.name + ": " + pair.address + "<.>";
        intro += "Dit is de kopie van dat bericht<.>" + Replicate("-", 50) + "<.><.>";
        CEmail copy;
        copy.Subject = "Kopie: " + cSubject;
        // Only the intro goes through LeesHrtString. The note text is added after it, so
        // markup-like characters in the message stay as they are. The copy gets no BodyHtml, even
        // when the original had one.
        copy.MailBody = LeesHrtString(intro) + cNoteText;
        copy.FromName = mail.FromName;
        copy.FromAddress = mail.FromAddress;
        copy.DestList = {mail.FromAddress};
        copy.AttachmentFileList = mail.AttachmentFileList;
        CSmtp copySmtp(std::move(copy), kMailer);
        copySmtp.RemoteHost = cHost;
        copySmtp.SendMail();
    }
    return true;
}

bool EMail::Logoff() {
    ZORV_ROUTINE("EMAIL:LOGOFF");
    bool result = false;
    if (lIsMailEnabled && lLoggedOn) {
        if (cSource == "M") {
            MAPILogoff(dwSession, 0, 0, 0);
            result = true;
        } else if (Contains("|m|S|T|", cSource)) {
            result = true;
        } else if (cSource == "E" || cSource == "P") {
            result = logoffReadingSource();
        }
    }
    // Cleared only after logoffReadingSource, because the DeleteMail it can call refuses to work
    // when lLoggedOn is false.
    if (result) lLoggedOn = false;
    // Without a Logon there is no start folder to return to.
    if (!cStartMap.empty() && cStartMap != CurDriveDir() && !changeDir(cStartMap)) {
        ZORV_LINE();
        if (TestVersie())
            ToonMelding(
                "SU", "Zorv kon niet terug naar de start-map " + LeesMarkString(cStartMap) + " !!");
        else
            ToonMelding("E", "Zorv kon niet terug naar de start-map " + cStartMap + " !!");
    }
    return result;
}

}  // namespace zorv
