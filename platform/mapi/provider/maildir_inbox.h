#pragma once
// The provider's inbox: the Maildir folder named by the setting [Mail]
// Maildir.  Mails are taken from its "new" and "cur" folders in the order of
// delivery; a mail's id is the number of its file, which stays the same when
// the mail is marked read.  Attachments are not saved.

#include <string>

#include "platform/mapi/simple_mapi.h"

namespace zorv::provider {

/// Writes the id of the mail after `seed` ("" = the first) into `idOut` (64 bytes).
ULONG findNext(const std::string& seed, char* idOut);
/// Reads a mail into a buffer that freeInboxBuffer gives back; marks it read unless MAPI_PEEK.
ULONG readMail(const std::string& id, FLAGS flags, MapiMessage** out);
/// Deletes a mail's file.
ULONG deleteMail(const std::string& id);
/// Gives back a buffer of readMail; FALSE for a pointer it did not hand out.
bool freeInboxBuffer(void* buffer);

}  // namespace zorv::provider
