#pragma once
// A POP3 client: one session with the server's mail numbers.  The session is
// protected with TLS, from the start for "pop3s://" and port 995, else by
// STLS; the server's certificate and name are checked.  A server that offers
// no TLS is refused unless [Mail] PopAllowPlain=1.  [Mail] PopCaFile names
// extra trusted certificates.  Deletions take effect when the session ends
// with QUIT (Disconnect).  The password is never logged or shown.  No wait
// for the server lasts longer than [Mail] PopTimeout seconds (30).

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mail/mail_message.h"
#include "platform/runtime/value.h"

namespace zorv {

class PopConnection;

class CPop : public Object {
public:
    /// A client for `server`: "host", "host:port", or a pop3:// or pop3s:// address.
    explicit CPop(std::string server);
    ~CPop() override;
    CPop(const CPop&) = delete;
    CPop& operator=(const CPop&) = delete;

    std::string className() const override { return "CPOP"; }

    std::string RemoteHost;
    std::string UserName;
    std::string Password;
    /// The current message: the mail fetched last.
    CEmail EMail;

    /// Connects, protects the session and logs in; TRUE when the server took user and password.
    bool Logon(std::string_view user, std::string_view password);
    /// Asks the number of mails (STAT); TRUE when the server answered.
    bool GetStatus();
    /// The number of mails of the session (0 before GetStatus or without a session).
    int MailCount() const { return mailCount_; }
    /// Marks mail `n` for deletion at the end of the session.
    bool DeleteMail(int n);
    /// Fetches mail `n` into EMail (attachments saved under a folder of its own).
    bool GetMail(int n);
    /// The unique id of mail `n` (UIDL); "" when the server gives none.
    std::string UniqueId(int n);
    /// The number that the mail with unique id `uid` has in this session; 0 when it is not there.
    /// -1 when the server gives no unique ids or the list cannot be had.
    int NumberOf(std::string_view uid);
    /// Ends the session with QUIT (deletions take effect) and closes the connection.
    void Disconnect();
    bool connected() const;

    /// Sends one command line (CR LF is added).
    bool SendRemote(std::string_view command);
    /// Receives the answer to the last command into ReplyString.  The answer of a
    /// command with a list or mail after it (TOP, RETR, LIST, UIDL, CAPA) holds
    /// the status line and, after CR LF, the lines that follow (dot-unstuffed,
    /// without the closing "."); when the status line says that a mail follows
    /// ("octets", "Message follows", "sending the header"), the status line comes
    /// alone and the next RecvRemote gives what follows it.  With no answer due it
    /// returns FALSE at once and keeps ReplyString.
    bool RecvRemote();
    /// The text received last.
    const std::string& ReplyString() const { return reply_; }
    /// Whether the last status line was positive ("+OK").
    bool CheckReply() const { return replyOk_; }
    /// Why the last call failed ("" after a success); never holds the password.
    const std::string& lastError() const { return error_; }
    /// The largest answer taken from the server (256 MB unless set); a longer one fails.
    void setAnswerLimit(size_t bytes) { answerLimit_ = bytes; }

    // Added by the mail library.
    /// Makes a message from mail `nMail`'s header alone the current message.
    bool GetMailHeaderOnly(int nMail);
    /// Fetches mail `nMail` as the current message with quoted-printable line-end blanks dropped.
    bool GetMailClean(int nMail);
    /// Makes `mail` the current message.
    CPop& EMailAssign(const CEmail& mail);

private:
    bool exchange(const std::string& command, bool withLines, std::string& status,
                  std::string& lines);
    bool readStatus(std::string& status);
    bool readLines(std::string& lines);
    bool finishAnswer();
    bool loadUids();
    bool needSession();
    bool lostConnection();
    bool protocolError(std::string why);
    bool fail(std::string why);

    std::unique_ptr<PopConnection> connection_;
    size_t answerLimit_ = size_t{256} << 20;
    bool answerDue_ = false;    // a command was sent whose status line is not read yet
    bool linesFollow_ = false;  // the last command has lines after a positive status
    bool linesDue_ = false;     // a status came alone; its lines are not read yet
    int mailCount_ = 0;
    std::string reply_;
    bool replyOk_ = false;
    std::string error_;
    std::map<int, std::string> uids_;
    bool uidsRead_ = false;
    bool uidsGiven_ = false;  // the server answered UIDL positively
};

}  // namespace zorv
