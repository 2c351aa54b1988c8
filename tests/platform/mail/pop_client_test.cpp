/*
 * Drives CPop through logon, status, fetch, deletion and disconnect, first against a real server
 * and then against a scripted one whose answers are fixed byte for byte. The settings are written
 * before the first Logon of a test, because they decide on plain text, the CA file, the timeout
 * and the attachment folder. Fetched mails are compared with CEmail::fromMime on the same text, so
 * a difference points to the transfer and not to the parsing. Failures are read from lastError,
 * and connected tells whether the session survived them.
 */
#include "platform/mail/pop_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "mail_test_support.h"
#include "platform/runtime/clock.h"
#include "pop_script_server.h"
#include "pop_test_server.h"

using namespace zorv;
using test::PopScriptServer;
using test::PopTestServer;
using test::writeSettings;
using Step = PopScriptServer::Step;

namespace {

// Puts a CR before every LF, so "a\n" becomes "a\r\n". Text that already has CR LF would get a
// second CR, so the mails below are written with LF alone.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The body has lines that start with a dot. POP3 sends such a line with one more dot in front, and
// a lone dot ends the mail, so a client that mishandles either would change this body or cut it
// off before "laatste".
const std::string kPlainMail = crlf(
    "From: \"Anna\" <anna@example.org>\n"
    "To: bob@example.org\n"
    "Subject: Gewoon\n"
    "Date: Tue, 16 Dec 2008 10:00:00 +0100\n"
    "\n"
    "Eerste regel.\n"
    ".begint met een punt\n"
    "..twee punten\n"
    ".\n"
    "laatste\n");

// The order of the parts matters: notes.txt is the first attachment and data.bin the second, and
// the attachment test picks the binary one by its index.
const std::string kMultipartMail = crlf(
    "From: \"Anna\" <anna@example.org>\n"
    "To: bob@example.org\n"
    "Subject: Met bijlagen\n"
    "Date: Wed, 17 Dec 2008 11:00:00 +0100\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"XYZ\"\n"
    "\n"
    "--XYZ\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "Zie de bijlagen.\n"
    "--XYZ\n"
    "Content-Type: text/plain; name=\"notes.txt\"\n"
    "Content-Disposition: attachment; filename=\"notes.txt\"\n"
    "\n"
    "regel een\n"
    "--XYZ\n"
    "Content-Type: application/octet-stream; name=\"data.bin\"\n"
    "Content-Disposition: attachment; filename=\"data.bin\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "AAECAwQF\n"
    "--XYZ--\n");

// The blanks at the line ends are written as =20 and must survive decoding. The =E9 is expected in
// the body as the single byte E9, so the text keeps its own character set.
const std::string kQuotedPrintableMail = crlf(
    "From: carl@example.org\n"
    "To: bob@example.org\n"
    "Subject: Regels met blanco's\n"
    "Date: Thu, 18 Dec 2008 12:00:00 +0100\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "eerste regel=20\n"
    "tweede regel caf=E9=20\n"
    "derde\n");

const std::string kGreeting = "+OK ready\r\n";

// The extra lines land in the [Mail] section after PopTimeout, so each must bring its own line
// end. Without an argument the test gets the timeout alone.
void settings(const std::string& lines = {}) {
    writeSettings("[Mail]\nPopTimeout=10\n" + lines);
}

// ---- a real server -------------------------------------------------------

TEST(PopClientDovecot, LogonTakesTheRightPasswordAndNeverShowsIt) {
    PopTestServer server;
    ZORV_REQUIRE_POP_SERVER(server);
    settings("PopCaFile=" + server.caFile() + "\n");
    struct Case {
        std::string password;
        bool accepted;
    };
    // Each password gets a fresh CPop, so nothing of the refused logon can help the accepted one.
    for (const Case& c : {Case{"verkeerd-wachtwoord", false}, Case{server.password(), true}}) {
        CPop pop(server.host());
        EXPECT_EQ(pop.Logon(server.user(), c.password), c.accepted)
            << pop.lastError() << server.log();
        EXPECT_EQ(pop.connected(), c.accepted);
        // An empty error goes with success and a filled one with failure; callers can rely on
        // both.
        EXPECT_EQ(pop.lastError().empty(), c.accepted) << pop.lastError();
        // This matters for the refused password: its error is not empty and still must not quote
        // what was tried.
        EXPECT_EQ(pop.lastError().find(c.password), std::string::npos) << pop.lastError();
        EXPECT_EQ(pop.RemoteHost, server.host());
        EXPECT_EQ(pop.UserName, server.user());
        // The fields keep the values of the attempt even when the logon is refused.
        EXPECT_EQ(pop.Password, c.password);
    }
}

TEST(PopClientDovecot, TheCertificateIsCheckedForStlsAndPop3s) {
    // Both ways to TLS run through the same table: the upgrade of a plain connection by STLS, and
    // TLS from the first byte.
    for (PopTestServer::Tls tls : {PopTestServer::Tls::Stls, PopTestServer::Tls::Pop3s}) {
        PopTestServer server(tls);
        ZORV_REQUIRE_POP_SERVER(server);
        const std::string scheme = tls == PopTestServer::Tls::Pop3s ? "pop3s://" : "";
        // The server also listens on 127.0.0.2, which its certificate does not name.
        const std::string otherAddress = scheme + "127.0.0.2:" + std::to_string(server.port());
        struct Case {
            const char* what;
            std::string settings;
            std::string address;
            bool accepted;
        };
        // One condition changes at a time, and just the last row meets them all. The second row
        // shows that PopAllowPlain does not excuse a bad certificate: a server that offers TLS
        // must still prove itself.
        const std::vector<Case> cases = {
            {"untrusted CA", "", server.host(), false},
            {"untrusted CA, plain allowed", "PopAllowPlain=1\n", server.host(), false},
            {"trusted CA, address not in the certificate", "PopCaFile=" + server.caFile() + "\n",
             otherAddress, false},
            {"trusted CA", "PopCaFile=" + server.caFile() + "\n", server.host(), true},
        };
        for (const Case& c : cases) {
            settings(c.settings);
            CPop pop(c.address);
            EXPECT_EQ(pop.Logon(server.user(), server.password()), c.accepted)
                << scheme << " " << c.what << ": " << pop.lastError();
            if (!c.accepted) {
                // Looking for the word keeps a refused connection or a wrong password from passing
                // as a failed certificate check.
                EXPECT_NE(pop.lastError().find("certificate"), std::string::npos)
                    << c.what << ": " << pop.lastError();
            }
        }
    }
}

TEST(PopClientDovecot, AServerWithoutTlsIsUsedOnlyWhenPlainIsAllowed) {
    PopTestServer server(PopTestServer::Tls::None);
    ZORV_REQUIRE_POP_SERVER(server);
    // A setting that is absent and one that is 0 must both refuse, so plain text has to be asked
    // for explicitly.
    for (const char* setting : {"", "PopAllowPlain=0\n"}) {
        settings(setting);
        CPop pop(server.host());
        EXPECT_FALSE(pop.Logon(server.user(), server.password())) << setting;
        // The error names the setting that would allow the logon, so a user can find it.
        EXPECT_NE(pop.lastError().find("PopAllowPlain"), std::string::npos) << pop.lastError();
        EXPECT_FALSE(pop.connected());
    }
    // The log is read before the allowed logon below, because after that one a login in it would
    // prove nothing.
    EXPECT_EQ(server.log().find("Login:"), std::string::npos)
        << "no password may go out in the clear";

    settings("PopAllowPlain=1\n");
    CPop pop(server.host());
    EXPECT_TRUE(pop.Logon(server.user(), server.password())) << pop.lastError();
}

class PopClientMailbox : public ::testing::Test {
protected:
    // The mails are delivered before any logon, since a POP3 session shows the mailbox as it was
    // when the session began. Mail number n is names_[n - 1], as POP3 counts from 1.
    void SetUp() override {
        ZORV_REQUIRE_POP_SERVER(server_);
        attachments_ = test::tempDir() / "bijlagen";
        settings("PopCaFile=" + server_.caFile() + "\nAttachmentFolder=" + attachments_.string() +
                 "\n");
        names_ = {server_.deliver(kPlainMail), server_.deliver(kMultipartMail),
                  server_.deliver(kQuotedPrintableMail)};
    }
    // Returns the result besides reporting it, so the caller can stop with ASSERT_TRUE; a fatal
    // check in a helper would leave just the helper.
    bool logon(CPop& pop) {
        const bool ok = pop.Logon(server_.user(), server_.password());
        EXPECT_TRUE(ok) << pop.lastError() << server_.log();
        return ok;
    }
    std::vector<std::filesystem::path> attachmentFolders() const {
        std::vector<std::filesystem::path> folders;
        std::error_code ec;
        // With the error code, a folder that does not exist yet gives an empty list instead of an
        // exception. That is the normal state before the first attachment is saved.
        for (const auto& e : std::filesystem::directory_iterator(attachments_, ec))
            folders.push_back(e.path());
        return folders;
    }

    PopTestServer server_;
    std::filesystem::path attachments_;
    std::vector<std::string> names_;
};

TEST_F(PopClientMailbox, CountsFetchesAndIdentifiesTheMails) {
    CPop pop(server_.host());
    ASSERT_TRUE(logon(pop));
    // Logon does not ask for the count; it stays 0 until GetStatus has succeeded.
    EXPECT_EQ(pop.MailCount(), 0) << "before GetStatus";
    ASSERT_TRUE(pop.GetStatus()) << pop.lastError();
    EXPECT_EQ(pop.MailCount(), 3);

    const std::vector<std::string> raws = {kPlainMail, kMultipartMail, kQuotedPrintableMail};
    std::vector<std::string> ids;
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(pop.GetMail(n)) << n << ": " << pop.lastError();
        // The expected values come from parsing the delivered text directly; raws is in order of
        // delivery, so index n - 1 belongs to mail n.
        const CEmail direct = CEmail::fromMime(raws[n - 1]);
        EXPECT_EQ(pop.EMail.MailHeader, direct.MailHeader) << n;
        EXPECT_EQ(pop.EMail.MailBody, direct.MailBody) << n;
        EXPECT_EQ(pop.EMail.Subject, direct.Subject) << n;
        const std::string id = pop.UniqueId(n);
        EXPECT_FALSE(id.empty()) << n;
        EXPECT_EQ(pop.EMail.UniqueId, id) << n;
        // NumberOf is the reverse of UniqueId: the id of mail 2 must lead back to 2.
        EXPECT_EQ(pop.NumberOf(id), n);
        ids.push_back(id);
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(pop.EMail.MailBody.find("tweede regel caf\xe9 \r\nderde"), std::string::npos)
        << pop.EMail.MailBody;
    // 0 means that the list was read and the id is not in it. When there is no usable list the
    // answer is -1, so a caller can tell a mail that is gone from one that cannot be looked up.
    EXPECT_EQ(pop.NumberOf("geen-id"), 0);
    EXPECT_EQ(pop.UniqueId(4), "");

    // The multipart mail fetched in the loop may have left a folder, so the check compares with
    // the count at this point and not with zero.
    const size_t folders = attachmentFolders().size();
    ASSERT_TRUE(pop.GetMail(1));
    EXPECT_NE(
        pop.EMail.MailBody.find("\r\n.begint met een punt\r\n..twee punten\r\n.\r\nlaatste\r\n"),
        std::string::npos)
        << pop.EMail.MailBody;
    EXPECT_EQ(attachmentFolders().size(), folders) << "a mail without attachments leaves no folder";

    // One past the last mail is refused with an error, but the session goes on.
    EXPECT_FALSE(pop.GetMail(4));
    EXPECT_FALSE(pop.lastError().empty());
    EXPECT_TRUE(pop.connected());
}

TEST_F(PopClientMailbox, AttachmentsGoIntoAPrivateFolderOfTheirOwn) {
    if (CEmail::fromMime(kMultipartMail).AttachmentFileList.empty())
        GTEST_SKIP() << "SKIPPED: CEmail::fromMime does not take attachments apart yet";
    CPop pop(server_.host());
    ASSERT_TRUE(logon(pop));
    ASSERT_TRUE(pop.GetMail(2)) << pop.lastError();
    // A copy, because the next GetMail fills EMail again.
    const auto first = pop.EMail.AttachmentFileList;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_TRUE(pop.GetMail(2)) << pop.lastError();
    // The same mail is fetched twice and still gives two folders, so a later fetch cannot
    // overwrite files that a caller holds from an earlier one.
    ASSERT_EQ(attachmentFolders().size(), 2u) << "each fetch has a folder of its own";
    for (const std::string& path : first) {
        const auto folder = std::filesystem::path(path).parent_path();
        EXPECT_EQ(folder.parent_path(), attachments_) << path;
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // The mask drops the file type bits; what remains must give the owner full access and
        // others none.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
    }
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end and compare as empty.
    EXPECT_EQ(test::readFile(first[1]), std::string("\0\1\2\3\4\5", 6));
}

TEST_F(PopClientMailbox, DeletionsTakeEffectAtQuitOnly) {
    CPop pop(server_.host());
    ASSERT_TRUE(logon(pop));
    ASSERT_TRUE(pop.DeleteMail(1)) << pop.lastError();
    ASSERT_TRUE(pop.DeleteMail(3)) << pop.lastError();
    // DELE just marks a mail within the session, so both files are still in the mailbox here.
    EXPECT_TRUE(server_.holds(names_[0]));
    EXPECT_TRUE(server_.holds(names_[2]));
    EXPECT_FALSE(pop.GetMail(1)) << "a marked mail is not fetched any more";
    EXPECT_TRUE(pop.GetMail(2)) << "the other mails keep their numbers";
    pop.Disconnect();
    EXPECT_FALSE(pop.connected());
    // A clean end leaves no error, although GetMail(1) failed just before.
    EXPECT_TRUE(pop.lastError().empty()) << pop.lastError();
    // Disconnect is what makes the marks count: mails 1 and 3 are gone and mail 2 remains.
    EXPECT_EQ(server_.mails(), std::vector<std::string>{names_[1]});
}

TEST_F(PopClientMailbox, TheDestructorEndsTheSessionWithoutDeleting) {
    {
        // The block has no Disconnect, so the destructor ends this session with two marks set.
        // Leaving early through an error or an exception thus loses no mail.
        CPop pop(server_.host());
        ASSERT_TRUE(logon(pop));
        ASSERT_TRUE(pop.DeleteMail(1));
        ASSERT_TRUE(pop.DeleteMail(2));
    }
    CPop again(server_.host());
    ASSERT_TRUE(logon(again));
    ASSERT_TRUE(again.GetStatus());
    // A new session counts all three again, because marks belong to the session that set them.
    EXPECT_EQ(again.MailCount(), 3);
    again.Disconnect();
    EXPECT_EQ(server_.mails().size(), 3u);
}

TEST(PopTestServer, LeavesNoProcessesBehindEvenWithASessionOpen) {
    CPop pop("");  // outlives the server, so the server goes while the session is open
    std::vector<pid_t> children;
    {
        PopTestServer server;
        ZORV_REQUIRE_POP_SERVER(server);
        settings("PopCaFile=" + server.caFile() + "\n");
        // Logon uses the address as it stands at that moment, so it may be set after construction.
        pop.RemoteHost = server.host();
        ASSERT_TRUE(pop.Logon(server.user(), server.password())) << pop.lastError();
        // The list is taken while the session is open, so that processes serving this session can
        // be in it as well. An empty list would let the loop below pass without checking anything.
        children = server.children();
        EXPECT_FALSE(children.empty());
    }
    for (pid_t pid : children)
        EXPECT_FALSE(PopTestServer::runs(pid)) << "process " << pid << " still runs";
    // The client still believes it has a session; the vanished server must show up as false and
    // not as a hang or a crash.
    EXPECT_FALSE(pop.GetStatus());
}

// ---- a scripted server ----------------------------------------------------

class PopClientScript : public ::testing::Test {
protected:
    // The scripted server offers no STLS, so without this setting every logon would be refused.
    void SetUp() override { settings("PopAllowPlain=1\n"); }
    // "u" and "p" must match the defaults of PopScriptServer::logon, or USER and PASS would be
    // answered with an error.
    static bool logon(CPop& pop) {
        const bool ok = pop.Logon("u", "p");
        EXPECT_TRUE(ok) << pop.lastError();
        return ok;
    }
};

TEST_F(PopClientScript, RecvRemoteGivesTheStatusAloneWhenItAnnouncesAMail) {
    struct Case {
        std::string command;
        std::string answer;
        std::vector<std::string> replies;  // ReplyString after each RecvRemote
        bool ok;
    };
    // A status such as "120 octets" or "Message follows" is handed out alone, and the text comes
    // with the next receive. A bare +OK, or a LIST status, comes together with its lines. In the
    // first row the line ".." arrives as "." and the closing dot is left out. A reply of one line
    // has no CR LF at its end, while text with lines keeps it.
    const std::vector<Case> cases = {
        {"TOP 1 0",
         "+OK 120 octets\r\nFrom: a\r\n..\r\n.\r\n",
         {"+OK 120 octets", "From: a\r\n.\r\n"},
         true},
        {"TOP 1 0",
         "+OK Message follows\r\nFrom: b\r\n.\r\n",
         {"+OK Message follows", "From: b\r\n"},
         true},
        {"TOP 1 0",
         "+OK sending the header\r\nFrom: c\r\n.\r\n",
         {"+OK sending the header", "From: c\r\n"},
         true},
        {"TOP 1 0", "+OK\r\nFrom: d\r\n\r\n.\r\n", {"+OK\r\nFrom: d\r\n\r\n"}, true},
        {"TOP 1 0", "+OK top follows\r\n.\r\n", {"+OK top follows\r\n"}, true},
        {"TOP 9 0", "-ERR no such message\r\n", {"-ERR no such message"}, false},
        {"LIST",
         "+OK 2 messages\r\n1 120\r\n2 300\r\n.\r\n",
         {"+OK 2 messages\r\n1 120\r\n2 300\r\n"},
         true},
        {"LIST 2", "+OK 2 300\r\n", {"+OK 2 300"}, true},
        {"NOOP", "+OK\r\n", {"+OK"}, true},
        // The lines after an announcing status left unread are skipped by the next command.
        {"RETR 1", "+OK 9 octets\r\nabc\r\n.\r\n", {"+OK 9 octets"}, true},
        {"NOOP", "+OK still in step\r\n", {"+OK still in step"}, true},
        {"TOP 2 0",
         "+OK\r\nSubject: 500 octets\r\n.\r\n",
         {"+OK\r\nSubject: 500 octets\r\n"},
         true},
    };
    std::vector<Step> steps;
    // Script and client run from the same table, so each command sent is the one the server
    // expects next.
    for (const Case& c : cases) steps.push_back({c.command, c.answer});
    PopScriptServer server(kGreeting, PopScriptServer::afterLogon(steps));
    CPop pop(server.host());
    ASSERT_TRUE(logon(pop));
    for (const Case& c : cases) {
        ASSERT_TRUE(pop.SendRemote(c.command)) << pop.lastError();
        for (const std::string& expected : c.replies) {
            ASSERT_TRUE(pop.RecvRemote()) << c.command << ": " << pop.lastError();
            EXPECT_EQ(pop.ReplyString(), expected) << c.command;
            // The verdict belongs to the whole answer: after the second receive the text starts
            // with "From:", not with +OK, and CheckReply must still say true.
            EXPECT_EQ(pop.CheckReply(), c.ok) << c.command;
        }
    }
    // A receive with no answer due returns without waiting for one (a wait would
    // end in the timeout, which closes the session) and keeps what was received.
    EXPECT_FALSE(pop.RecvRemote());
    EXPECT_EQ(pop.lastError().find("did not answer"), std::string::npos) << pop.lastError();
    EXPECT_EQ(pop.ReplyString(), "+OK\r\nSubject: 500 octets\r\n");
    EXPECT_TRUE(pop.connected());
    // front() is evaluated just when the check fails, so an empty list is not touched.
    EXPECT_TRUE(server.mismatches().empty()) << server.mismatches().front();
}

TEST_F(PopClientScript, RefusedCommandsGiveFalseAndKeepTheSession) {
    PopScriptServer server(kGreeting, PopScriptServer::afterLogon({
                                          {"UIDL", "-ERR unknown command\r\n"},
                                          {"RETR 1", "-ERR no such message\r\n"},
                                          {"DELE 1", "-ERR cannot delete\r\n"},
                                          {"STAT", "-ERR mailbox locked\r\n"},
                                          {"RETR 2", "+OK\r\nSubject: twee\r\n\r\ntekst\r\n.\r\n"},
                                      }));
    CPop pop(server.host());
    ASSERT_TRUE(logon(pop));
    // A refused UIDL gives an empty id, the same as for a number that is not in the list.
    EXPECT_EQ(pop.UniqueId(1), "");
    EXPECT_EQ(pop.NumberOf("abc"), -1) << "no ids: the mail cannot be told";
    EXPECT_FALSE(pop.GetMail(1));
    EXPECT_NE(pop.lastError().find("no such message"), std::string::npos) << pop.lastError();
    EXPECT_FALSE(pop.DeleteMail(1));
    EXPECT_NE(pop.lastError().find("cannot delete"), std::string::npos) << pop.lastError();
    EXPECT_FALSE(pop.GetStatus());
    // A refused STAT leaves the count at 0.
    EXPECT_EQ(pop.MailCount(), 0);
    // After all these refusals the same session still fetches a mail. The missing ids do not stop
    // it; its UniqueId is simply empty.
    ASSERT_TRUE(pop.GetMail(2)) << pop.lastError();
    EXPECT_EQ(pop.EMail.UniqueId, "");
    EXPECT_EQ(pop.EMail.MailHeader, CEmail::fromMime("Subject: twee\r\n\r\ntekst\r\n").MailHeader);
    EXPECT_TRUE(pop.connected());
    const auto got = server.received();
    // UniqueId, NumberOf and GetMail all want the ids, yet the refused UIDL is remembered and not
    // sent again.
    EXPECT_EQ(std::count(got.begin(), got.end(), "UIDL"), 1) << "one UIDL list per session";
    EXPECT_TRUE(server.mismatches().empty()) << server.mismatches().front();
}

TEST_F(PopClientScript, MailTextIsDotUnstuffedWithCrLfLineEnds) {
    // The answer mixes bare LF with CR LF. Its lines "..eerste", ".." and "..." each lose one dot
    // and become ".eerste", "." and "..", and the final single dot ends the mail without being
    // part of it.
    PopScriptServer server(
        kGreeting,
        PopScriptServer::afterLogon({
            {"UIDL", "+OK\r\n1 id-een\r\n2 id/twee\r\n.\r\n"},
            {"RETR 2",
             "+OK 40 octets\r\nSubject: punten\n\n..eerste\r\n..\r\n...\nlaatste\r\n.\r\n"},
        }));
    CPop pop(server.host());
    ASSERT_TRUE(logon(pop));
    ASSERT_TRUE(pop.GetMail(2)) << pop.lastError();
    const CEmail direct =
        CEmail::fromMime("Subject: punten\r\n\r\n.eerste\r\n.\r\n..\r\nlaatste\r\n");
    EXPECT_EQ(pop.EMail.MailHeader, direct.MailHeader);
    EXPECT_EQ(pop.EMail.MailBody, direct.MailBody);
    // The id is kept as the server gave it, with its slash.
    EXPECT_EQ(pop.EMail.UniqueId, "id/twee");
    // The script has a single UIDL step, so this is answered from the list that GetMail already
    // read.
    EXPECT_EQ(pop.NumberOf("id-een"), 1);
}

TEST_F(PopClientScript, ASilentServerGivesFalseWithinTheTimeout) {
    writeSettings("[Mail]\nPopAllowPlain=1\nPopTimeout=1\n");
    // Each reading of the clock moves it on by one poll slice, so the wait
    // ends after the slices that make up the timeout, however fast they pass.
    SteadyClock::time_point now{};
    int readings = 0;
    // The function refers to the local variables now and readings, so it has to be replaced before
    // they go out of scope.
    setSteadyClock([&] {
        ++readings;
        return now += std::chrono::milliseconds(100);
    });
    // Builds a session that works up to RETR, sends the given part of the answer and then falls
    // silent.
    auto fetch = [](std::string answer) {
        std::vector<Step> steps = PopScriptServer::logon();
        steps.push_back({"UIDL", "+OK\r\n1 a\r\n.\r\n"});
        steps.push_back({"RETR 1", std::move(answer), Step::Silent});
        return steps;
    };
    struct Case {
        const char* what;
        std::string greeting;
        std::vector<Step> steps;
        bool logonOk;
    };
    // The silence falls at a different stage in each row: before the greeting, during logon,
    // before a mail and halfway through one. The first two must already fail in Logon.
    const std::vector<Case> cases = {
        {"no greeting", "", {}, false},
        {"no answer to PASS",
         "+OK\r\n",
         {{"CAPA", "+OK\r\n.\r\n"}, {"USER u", "+OK\r\n"}, {"PASS p", "", Step::Silent}},
         false},
        {"no answer to RETR", "+OK\r\n", fetch(""), true},
        {"half a mail", "+OK\r\n", fetch("+OK\r\nSubject: x\r\n"), true},
    };
    for (const Case& c : cases) {
        PopScriptServer server(c.greeting, c.steps);
        CPop pop(server.host());
        // Set back for each case, so the count covers this logon and fetch alone.
        readings = 0;
        const bool ok = pop.Logon("u", "p");
        EXPECT_EQ(ok, c.logonOk) << c.what << ": " << pop.lastError();
        if (ok) {
            EXPECT_FALSE(pop.GetMail(1)) << c.what;
        }
        // One second in steps of 100 milliseconds takes at least 10 readings; fewer would mean
        // that the wait ended for another reason.
        EXPECT_GE(readings, 10) << c.what << ": the wait is measured on the clock";
        EXPECT_NE(pop.lastError().find("did not answer"), std::string::npos)
            << c.what << ": " << pop.lastError();
        EXPECT_NE(pop.lastError().find("within 1 seconds"), std::string::npos)
            << c.what << ": " << pop.lastError();
        // After a timeout the session is given up, since a late answer could be taken for the
        // reply to the next command.
        EXPECT_FALSE(pop.connected()) << c.what;
    }
    setSteadyClock({});
}

TEST_F(PopClientScript, ADroppedConnectionGivesFalseEverywhere) {
    PopScriptServer server(kGreeting, PopScriptServer::afterLogon({
                                          {"UIDL", "+OK\r\n1 a\r\n.\r\n"},
                                          {"RETR 1", "+OK\r\nSubject: afgebroken\r\n", Step::Close},
                                      }));
    CPop pop(server.host());
    ASSERT_TRUE(logon(pop));
    // The part that did arrive is not passed off as a mail, because the closing dot is missing.
    EXPECT_FALSE(pop.GetMail(1));
    EXPECT_NE(pop.lastError().find("closed"), std::string::npos) << pop.lastError();
    EXPECT_FALSE(pop.connected());
    // From here on each call must fail by itself; none of them opens a new connection.
    EXPECT_FALSE(pop.GetMail(1));
    EXPECT_FALSE(pop.DeleteMail(1));
    EXPECT_FALSE(pop.GetStatus());
    EXPECT_FALSE(pop.SendRemote("NOOP"));
    EXPECT_FALSE(pop.RecvRemote());
    // The id "a" was listed before the connection broke, but the list does not outlive its
    // session, so the answer is -1 and not 1.
    EXPECT_EQ(pop.NumberOf("a"), -1);
    // Disconnect may be called on a session that has already ended.
    pop.Disconnect();
    EXPECT_FALSE(pop.connected());
}

TEST_F(PopClientScript, AnAnswerAboveTheLimitIsRefused) {
    // 2000 lines of 98 bytes make 196000 bytes: more than the small limit of 65536 and far less
    // than the default of 256 MiB.
    const std::string longLines = [] {
        std::string s;
        for (int i = 0; i < 2000; ++i) s += "regel " + std::string(90, 'x') + "\r\n";
        return s;
    }();
    struct Case {
        const char* what;
        std::string answer;
        size_t limit;
        bool ok;
    };
    // The small limit must stop both many short lines and one line of 300 KiB that has not ended
    // yet. The status line of 300 KiB is refused even under the default limit, so it has a tighter
    // bound of its own. The last row shows that the long mail itself is acceptable.
    const std::vector<Case> cases = {
        {"many lines, small limit", "+OK\r\nSubject: a\r\n\r\n" + longLines + ".\r\n", 64 * 1024,
         false},
        {"one endless line",
         "+OK\r\nSubject: a\r\n\r\n" + std::string(300 * 1024, 'y') + "\r\n.\r\n", 64 * 1024,
         false},
        {"endless status line", "+OK " + std::string(300 * 1024, 'z') + "\r\n.\r\n",
         size_t{256} << 20, false},
        {"many lines, default limit", "+OK\r\nSubject: a\r\n\r\n" + longLines + ".\r\n",
         size_t{256} << 20, true},
    };
    for (const Case& c : cases) {
        PopScriptServer server(
            kGreeting, PopScriptServer::afterLogon({{"UIDL", "-ERR\r\n"}, {"RETR 1", c.answer}}));
        CPop pop(server.host());
        ASSERT_TRUE(logon(pop));
        // The limit belongs to this CPop and can be changed after logon, before the fetch it
        // should govern.
        pop.setAnswerLimit(c.limit);
        EXPECT_EQ(pop.GetMail(1), c.ok) << c.what << ": " << pop.lastError();
        if (c.ok)
            EXPECT_EQ(pop.EMail.MailBody,
                      CEmail::fromMime("Subject: a\r\n\r\n" + longLines).MailBody);
        else
            EXPECT_NE(pop.lastError().find("longer than"), std::string::npos)
                << c.what << ": " << pop.lastError();
    }
}

TEST_F(PopClientScript, ServerAddressesAndUnsafeTexts) {
    // The script starts again for every connection, so this one server serves all the addresses
    // below.
    PopScriptServer server(kGreeting, PopScriptServer::afterLogon({{"STAT", "+OK 2 640\r\n"}}));
    const std::string port = std::to_string(std::stoi(server.host().substr(10)));
    struct Case {
        std::string address;
        bool ok;
    };
    // Accepted are a pop3 scheme in capitals or small letters, blanks around the address, a
    // closing slash and brackets around the host. Refused are other schemes, a port above 65535, a
    // port that is no number and an empty address. The pop3s row fails because this server does
    // not speak TLS.
    const std::vector<Case> cases = {
        {"127.0.0.1:" + port, true},
        {"pop3://127.0.0.1:" + port, true},
        {" POP3://127.0.0.1:" + port + "/ ", true},
        {"[127.0.0.1]:" + port, true},
        {"pop3s://127.0.0.1:" + port, false},
        {"imap://127.0.0.1:" + port, false},
        {"127.0.0.1:99999", false},
        {"127.0.0.1:abc", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CPop pop(c.address);
        const bool ok = pop.Logon("u", "p");
        EXPECT_EQ(ok, c.ok) << "'" << c.address << "': " << pop.lastError();
        if (ok) {
            EXPECT_TRUE(pop.GetStatus()) << pop.lastError();
            EXPECT_EQ(pop.MailCount(), 2);
        } else {
            EXPECT_FALSE(pop.lastError().empty()) << c.address;
        }
    }
    CPop pop(server.host());
    // A line end inside a name or password would end the command early and turn the rest into a
    // command of its own, here a deletion. Logon must refuse such text, and SendRemote does the
    // same below.
    EXPECT_FALSE(pop.Logon("u\r\nDELE 1", "p"));
    EXPECT_FALSE(pop.Logon("u", "p\r\nDELE 1"));
    // The refused attempts leave the object usable for a proper logon.
    ASSERT_TRUE(logon(pop));
    EXPECT_FALSE(pop.SendRemote("NOOP\r\nDELE 1"));
    // The server keeps the lines of all connections, so this also covers the two refused logons.
    for (const std::string& line : server.received())
        EXPECT_EQ(line.find("DELE"), std::string::npos) << line;
}

TEST_F(PopClientScript, APasswordEchoedByTheServerStaysOutOfTheError) {
    PopScriptServer server("+OK\r\n",
                           {{"CAPA", "+OK\r\n.\r\n"},
                            {"USER anna", "+OK\r\n"},
                            {"PASS Zeer-Geheim", "-ERR wrong password Zeer-Geheim for anna\r\n"}});
    CPop pop(server.host());
    // The server repeats both the name and the password in its refusal. The password must be taken
    // out, while the rest of the text, such as the name, stays readable.
    EXPECT_FALSE(pop.Logon("anna", "Zeer-Geheim"));
    EXPECT_EQ(pop.lastError().find("Zeer-Geheim"), std::string::npos) << pop.lastError();
    EXPECT_NE(pop.lastError().find("anna"), std::string::npos) << pop.lastError();
    EXPECT_FALSE(pop.connected());
}

}  // namespace

// A mail number above the 32-bit range, or a list line that names no mail
// once, ends the session without QUIT: marks for deletion never take effect.
TEST_F(PopClientScript, NumbersOutOfRangeEndTheSessionWithoutDeleting) {
    struct Case {
        const char* what;
        Step answer;
        bool uidl;  // the answer is to UIDL (looked up by NumberOf), else to STAT
    };
    // 2147483648 is one more than a signed 32-bit number can hold. 4294967297 is 2^32 + 1, which
    // cut to 32 bits would be 1: "x" would then pass for mail 1 and a deletion could hit the wrong
    // mail. The 20 nines do not even fit in 64 bits. A number listed twice, a 0 or a missing
    // number leaves equally unclear which mail is meant.
    const std::vector<Case> cases = {
        {"count above the range", {"STAT", "+OK 2147483648 0\r\n"}, false},
        {"count far above the range", {"STAT", "+OK 99999999999999999999 0\r\n"}, false},
        {"no count", {"STAT", "+OK\r\n"}, false},
        {"negative count", {"STAT", "+OK -1 0\r\n"}, false},
        {"number wrapping to mail 1", {"UIDL", "+OK\r\n1 a\r\n4294967297 x\r\n.\r\n"}, true},
        {"number above the range", {"UIDL", "+OK\r\n1 a\r\n2147483648 x\r\n.\r\n"}, true},
        {"mail 1 listed twice", {"UIDL", "+OK\r\n1 a\r\n1 x\r\n.\r\n"}, true},
        {"mail 0", {"UIDL", "+OK\r\n0 x\r\n1 a\r\n.\r\n"}, true},
        {"no number", {"UIDL", "+OK\r\n1 a\r\nx\r\n.\r\n"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DELE comes first so that a mark is set when the bad answer arrives; without one, a QUIT
        // would do no harm and the test would prove little.
        PopScriptServer server(
            kGreeting, PopScriptServer::afterLogon({{"DELE 2", "+OK marked\r\n"}, c.answer}));
        CPop pop(server.host());
        ASSERT_TRUE(logon(pop));
        ASSERT_TRUE(pop.DeleteMail(2)) << pop.lastError();
        if (c.uidl) {
            // The bad line spoils the whole list: even an id that was read is not given out, and
            // the answer is -1.
            EXPECT_EQ(pop.NumberOf("x"), -1);
            EXPECT_NE(pop.lastError().find("UIDL answer is not understood"), std::string::npos)
                << pop.lastError();
        } else {
            EXPECT_FALSE(pop.GetStatus());
            EXPECT_NE(pop.lastError().find("STAT answer is not understood"), std::string::npos)
                << pop.lastError();
            EXPECT_EQ(pop.MailCount(), 0);
        }
        EXPECT_FALSE(pop.connected());
        // A caller that ignores the failure and deletes mail 1 anyway must not reach the server;
        // the count of "DELE 1" below confirms it.
        EXPECT_FALSE(pop.DeleteMail(1));
        // Even an explicit Disconnect sends no QUIT once the session has been ended this way.
        pop.Disconnect();
        const auto got = server.received();
        EXPECT_EQ(std::count(got.begin(), got.end(), "QUIT"), 0) << "deletions would take effect";
        EXPECT_EQ(std::count(got.begin(), got.end(), "DELE 1"), 0);
    }
    // The largest numbers that fit are taken.
    PopScriptServer server(kGreeting,
                           PopScriptServer::afterLogon({{"STAT", "+OK 2147483647 0\r\n"},
                                                        {"UIDL", "+OK\r\n2147483647 x\r\n.\r\n"}}));
    CPop pop(server.host());
    ASSERT_TRUE(logon(pop));
    ASSERT_TRUE(pop.GetStatus()) << pop.lastError();
    EXPECT_EQ(pop.MailCount(), 2147483647);
    // The list has this one entry and does not start at 1, so gaps in the numbering are accepted.
    EXPECT_EQ(pop.NumberOf("x"), 2147483647);
    EXPECT_TRUE(pop.connected());
}
