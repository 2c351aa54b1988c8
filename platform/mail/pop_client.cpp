/*
 * Talks to a POP3 server: logs on, over TLS where it can, then counts, fetches and deletes mails
 * by number. Logon() comes first; later commands go out through SendRemote() and share one
 * connection. answerDue_ and linesDue_ record what the server still has to send, and leftovers are
 * read before the next command so that each answer matches its command. A lost connection or an
 * answer that makes no sense drops the session with its count and ids. Disconnect() sends QUIT, on
 * which the server carries out the deletions.
 */
#include "platform/mail/pop_client.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "platform/mail/pop_connection.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"

namespace zorv {
namespace {

constexpr size_t kStatusLimit = 64 * 1024;
constexpr std::string_view kLineBlanks = " \t\r\n";

// The defaults describe plain POP3. tls means TLS from the first byte, before the greeting; an
// upgrade with STLS is decided later in Logon().
struct ServerAddress {
    std::string host;
    int port = 110;
    bool tls = false;
};

// The whole number at the start of `text` (after blanks), where it ends in
// `rest`; false when there is none or it is above the 32-bit range.
bool leadingNumber(std::string_view text, int& value, std::string_view& rest) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // from_chars would accept a minus sign, so the first character must be a digit and "-1" is
    // refused.
    if (first == last || *first < '0' || *first > '9') return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // ec catches digits beyond long long, the second test those beyond int. From " 12 3400" the
    // value is 12 and the rest " 3400".
    if (ec != std::errc() || v > INT_MAX) return false;
    value = static_cast<int>(v);
    rest = std::string_view(end, static_cast<size_t>(last - end));
    return true;
}

// "host", "host:port", "[v6]:port", "pop3://host[:port]" or "pop3s://host[:port]".
bool parseServer(std::string_view text, ServerAddress& out, std::string& why) {
    std::string rest(trimView(text, " \t\r\n/"));
    out = {};
    const size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        const std::string name = Upper(rest.substr(0, scheme));
        if (name == "POP3S") {
            out.tls = true;
            out.port = 995;
        } else if (name != "POP3") {
            why =
                "the server address " + std::string(text) + " is not a pop3:// or pop3s:// address";
            return false;
        }
        rest.erase(0, scheme + 3);
    }
    std::string portText;
    // Brackets keep the colons of an IPv6 address apart from the port: "[::1]:995" gives host
    // "::1" and port text "995".
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) {
            why = "the server address " + std::string(text) + " is not complete";
            return false;
        }
        out.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') {
                why = "the server address " + std::string(text) + " is not understood";
                return false;
            }
            portText = rest.substr(close + 2);
        }
    } else {
        // Without brackets the first colon starts the port, so an IPv6 address has to be written
        // in brackets.
        const size_t colon = rest.find(':');
        out.host = rest.substr(0, colon);
        if (colon != std::string::npos) portText = rest.substr(colon + 1);
    }
    if (out.host.empty()) {
        why = "no POP3 server given";
        return false;
    }
    // Only printable ASCII passes. "user@host" is refused here, as is a host followed by a path.
    for (unsigned char c : out.host) {
        if (c <= ' ' || c == '/' || c == '@' || c >= 0x7f) {
            why = "the server name " + out.host + " is not usable";
            return false;
        }
    }
    // "host:" with nothing after the colon keeps the default port.
    if (!portText.empty()) {
        char* end = nullptr;
        const long port = std::strtol(portText.c_str(), &end, 10);
        // The end test refuses "110x". A number too large for long comes back as the largest long
        // and fails the upper bound.
        if (*end != '\0' || port < 1 || port > 65535) {
            why = "the port " + portText + " of the server address is not usable";
            return false;
        }
        out.port = static_cast<int>(port);
    }
    if (out.port == 995) out.tls = true;
    return true;
}

bool settingOn(std::string_view key) {
    const std::string v = Upper(Settings::instance().value("Mail", key));
    return v == "1" || v == "TRUE" || v == "YES";
}

std::chrono::milliseconds timeoutSetting() {
    const std::string text = Settings::instance().value("Mail", "PopTimeout");
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    // Written as not greater than zero so that "nan", which strtod accepts, also falls back to 30
    // seconds.
    if (text.empty() || *end != '\0' || !(seconds > 0)) seconds = 30;
    // The cap also catches "inf", so the conversion to whole milliseconds below stays in range.
    if (seconds > 3600) seconds = 3600;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

OsPath attachmentBase() {
    const std::string setting = Settings::instance().path("Mail", "AttachmentFolder");
    if (!setting.empty()) return pathToUtf8(setting);
    OsPath base = os::getenv("XDG_CACHE_HOME");
    // An unset or relative XDG_CACHE_HOME is ignored; then .cache under HOME is used, or under
    // /tmp when HOME is empty.
    if (!base.bytes().starts_with('/')) {
        const OsPath home = os::getenv("HOME");
        base = (home.empty() ? pathToUtf8("/tmp") : home) / pathToUtf8(".cache");
    }
    return base / pathToUtf8("zorv/mail-attachments");
}

// A new folder of its own (mode 0700) under the attachment folder; empty when it cannot be made.
OsPath newAttachmentFolder(std::string& why) {
    const OsPath base = attachmentBase();
    const OsPath made =
        os::create_directories(base) ? os::mkdtemp(base / pathToUtf8("mail-XXXXXX")) : OsPath();
    if (made.empty()) why = "cannot make a folder for the attachments under " + pathFromUtf8(base);
    return made;
}

// Tells from the wording of the status line whether RecvRemote() hands out the lines separately.
// "+OK 1200 octets" does that; a status without these phrases is joined with its lines.
bool mailFollows(const std::string& status) {
    return status.find("octets") != std::string::npos ||
           status.find("Message follows") != std::string::npos ||
           status.find("sending the header") != std::string::npos;
}

// The server would take whatever follows a line break as a command of its own, which would put
// answers out of step.
bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

CPop::CPop(std::string server) : RemoteHost(std::move(server)) {}

// Closes without QUIT: marked mails stay on the server.
CPop::~CPop() = default;

bool CPop::connected() const {
    return connection_ && connection_->isOpen();
}

// Always returns false, so callers can set the error and leave in one statement.
bool CPop::fail(std::string why) {
    if (Password.size() >= 3) {
        // Messages quote the server's answers, which may repeat the password. The search resumes
        // behind the three asterisks, so a password made of asterisks cannot loop forever.
        for (size_t at = why.find(Password); at != std::string::npos;
             at = why.find(Password, at + 3))
            why.replace(at, Password.size(), "***");
    }
    error_ = std::move(why);
    return false;
}

bool CPop::lostConnection() {
    // The reason is copied first, because the reset destroys the connection that holds it.
    const std::string why = connection_ ? connection_->error() : std::string("not connected");
    connection_.reset();
    answerDue_ = linesDue_ = false;
    mailCount_ = 0;
    uids_.clear();
    uidsRead_ = false;
    return fail(why);
}

// An answer that cannot be trusted ends the session without QUIT, so that no
// mail marked for deletion is deleted.
bool CPop::protocolError(std::string why) {
    connection_.reset();
    answerDue_ = linesDue_ = false;
    mailCount_ = 0;
    uids_.clear();
    uidsRead_ = false;
    return fail(std::move(why));
}

bool CPop::needSession() {
    if (connected()) return true;
    // The object may still exist after its connection closed; dropping it leaves one clear state.
    connection_.reset();
    return fail("not connected to a POP3 server");
}

// True means that a line came, not that the server agreed: after "-ERR" it returns true with
// replyOk_ false.
bool CPop::readStatus(std::string& status) {
    if (!connection_->readLine(status, kStatusLimit)) return lostConnection();
    answerDue_ = false;
    reply_ = status;
    replyOk_ = status.compare(0, 3, "+OK") == 0;
    return true;
}

bool CPop::readLines(std::string& lines) {
    linesDue_ = false;
    if (!connection_->readBlock(lines, answerLimit_)) return lostConnection();
    return true;
}

// Reads what is still due of the last answer, so that the next command's answer is its own.
bool CPop::finishAnswer() {
    std::string ignored;
    if (answerDue_) {
        if (!readStatus(ignored)) return false;
        // linesFollow_ still describes the previous command here, as SendRemote() calls this
        // before setting it anew. An accepted RETR whose status was never fetched thus has its
        // mail read and dropped too.
        if (replyOk_ && linesFollow_) linesDue_ = true;
    }
    if (linesDue_ && !readLines(ignored)) return false;
    return true;
}

// Sends one command and reads its complete answer. Callers check replyOk_ as well, since a refusal
// also returns true.
bool CPop::exchange(const std::string& command, bool withLines, std::string& status,
                    std::string& lines) {
    lines.clear();
    if (!SendRemote(command) || !readStatus(status)) return false;
    // Lines come only after "+OK"; waiting for them after a refusal would run into the timeout.
    if (replyOk_ && withLines && !readLines(lines)) return false;
    return true;
}

bool CPop::SendRemote(std::string_view command) {
    if (!needSession()) return false;
    if (holdsLineBreak(command)) return fail("a POP3 command cannot hold a line break");
    if (!finishAnswer()) return false;
    const size_t blank = command.find(' ');
    const std::string verb = Upper(command.substr(0, blank));
    const bool hasArgument = blank != std::string_view::npos &&
                             command.find_first_not_of(' ', blank) != std::string_view::npos;
    // LIST and UIDL give a block of lines without an argument but a single line with one: "LIST"
    // has lines to follow, "LIST 3" does not. Trailing blanks are no argument.
    linesFollow_ = verb == "TOP" || verb == "RETR" || verb == "CAPA" ||
                   ((verb == "LIST" || verb == "UIDL") && !hasArgument);
    if (!connection_->writeLine(command)) return lostConnection();
    answerDue_ = true;
    error_.clear();
    return true;
}

bool CPop::RecvRemote() {
    if (!needSession()) return false;
    // The second call for a mail: after RETR the first call leaves the status in reply_ and sets
    // linesDue_, and this one replaces it with the mail itself.
    if (linesDue_) {
        std::string lines;
        if (!readLines(lines)) return false;
        reply_ = std::move(lines);
        error_.clear();
        return true;
    }
    // Nothing due: waiting would only run into the timeout and lose the session.
    if (!answerDue_) return fail("no answer of the POP3 server is due");
    std::string status;
    if (!readStatus(status)) return false;
    if (replyOk_ && linesFollow_) {
        if (mailFollows(status)) {
            linesDue_ = true;
        } else {
            // Other answers with lines, such as that of LIST, are delivered with their status in
            // one reply.
            std::string lines;
            if (!readLines(lines)) return false;
            reply_ = status + "\r\n" + lines;
        }
    }
    error_.clear();
    return true;
}

bool CPop::Logon(std::string_view user, std::string_view password) {
    // An earlier session is dropped without QUIT, so deletions marked in it are not carried out.
    connection_.reset();
    mailCount_ = 0;
    uids_.clear();
    uidsRead_ = false;
    answerDue_ = linesFollow_ = linesDue_ = false;
    reply_.clear();
    replyOk_ = false;
    UserName = std::string(user);
    Password = std::string(password);
    if (holdsLineBreak(user) || holdsLineBreak(password))
        return fail("a user name or password cannot hold a line break");

    ServerAddress server;
    std::string why;
    if (!parseServer(RemoteHost, server, why)) return fail(why);
    const std::string caFile = pathToUtf8(Settings::instance().path("Mail", "PopCaFile")).bytes();
    const std::string where = server.host + ":" + std::to_string(server.port);

    connection_ = std::make_unique<PopConnection>(timeoutSetting());
    if (!connection_->connect(server.host, server.port)) return lostConnection();
    // With TLS from the start the handshake comes before the greeting, since the server says
    // nothing in clear text.
    if (server.tls && !connection_->startTls(server.host, caFile)) return lostConnection();

    std::string status, lines;
    // The server speaks first: this status line is its greeting and answers no command.
    if (!readStatus(status)) return false;
    if (!replyOk_) {
        connection_.reset();
        return fail("the POP3 server " + where + " refused the session: " + status);
    }
    if (!connection_->isTls()) {
        // A refusal of CAPA is no failure; it only means that STLS is not known to be offered.
        if (!exchange("CAPA", true, status, lines)) return false;
        bool stls = false;
        if (replyOk_) {
            for (size_t at = 0; at < lines.size();) {
                size_t end = lines.find("\r\n", at);
                if (end == std::string::npos) end = lines.size();
                const std::string cap =
                    Upper(trimView(std::string_view(lines).substr(at, end - at), kLineBlanks));
                // Matches the word alone or followed by arguments, not a longer word that begins
                // with it.
                if (cap == "STLS" || cap.rfind("STLS ", 0) == 0) stls = true;
                // Steps over the CR LF. After a last line without one, this lies beyond the text
                // and ends the loop.
                at = end + 2;
            }
        }
        if (stls) {
            if (!exchange("STLS", false, status, lines)) return false;
            if (!replyOk_) {
                connection_.reset();
                return fail("the POP3 server " + where + " refused TLS: " + status);
            }
            // The handshake follows directly on the accepted STLS, on the same connection, so USER
            // and PASS already go out encrypted.
            if (!connection_->startTls(server.host, caFile)) return lostConnection();
        } else if (!settingOn("PopAllowPlain")) {
            // The session ends before a user name or password is sent, unless PopAllowPlain is on.
            connection_.reset();
            return fail("the POP3 server " + where +
                        " offers no TLS; user name and password would go unprotected "
                        "(set [Mail] PopAllowPlain=1 to allow that)");
        }
    }
    if (!exchange("USER " + UserName, false, status, lines)) return false;
    // PASS is sent only when USER was accepted. replyOk_ belongs to the last answer, so the test
    // below covers a refusal of either.
    if (replyOk_ && !exchange("PASS " + Password, false, status, lines)) return false;
    if (!replyOk_) {
        connection_.reset();
        return fail("the POP3 server " + where + " did not accept user " + UserName + ": " +
                    status);
    }
    error_.clear();
    return true;
}

bool CPop::GetStatus() {
    std::string status, lines;
    if (!exchange("STAT", false, status, lines)) return false;
    if (!replyOk_) return fail("the POP3 server refused STAT: " + status);
    int count = 0;
    std::string_view rest;
    // Skips the "+OK", which replyOk_ has shown to be there: "+OK 2 320" gives count 2 and rest "
    // 320". A count that runs into other characters, as in "2x", is refused.
    if (!leadingNumber(std::string_view(status).substr(3), count, rest) ||
        (!rest.empty() && rest[0] != ' '))
        return protocolError("the POP3 server's STAT answer is not understood: " + status);
    mailCount_ = count;
    return true;
}

bool CPop::DeleteMail(int n) {
    std::string status, lines;
    if (n < 1) return fail("there is no mail " + std::to_string(n));
    // DELE only marks the mail. The server removes it at QUIT, so the deletion is lost when the
    // session ends without Disconnect().
    if (!exchange("DELE " + std::to_string(n), false, status, lines)) return false;
    if (!replyOk_)
        return fail("the POP3 server did not mark mail " + std::to_string(n) +
                    " for deletion: " + status);
    // The id is forgotten, so NumberOf() no longer finds this mail; the other mails keep their
    // numbers for the session.
    uids_.erase(n);
    return true;
}

bool CPop::GetMail(int n) {
    if (n < 1) return fail("there is no mail " + std::to_string(n));
    if (!needSession()) return false;
    // Fetched before RETR because it may send a UIDL of its own. A server without ids does not
    // stop the mail: UniqueId is then empty and the error is cleared at the end.
    const std::string uid = UniqueId(n);
    std::string status, raw;
    if (!exchange("RETR " + std::to_string(n), true, status, raw)) return false;
    if (!replyOk_)
        return fail("the POP3 server did not give mail " + std::to_string(n) + ": " + status);
    std::string why;
    const OsPath folder = newAttachmentFolder(why);
    // Without a folder the fetch fails as a whole, and EMail keeps its previous content.
    if (folder.empty()) return fail(why);
    EMail = CEmail::fromMime(raw, folder);
    EMail.UniqueId = uid;
    // The size counts the text as received, attachments still encoded.
    EMail.Size = static_cast<long long>(raw.size());
    // The folder stays only when an attachment was saved in it.
    if (os::directory_entries(folder).empty()) os::rmdir(folder);
    error_.clear();
    return true;
}

// Asks for the ids once per session. A refusal is remembered too: uidsRead_ is then set with
// uidsGiven_ false, and the call still succeeds.
bool CPop::loadUids() {
    if (uidsRead_) return true;
    std::string status, lines;
    if (!exchange("UIDL", true, status, lines)) return false;
    uidsRead_ = true;
    uids_.clear();
    uidsGiven_ = replyOk_;
    if (!replyOk_) return true;
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find("\r\n", at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 2;
        if (trimView(line, kLineBlanks).empty()) continue;
        int number = 0;
        std::string_view rest;
        // A line must be a number above zero, a blank and an id: "3 abc" gives mail 3 with id
        // "abc".
        const bool numbered =
            leadingNumber(line, number, rest) && number > 0 && !rest.empty() && rest[0] == ' ';
        const std::string uid = numbered ? std::string(trimView(rest, kLineBlanks)) : std::string();
        // A missing id or a number given twice rejects the whole answer, since a wrong pairing
        // would make NumberOf() point at the wrong mail.
        if (uid.empty() || !uids_.emplace(number, uid).second) {
            uids_.clear();
            return protocolError("the POP3 server's UIDL answer is not understood: " + line);
        }
    }
    return true;
}

std::string CPop::UniqueId(int n) {
    if (!loadUids()) return {};
    const auto it = uids_.find(n);
    if (it == uids_.end()) {
        fail("the POP3 server gives no unique id for mail " + std::to_string(n));
        return {};
    }
    error_.clear();
    return it->second;
}

// Three kinds of result: the mail's number, 0 when the ids are known and this one is not among
// them, and -1 when the ids could not be had. Callers must not take -1 for a mail that is gone.
int CPop::NumberOf(std::string_view uid) {
    if (!loadUids() || !uidsGiven_) return -1;
    for (const auto& [number, id] : uids_)
        if (id == uid) return number;
    return 0;
}

void CPop::Disconnect() {
    if (connected()) {
        std::string status, lines;
        // If the connection breaks during QUIT, lostConnection() has already set the error, and it
        // is left standing.
        if (exchange("QUIT", false, status, lines)) {
            if (replyOk_)
                error_.clear();
            else
                fail("the POP3 server did not end the session cleanly: " + status);
        }
    }
    // Runs in every case, so a refused QUIT also leaves the object ready for a new Logon().
    connection_.reset();
    mailCount_ = 0;
    uids_.clear();
    uidsRead_ = false;
    answerDue_ = linesFollow_ = linesDue_ = false;
}

}  // namespace zorv
