/*
 * Answers the mail calls that the bridge looks up by name. MAPILogon hands out session numbers,
 * and the send and inbox calls check theirs against the shared set before doing anything else.
 * MAPISendMail turns the caller's record into a CEmail, checks its attachments and addresses, and
 * then opens the composer or sends through the account found in the registry. The inbox calls
 * replace null ids by empty texts and pass them to the Maildir functions. The remaining calls
 * report that they are not supported.
 */
#include "platform/mapi/provider/mail_provider.h"

#include <chrono>
#include <set>

#include "platform/mail/smtp_client.h"
#include "platform/mapi/provider/maildir_inbox.h"
#include "platform/os/process.h"
#include "platform/os/registry.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"

namespace zorv::provider {
namespace {

constexpr std::string_view kAccountManager = "Software\\Microsoft\\Internet Account Manager";
// Ends in a backslash because the account's key name is appended directly: a "Default Mail
// Account" of "00000001" leads to "...\\Accounts\\00000001".
constexpr std::string_view kAccounts = "Software\\Microsoft\\Internet Account Manager\\Accounts\\";
constexpr const char* kMailer = "Zorv mail";

std::set<LHANDLE>& sessions() {
    static std::set<LHANDLE> s;
    return s;
}

// Session 0 counts as known without a logon, so a caller can send or read in one call.
bool knownSession(LHANDLE session) {
    return session == 0 || sessions().count(session) > 0;
}

// Record fields may be null, and building a std::string from a null pointer is undefined; null
// becomes "".
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

// The prefix is matched in either case, so "smtp:joe" and "SMTP:joe" both give "joe". The
// substr(5) runs only after five characters have matched.
std::string bareAddress(const std::string& address) {
    return Upper(Left(address, 5)) == "SMTP:" ? address.substr(5) : address;
}

// Blocks the caller for up to 20 seconds. A non-zero exit code within that time is a failure;
// after it, success means only that the composer is open, not that the mail was sent.
ULONG openComposer(const CEmail& message) {
    Process p;
    if (!p.start(composerArguments(message))) return MAPI_E_FAILURE;
    // The composer helper hands the mail on and ends; one that takes longer
    // has opened the composer and is left to run.
    if (p.waitFor(std::chrono::seconds(20)) != Process::WaitResult::Ended) return SUCCESS_SUCCESS;
    return p.exitCode() == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

// A value of a registry key; empty when the key or the value is missing.
std::string registryValue(std::string_view path, std::string_view name) {
    const auto key = RegistryKey::open(HKEY_CURRENT_USER, path);
    const std::string value = key ? key->value(name).value_or(std::string()) : std::string();
    // Registry strings can be stored with their closing zero, which would otherwise end up inside
    // addresses and host names. Without a zero, find gives npos and the whole value stays.
    return value.substr(0, value.find('\0'));
}

// Takes the message by value because it fills in the sender and then moves the message into CSmtp.
// A missing default account, server or sender address gives MAPI_E_LOGIN_FAILURE before any
// connection is tried.
ULONG sendBySmtp(CEmail message) {
    // The module keeps its own copy of the settings: read the file as it is now.
    Settings::instance().reload();
    const std::string key = registryValue(kAccountManager, "Default Mail Account");
    if (AllTrim(key).empty()) return MAPI_E_LOGIN_FAILURE;
    const std::string path = std::string(kAccounts) + key;
    const std::string name = registryValue(path, "SMTP Display Name");
    const std::string address = registryValue(path, "SMTP Email Address");
    std::string server = registryValue(path, "SMTP Server");
    const std::string port = registryValue(path, "SMTP Port");
    const std::string user = registryValue(path, "SMTP User Name");
    if (AllTrim(server).empty() || AllTrim(address).empty()) return MAPI_E_LOGIN_FAILURE;
    // Server "mailhost" with port "587" becomes "mailhost:587", a form RemoteHost accepts. Without
    // a port the server text is passed on alone.
    if (!AllTrim(port).empty()) server = AllTrim(server) + ":" + AllTrim(port);
    // messageOf leaves the sender empty, so the account supplies it, whatever originator the
    // caller's record names.
    message.FromName = name;
    message.FromAddress = address;
    CSmtp smtp(std::move(message), kMailer);
    smtp.RemoteHost = server;
    // The stored password is fetched only when the account has a user name; otherwise the mail
    // goes out without a login.
    if (!AllTrim(user).empty())
        smtp.setCredentials(user, Settings::instance().secret("Mail", "SmtpPassword"));
    return smtp.SendMail() ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

}  // namespace

CEmail messageOf(const MapiMessage& message) {
    CEmail mail;
    mail.Subject = text(message.lpszSubject);
    // The conversation id doubles as the body's type: if it contains "text/html" the note goes to
    // BodyHtml and MailBody stays empty, otherwise the reverse.
    const bool html = Contains(text(message.lpszConversationID), "text/html");
    (html ? mail.BodyHtml : mail.MailBody) = text(message.lpszNoteText);
    // A null array counts as empty even when its count is not zero; the same holds for the files
    // below.
    for (ULONG i = 0; message.lpRecips && i < message.nRecipCount; ++i)
        mail.DestList.push_back(bareAddress(text(message.lpRecips[i].lpszAddress)));
    for (ULONG i = 0; message.lpFiles && i < message.nFileCount; ++i)
        mail.AttachmentFileList.push_back(text(message.lpFiles[i].lpszPathName));
    return mail;
}

// Subject "Hi", body "x" and one file f give: xdg-email --subject Hi --body x --attach f --,
// followed by the addresses. The plain body wins; a message with only HTML passes its HTML source
// as the body.
std::vector<std::string> composerArguments(const CEmail& message) {
    std::vector<std::string> argv = {
        "xdg-email", "--subject", CEmail::headerText(message.Subject), "--body",
        message.MailBody.empty() ? message.BodyHtml : message.MailBody};
    for (const auto& file : message.AttachmentFileList) {
        argv.push_back("--attach");
        argv.push_back(file);
    }
    // "--" keeps an address that begins with "-" from being read as an option.
    argv.push_back("--");
    for (const auto& address : message.DestList) argv.push_back(address);
    return argv;
}

}  // namespace zorv::provider

using namespace zorv;

extern "C" {

ULONG MAPILogon(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPLHANDLE lplhSession) {
    if (!lplhSession) return MAPI_E_FAILURE;
    // Incremented before use, so the first handle is 1 and 0 stays free for callers without a
    // session.
    static LHANDLE next = 0;
    *lplhSession = ++next;
    provider::sessions().insert(*lplhSession);
    return SUCCESS_SUCCESS;
}

ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR, FLAGS, ULONG) {
    // erase returns how many entries it removed, so a second logoff of the same handle, or a
    // logoff of 0, gives MAPI_E_INVALID_SESSION.
    return provider::sessions().erase(lhSession) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR, MapiMessage* lpMessage, FLAGS flFlags, ULONG) {
    if (!provider::knownSession(lhSession)) return MAPI_E_INVALID_SESSION;
    if (!lpMessage) return MAPI_E_FAILURE;
    const CEmail mail = provider::messageOf(*lpMessage);
    // Files are checked before addresses: a message with both a missing file and a bad address
    // reports the file.
    for (const auto& file : mail.AttachmentFileList) {
        if (!os::is_regular_file(pathToUtf8(file))) return MAPI_E_ATTACHMENT_NOT_FOUND;
    }
    for (const auto& address : mail.DestList)
        if (!CEmail::isUsableAddress(address)) return MAPI_E_INVALID_RECIPS;
    // The composer may open without recipients, since the user can add them there. That is why the
    // check for an empty list comes after this line.
    if (flFlags & MAPI_DIALOG) return provider::openComposer(mail);
    if (mail.DestList.empty()) return MAPI_E_INVALID_RECIPS;
    return provider::sendBySmtp(mail);
}

ULONG MAPIFreeBuffer(void* pv) {
    return provider::freeInboxBuffer(pv) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

ULONG MAPIFindNext(LHANDLE lhSession, ULONG_PTR, LPSTR, LPSTR lpszSeedMessageID, FLAGS, ULONG,
                   LPSTR lpszMessageID) {
    if (!provider::knownSession(lhSession)) return MAPI_E_INVALID_SESSION;
    return provider::findNext(lpszSeedMessageID ? lpszSeedMessageID : "", lpszMessageID);
}

ULONG MAPIReadMail(LHANDLE lhSession, ULONG_PTR, LPSTR lpszMessageID, FLAGS flFlags, ULONG,
                   MapiMessage** lppMessage) {
    if (!provider::knownSession(lhSession)) return MAPI_E_INVALID_SESSION;
    // Ids are decimal numbers, so the "" that stands for a null id matches no mail and gives
    // MAPI_E_INVALID_MESSAGE.
    return provider::readMail(lpszMessageID ? lpszMessageID : "", flFlags, lppMessage);
}

ULONG MAPIDeleteMail(LHANDLE lhSession, ULONG_PTR, LPSTR lpszMessageID, FLAGS, ULONG) {
    if (!provider::knownSession(lhSession)) return MAPI_E_INVALID_SESSION;
    return provider::deleteMail(lpszMessageID ? lpszMessageID : "");
}

// This function and the four below exist so that the bridge finds their names: the caller then
// gets MAPI_E_NOT_SUPPORTED (26) instead of the bridge's MAPI_E_FAILURE (2).
ULONG MAPIResolveName(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, MapiRecipDesc**) {
    return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPISendDocuments(ULONG_PTR, LPSTR, LPSTR, LPSTR, ULONG) {
    return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPISaveMail(LHANDLE, ULONG_PTR, MapiMessage*, FLAGS, ULONG, LPSTR) {
    return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPIAddress(LHANDLE, ULONG_PTR, LPSTR, ULONG, LPSTR, ULONG, MapiRecipDesc*, FLAGS, ULONG,
                  ULONG*, MapiRecipDesc**) {
    return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPIDetails(LHANDLE, ULONG_PTR, MapiRecipDesc*, FLAGS, ULONG) {
    return MAPI_E_NOT_SUPPORTED;
}

}  // extern "C"
