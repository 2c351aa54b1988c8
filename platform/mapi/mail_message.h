#pragma once
// A mail message as the internet classes hold it, and its MIME form for
// sending.  Texts are Windows-1252; the MIME form carries them as UTF-8.
// Line breaks in subject, names and addresses never reach a header: they
// become blanks in texts, and an address holding one is refused.

#include <string>
#include <string_view>
#include <vector>

namespace zorv {

class CEmail {
public:
    std::string Subject;
    std::string MailBody;
    /// The HTML form of the body; sent beside the plain text when not empty.
    std::string BodyHtml;
    std::string FromName;
    std::string FromAddress;
    std::vector<std::string> DestList;
    std::vector<std::string> AttachmentFileList;

    /// The message in MIME form (CR LF line ends) with `mailer` as X-Mailer.
    /// False, with a reason in `error`, when an address is unusable or an
    /// attachment cannot be read.
    bool mimeText(std::string_view mailer, std::string& out, std::string& error) const;

    /// Whether an address can go into a header or an SMTP command as it is:
    /// not empty, no blanks, control characters, "<", ">", "," or ";".
    static bool isUsableAddress(std::string_view address);
    /// A header text with every run of CR and LF turned into one blank.
    static std::string headerText(std::string_view text);
};

}  // namespace zorv
