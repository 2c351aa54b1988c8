#pragma once
// The mail object: one message and the transport it goes through, chosen by
// the source letter of its parameters: "M" Simple MAPI, "m" the outside
// sender program, "S" a mailto: link, "T" SMTP, "E" exported mail files,
// "P" a POP3 mailbox.  Texts are Windows-1252.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"

namespace zorv {

class EMail {
public:
    /// Runs Init with the parameters {source, host or folder or server, sender name, sender
    /// address}.
    explicit EMail(const Value& aMailParameters = {});

    /// Chooses the source and sets lIsMailEnabled.
    void Init(const Value& aMailParameters);
    /// Opens the transport (only "P" uses the user and password); returns lLoggedOn.
    bool Logon(std::string_view cUser = {}, std::string_view cPassword = {});
    /// Closes the transport and returns to the folder of Logon; TRUE when a transport was closed.
    bool Logoff();
    /// Sends the message; TRUE when it was handed over.
    bool Send();
    /// The sender's name ("N") or address ("A"); "" otherwise.
    std::string Sender(std::string_view cWat) const;
    /// A developer dump of the object, in message markup.
    std::string ClassInfo() const;
    /// The message as a short readable text, in message markup.
    std::string ClassInfoKort() const;
    /// Whether the HTML text holds an upper-case hyperlink.
    bool IsHtmlMail() const;
    /// Always TRUE; whether a mail client is there shows at Logon.
    bool IsMapiInstalled() const;
    /// Empties the message (for "T" the sender and host stay); returns the object.
    EMail& MaakLeeg();

    /// Moves to a mail: "FIRST", "NEXT" or "ID" + an id ("M") or a row number ("E", "P").
    bool Find(std::string_view cZoek);
    /// Finds a mail and loads it into the message fields.
    bool Read(std::string_view cZoek);
    /// Deletes the mails that were read; TRUE when every one is gone.  For "P" a
    /// failed deletion is tried once more on a new session when `lNieuweLogin`.
    bool DeleteMail(bool lNieuweLogin);
    /// Loads the export files (*.EML, *.TXT) of a folder into aMailContent ("E").
    EMail& ReadExportFileContent(std::string_view cMap);
    /// Reads every mail of the POP3 mailbox into aMailContent ("P").
    EMail& ReadPopMailContent();

    std::string cSource = "M";
    bool lIsMailEnabled = false;
    Value oPop;
    Value aMailContent = Value(Array{});
    uint32_t dwMailIndex = 0;
    std::string pszMessageID;
    bool lSendWithoutUserAction = false;
    /// Pairs {display name, mail address}.
    Value aRecipients = Value(Array{});
    /// One pair {display name, mail address}.
    Value aSender = Value(Array{});
    /// Full paths of the attachments.
    Value aFileNames = Value(Array{});
    std::string cDateReceived;
    std::string cSubject;
    std::string cNoteText;
    std::string cNoteTextHtml;
    std::string cLastCorrectMessageID;
    std::string cLastCorrectDateReceived;
    /// SMTP server of source "T"; starts as the setting [Mail] SmtpHost.
    std::string cHost;

private:
    bool sendMapi();
    bool sendProgram();
    bool sendMailto();
    bool sendSmtp();
    // The reading sources "E" and "P": their part of Init, Logon and Logoff.
    void initReadingSource(const Value& aMailParameters);
    bool logonReadingSource(std::string_view cUser, std::string_view cPassword);
    bool logoffReadingSource();
    bool findMapi(std::string_view cZoek);
    bool readMapi();
    bool readExportFile();
    bool readPopMail();
    bool deletePopMails(bool lNieuweLogin);
    int popNumber(size_t row, const class CEmail& mail);

    // POP3 sessions are counted so that a mail's number is used only in the
    // session it was fetched in; after a new logon mails are found by id.
    unsigned popSession_ = 0;
    std::vector<unsigned> rowSession_;

    std::string cStartMap;
    bool lLoggedOn = false;
    uint32_t dwSession = 0;
};

}  // namespace zorv
