#pragma once
// Opening the mail client's compose window, filled with recipients and
// attachments, through Simple MAPI.

#include "platform/runtime/value.h"

namespace zorv {

/// Recipients {display name, address} go as "SMTP:" + address; a failed
/// logon or send is shown with its code.  TRUE when the mail was sent.
bool CreateMailMessage(const Value& aRecipients, const Value& aFiles);
/// As CreateMailMessage, with at most 50 recipients and 50 files, bare
/// addresses, and no message on a failed logon or send.
bool CreateMailMessage2(const Value& aRecipients, const Value& aFiles);

}  // namespace zorv
