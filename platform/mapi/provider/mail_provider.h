#pragma once
// The project's own Simple MAPI provider, a loadable module that the bridge
// opens.  Sending with MAPI_DIALOG hands the message to the desktop's mail
// composer (xdg-email, attachments included); sending without it goes out by
// SMTP through the default mail account of the registry, with the password
// from the setting [Mail] SmtpPassword (a secret).  The inbox is the Maildir
// folder named by [Mail] Maildir.

#include <string>
#include <vector>

#include "platform/mail/mail_message.h"
#include "platform/mapi/simple_mapi.h"

namespace zorv::provider {

/// The message of a MapiMessage record as a CEmail (addresses without "SMTP:").
CEmail messageOf(const MapiMessage& message);

/// The argument list that opens the composer for a message.
std::vector<std::string> composerArguments(const CEmail& message);

}  // namespace zorv::provider
