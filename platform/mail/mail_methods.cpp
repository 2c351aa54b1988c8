/*
 * Forwards methods of CEmail and CPop to the one MailMethods object installed for the whole
 * process. Each forwarding method tests the pointer first, so passing null to setMailMethods
 * switches them off again. IsEmpty and EMailAssign work without an installed object.
 */
#include "platform/mail/mail_methods.h"

#include "platform/mail/mail_message.h"
#include "platform/mail/pop_client.h"

namespace zorv {
namespace {

MailMethods*& installed() {
    static MailMethods* methods = nullptr;
    return methods;
}

}  // namespace

MailMethods* setMailMethods(MailMethods* methods) {
    MailMethods* previous = installed();
    installed() = methods;
    return previous;
}

bool CEmail::ExportMail(const std::string& cMap) const {
    return installed() && installed()->exportMail(*this, cMap);
}

std::string CEmail::ClassInfo() const {
    return installed() ? installed()->classInfo(*this) : std::string();
}

// Names, recipients, the HTML body and attachments do not count: a mail with only those is empty
// here.
bool CEmail::IsEmpty() const {
    return (FromAddress + Subject + TimeStamp + MailBody + MailHeader).empty();
}

std::string CEmail::GetMailHeaderInfo(std::string_view cHeader, std::string_view cOptie) const {
    return installed() ? installed()->headerInfo(*this, cHeader, cOptie) : std::string();
}

bool CPop::GetMailHeaderOnly(int nMail) {
    return installed() && installed()->headerOnly(*this, nMail);
}

bool CPop::GetMailClean(int nMail) {
    return installed() && installed()->mailClean(*this, nMail);
}

CPop& CPop::EMailAssign(const CEmail& mail) {
    EMail = mail;
    return *this;
}

}  // namespace zorv
