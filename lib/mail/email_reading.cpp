#include "lib/mail/email.h"

// The reading sources "E" (exported mail files) and "P" (a POP3 mailbox) are
// not built yet: they stay unusable, so Logon, Send and Logoff refuse them.

namespace zorv {

void EMail::initReadingSource(const Value&) {
    lIsMailEnabled = false;
}

bool EMail::logonReadingSource(std::string_view, std::string_view) {
    return false;
}

bool EMail::logoffReadingSource() {
    return false;
}

}  // namespace zorv
