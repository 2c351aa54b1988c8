// Behaviour the library adds to the internet classes' mail message and POP3
// client: export files, the readable text, header look-ups and cleaned fetching.

#include "platform/mail/mail_methods.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "lib/general/dates.h"
#include "lib/general/diagnostic_log.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/text_parts.h"
#include "lib/mail/export_numbers.h"
#include "platform/mail/mail_message.h"
#include "platform/mail/pop_client.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// One limit for the whole process: setLastExportNumber writes through the returned reference and
// freeExportNumber reads it at each step of its loop.
int& lastExportNumber() {
    static int last = 99999;
    return last;
}
// A number is taken when it starts a run of this many free numbers.
constexpr int kFreeRun = 50;

// Pads to five digits, so 7 gives EML00007.TXT. The capitals matter, because freeExportNumber
// looks this name up among upper-cased names.
std::string exportName(int number) {
    char name[24];
    std::snprintf(name, sizeof name, "EML%05d.TXT", number);
    return name;
}

// The names in a folder in capitals, as a case-blind file system would compare them.
std::set<std::string> upperNames(const std::string& folder) {
    std::set<std::string> names;
    for (const OsPath& entry : os::directory_entries(pathToUtf8(folder)))
        names.insert(Upper(pathFromUtf8(entry)));
    return names;
}

// The export number to use: the first free number followed by enough free
// ones, else the start of the last gap; 0 when every number is taken.
int freeExportNumber(const std::string& folder) {
    const std::set<std::string> names = upperNames(folder);
    int remembered = 0;
    // The variable remembered is the start of the current gap, 0 while the last number seen was
    // taken. With 1 to 3 and 5 in use, 4 is remembered and dropped at 5, then 6 is remembered and
    // the loop stops at 57, the first number above 6 + 50. The result is 6, so small holes are
    // passed over.
    for (int number = 1; number <= lastExportNumber(); ++number) {
        if (names.count(exportName(number))) {
            remembered = 0;
        } else if (remembered == 0) {
            remembered = number;
        } else if (number > remembered + kFreeRun) {
            break;
        }
    }
    // A short gap at the end still counts: with a limit of 10 and 1 to 8 in use the result is 9.
    return remembered;
}

// Writes a new file; never replaces one that appeared meanwhile.
bool writeNewFile(const std::string& path, const std::string& bytes) {
    // O_EXCL makes the open fail when the name exists, which covers the time between the folder
    // listing in freeExportNumber and this call.
    const int fd = os::open(pathToUtf8(path), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than offered, so the loop goes on from done; an error or a
        // zero count ends it and leaves done short.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Calling close first in the condition releases the descriptor even after a short write. An
    // incomplete file is then removed, as it would otherwise keep its number occupied.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok) os::unlink(pathToUtf8(path));
    return ok;
}

std::string joined(std::string_view label, const std::vector<std::string>& items) {
    std::string line(label);
    for (const auto& item : items) line += " " + item;
    return line;
}

// The text between the first `open` and the next `close` after it.
std::string between(const std::string& value, char open, char close) {
    // The callers check that the opening character occurs. Searching from start + 1 lets both
    // characters be the same: "Jan" <j@x> gives Jan for quotes. Without a closing character the
    // rest of the value is returned.
    const size_t start = value.find(open);
    const size_t end = value.find(close, start + 1);
    return value.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The methods the mail message and POP3 classes forward to.
class LibraryMailMethods final : public MailMethods {
public:
    bool exportMail(const CEmail& mail, const std::string& folder) override;
    std::string classInfo(const CEmail& mail) override;
    std::string headerInfo(const CEmail& mail, std::string_view header,
                           std::string_view option) override;
    bool headerOnly(CPop& pop, int number) override;
    bool mailClean(CPop& pop, int number) override;
};

LibraryMailMethods libraryMethods;
// Initialising this constant is what registers the object. It must stay below libraryMethods,
// since objects in one source file are initialised in the order of their definitions.
MailMethods* const replaced = setMailMethods(&libraryMethods);

}  // namespace

int setLastExportNumber(int number) {
    const int previous = lastExportNumber();
    lastExportNumber() = number;
    return previous;
}

// A missing folder and a used-up number range each show a box; a failed write only returns false.
bool LibraryMailMethods::exportMail(const CEmail& mail, const std::string& cMap) {
    ZORV_ROUTINE("CEMAIL:EXPORTMAIL");
    if (!IsDir(cMap)) {
        ZORV_LINE();
        ToonMelding("E",
                    "Export directory " + cMap + " bestaat niet.<.><.>EMail is niet geexporteerd.");
        return false;
    }
    std::string folder = cMap == "." ? CurDriveDir() : cMap;
    if (folder.empty() || !isPathSeparator(folder.back())) folder += '/';
    const int number = freeExportNumber(folder);
    if (number == 0) {
        ZORV_LINE();
        ToonMelding("E", "Geen export naam meer te vinden.<.><.>EMail is niet geexporteerd.");
        return false;
    }
    return writeNewFile(folder + exportName(number), LeesHrtString(mail.ClassInfo()));
}

// Joins the lines with <.> markers, which exportMail leaves to LeesHrtString. CC, BCC and
// attachment lines appear only when there are entries, but the Aan line is written even for an
// empty list.
std::string LibraryMailMethods::classInfo(const CEmail& mail) {
    std::string info = "Van: \"" + mail.FromName + "\" <" + mail.FromAddress + "><.>";
    info += joined("Aan:", mail.DestList) + "<.>";
    if (!mail.CCList.empty()) info += joined("CC:", mail.CCList) + "<.>";
    if (!mail.BCCList.empty()) info += joined("BCC:", mail.BCCList) + "<.>";
    info += "Onderwerp: " + mail.Subject + "<.>";
    info += "Datum: " +
            (mail.TimeStamp.empty() ? mail.GetMailHeaderInfo("Date", ", ")
                                    : DToC(mail.MailDate) + " " + mail.MailTime) +
            "<.>";
    if (!mail.AttachmentFileList.empty())
        info += joined(mail.AttachmentFileList.size() == 1 ? "Bijlage:" : "Bijlagen:",
                       mail.AttachmentFileList) +
                "<.>";
    info += "<.>Body:<.>" + mail.MailBody + "<.>";
    if (TestVersie()) info += "<.>Header:<.>" + mail.MailHeader + "<.>";
    return info;
}

std::string LibraryMailMethods::headerInfo(const CEmail& mail, std::string_view cHeader,
                                           std::string_view cOptie) {
    // The field name counts only at the start of a line, so "To:" is not found in "Reply-To:".
    const std::string field = std::string(cHeader) + ":";
    // The first line has no line break before it, so it is tested apart; elsewhere the break is
    // part of the search and is stepped over. In "From: a\r\nTo: b" the search for To finds 7, pos
    // becomes 9 and the value starts at 12, giving " b" with its leading blank.
    size_t pos = mail.MailHeader.compare(0, field.size(), field) == 0 ? 0 : std::string::npos;
    if (pos == std::string::npos) {
        pos = mail.MailHeader.find("\r\n" + field);
        if (pos != std::string::npos) pos += 2;
    }
    std::string value;
    if (pos != std::string::npos) {
        const size_t start = pos + field.size();
        const size_t end = mail.MailHeader.find("\r\n", start);
        value = mail.MailHeader.substr(start,
                                       end == std::string::npos ? std::string::npos : end - start);
    }
    // An option whose mark is not in the value falls through to the last return and gives the
    // whole value. An absent field arrives here as empty text.
    if (cOptie.empty()) return value;
    if (cOptie == "Name" && Contains(value, "\"")) return between(value, '"', '"');
    if (cOptie == "Address" && Contains(value, "<")) return between(value, '<', '>');
    if (cOptie == "DateTimeInfo") return LeesDateTimeInfo(value, "langENG|kort");
    if (cOptie == ", " && Contains(value, ", ")) return LeesRechtsVan(value, ", ");
    return value;
}

// Asks for the header with zero body lines. This method assigns pop.EMail only on the paths that
// return true, and a failure shows its collected trace only in a test version.
bool LibraryMailMethods::headerOnly(CPop& pop, int nMail) {
    ZORV_ROUTINE("CPOP:GETMAILHEADERONLY");
    const std::string command = "TOP " + NTrim(nMail) + " 0";
    std::string trace = "cData: " + command + "<.>";
    bool result = false;
    if (pop.SendRemote(command)) {
        pop.RecvRemote();
        std::string reply = pop.ReplyString();
        trace += "cReply: " + reply + "<.>";
        if (pop.CheckReply()) {
            // These wordings are taken as a status line that comes apart from the header, so a
            // second receive follows and its reply replaces the first. With other wordings the
            // first reply itself is searched.
            if (reply.rfind("+OK", 0) == 0 &&
                (Contains(reply, "Message follows") || Contains(reply, "octets") ||
                 Contains(reply, "sending the header"))) {
                pop.RecvRemote();
                reply = pop.ReplyString();
                trace += "cReply after +OK: " + reply + "<.>";
            }
            // The capitals serve only the search for the four names; the stored header keeps the
            // server's spelling, which the look-ups below read.
            const std::string upper = Upper(reply);
            const char* missing = !Contains(upper, "FROM:")      ? "From"
                                  : !Contains(upper, "TO:")      ? "To"
                                  : !Contains(upper, "SUBJECT:") ? "Subject"
                                  : !Contains(upper, "DATE:")    ? "Date"
                                                                 : nullptr;
            if (missing) {
                trace += std::string("No header: ") + missing + " is missing.<.>";
            } else {
                CEmail header;
                header.MailHeader = reply;
                header.FromName = header.GetMailHeaderInfo("From", "Name");
                header.FromAddress = header.GetMailHeaderInfo("From", "Address");
                header.Subject = header.GetMailHeaderInfo("Subject");
                pop.EMail = std::move(header);
                result = true;
            }
        } else {
            const std::string upper = Upper(reply);
            const bool deleted = Contains(upper, "HAS BEEN DELETED");
            // A deleted mail counts as a result, not as a failure: the caller gets a mail whose
            // subject says so, such as "Mail 3 is verwijderd".
            if (deleted || Contains(upper, "MESSAGE MARKED FOR DELETION")) {
                CEmail gone;
                gone.MailHeader = reply;
                gone.Subject = "Mail " + NTrim(nMail) +
                               (deleted ? " is verwijderd" : " staat gemarkeerd voor verwijdering");
                pop.EMail = std::move(gone);
                result = true;
            } else {
                trace += "Reply was not OK.<.>";
            }
        }
    }
    if (!result && TestVersie()) {
        ZORV_LINE();
        ToonMelding("VRT-SU Header info", trace);
    }
    return result;
}

// Empties pop.EMail before fetching and again after a failure, so nothing of an earlier or
// half-read mail is left for the caller.
bool LibraryMailMethods::mailClean(CPop& pop, int nMail) {
    LogInfo("ADDINFO", "Mail " + NTrim(nMail) + " lezen.");
    pop.EMail = CEmail();
    if (!pop.GetMail(nMail)) {
        pop.EMail = CEmail();
        return false;
    }
    // In quoted-printable "=20" is a blank; at a line end it is dropped, so "Hoi=20\r\n" becomes
    // "Hoi\r\n". Elsewhere in a line it stays.
    pop.EMail.MailBody = StrTran(pop.EMail.MailBody, "=20\r\n", "\r\n");
    return true;
}

}  // namespace zorv
