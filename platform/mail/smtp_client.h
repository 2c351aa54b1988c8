#pragma once
// Sending one message by SMTP through libcurl.  The connection is upgraded
// with STARTTLS (or is TLS from the start for "smtps://" and port 465) and the
// server's certificate is checked; [Mail] SmtpAllowPlain=1 lets a server
// without TLS take the mail in the clear.  [Mail] SmtpCaFile names extra
// trusted certificates.  A password given here is never logged or shown.

#include <string>

#include "platform/mail/mail_message.h"

namespace zorv {

class CSmtp {
public:
    /// A sender for `message` that names itself `mailer`.
    CSmtp(CEmail message, std::string mailer);

    /// The server: "host", "host:port" or an smtp:// or smtps:// address.
    std::string RemoteHost;

    /// Logs in with these before sending (only when the user name is not empty).
    void setCredentials(std::string user, std::string password);

    /// Sends the message to every address of its DestList; TRUE when the server took it.
    bool SendMail();

    /// Why the last SendMail failed ("" after a success).
    const std::string& lastError() const { return error_; }

    /// The URL SendMail connects to for a host text ("" when the text is empty or unusable).
    static std::string serverUrl(const std::string& host);

private:
    CEmail message_;
    std::string mailer_;
    std::string user_;
    std::string password_;
    std::string error_;
};

}  // namespace zorv
