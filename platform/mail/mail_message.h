#pragma once
// A mail message as the internet classes hold it: composed for sending (its
// MIME form) or taken from a received mail.  Texts are Windows-1252; the MIME
// form carries them as UTF-8.  Line breaks in subject, names and addresses
// never reach a header: they become blanks in texts, and an address holding
// one is refused.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/runtime/os_path.h"
#include "platform/runtime/value.h"

namespace zorv {

class CEmail : public Object {
public:
    std::string className() const override { return "CEMAIL"; }

    std::string Subject;
    /// The plain text, CR LF line ends (of a received mail: its first text part, decoded).
    std::string MailBody;
    /// The HTML form of the body; sent beside the plain text when not empty.
    std::string BodyHtml;
    std::string FromName;
    std::string FromAddress;
    std::vector<std::string> DestList;
    std::vector<std::string> CCList;
    std::vector<std::string> BCCList;
    /// Full paths of the attachments (of a received mail: where they were saved).
    std::vector<std::string> AttachmentFileList;
    /// The Date header of a received mail as it stands ("" when it has none or it is unreadable).
    std::string TimeStamp;
    /// The day and the time "hh:mm:ss" of TimeStamp, as the sender wrote them.
    Date MailDate;
    std::string MailTime;
    /// The header of a received mail as it came, lines separated by CR LF.
    std::string MailHeader;
    /// The POP3 server's unique id of a fetched mail ("" when the server gives none).
    std::string UniqueId;
    /// The bytes of a fetched mail as RETR gave them (0 when not fetched).
    long long Size = 0;

    /// The message in MIME form (CR LF line ends) with `mailer` as X-Mailer.
    /// False, with a reason in `error`, when an address is unusable or an
    /// attachment cannot be read.
    bool mimeText(std::string_view mailer, std::string& out, std::string& error) const;

    /// A received mail taken apart.  Attachments are saved under `attachmentDir`
    /// with names of their own making (no folder parts); without a folder they
    /// are listed by name only.  Never fails: what cannot be read stays empty.
    static CEmail fromMime(std::string_view raw, const OsPath& attachmentDir = {});

    /// Whether an address can go into a header or an SMTP command as it is:
    /// not empty, no blanks, control characters, "<", ">", "," or ";".
    static bool isUsableAddress(std::string_view address);
    /// A header text with every run of CR and LF turned into one blank.
    static std::string headerText(std::string_view text);

    // Added by the mail library.
    /// Writes the message as the next numbered export file EMLnnnnn.TXT into `cMap`.
    bool ExportMail(const std::string& cMap) const;
    /// The message as a readable text in message markup.
    std::string ClassInfo() const;
    /// Whether sender address, subject, time stamp, body and header are all empty.
    bool IsEmpty() const;
    /// The value of a header line, or a part of it chosen by `cOptie`.
    std::string GetMailHeaderInfo(std::string_view cHeader, std::string_view cOptie = {}) const;
};

}  // namespace zorv
