// Reading and deleting POP3 mail through the mail object: a real server for
// the main paths, a scripted one for the failures a real server does not show.

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/general/message.h"
#include "lib/mail/email.h"
#include "mail_test_support.h"
#include "platform/mail/mail_message.h"
#include "platform/mail/pop_client.h"
#include "platform/ui/ui_service.h"
#include "pop_script_server.h"
#include "pop_test_server.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::PopScriptServer;
using test::PopTestServer;
using Step = PopScriptServer::Step;

// Drives EMail and CPop through POP3 sessions and checks the mail list, the boxes and traces
// shown, and what the server was told or still holds. PopMailbox tests deliver raw messages to a
// PopTestServer; PopScript tests give a PopScriptServer a fixed list of commands and replies. Such
// a list must follow the order in which the client sends its commands, or mismatches() is no
// longer empty. The constants and small builders supply the message text, and rowMail() and
// readFlag() read one row of the list in EMail.
const std::string kPlain =
    "From: \"Piet Puk\" <piet@example.org>\r\n"
    "To: een@example.org\r\n"
    "Reply-To: antwoord@example.org\r\n"
    "Subject: Eerste mail\r\n"
    "Date: Wed, 16 Dec 2026 10:00:00 +0100\r\n"
    "Message-ID: <een@example.org>\r\n"
    "\r\n"
    "Regel 1\r\n"
    "Regel 2\r\n";

// Three parts: the first is the note text, the other two are marked as attachments, which gives
// the count of 2 in the test below.
const std::string kMultipart =
    "From: Jos <jos@example.org>\r\n"
    "To: een@example.org\r\n"
    "Subject: Met bijlagen\r\n"
    "Date: Tue, 15 Dec 2026 09:30:00 +0000\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"GRENS\"\r\n"
    "\r\n"
    "--GRENS\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "\r\n"
    "Zie de bijlagen.\r\n"
    "--GRENS\r\n"
    "Content-Type: text/plain; name=\"lijst.txt\"\r\n"
    "Content-Disposition: attachment; filename=\"lijst.txt\"\r\n"
    "\r\n"
    "a;b;c\r\n"
    "--GRENS\r\n"
    "Content-Type: application/octet-stream; name=\"data.bin\"\r\n"
    "Content-Disposition: attachment; filename=\"data.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "AAECAw==\r\n"
    "--GRENS--\r\n";

// Holds three cases of quoted-printable: a coded blank at a line end (=20), a coded letter (=E9, é
// in iso-8859-1), and a soft break, where the closing = joins "lang" and "e" into "lange".
const std::string kQuotedPrintable =
    "From: qp@example.org\r\n"
    "To: een@example.org\r\n"
    "Subject: Regels met spaties\r\n"
    "Date: Mon, 14 Dec 2026 08:00:00 +0100\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=iso-8859-1\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "abc=20\r\n"
    "caf=E9 lang=\r\n"
    "e regel\r\n";

// The subject comes back in the body, so the mails of one test differ in both places. There is no
// Message-ID.
std::string mailWithSubject(const std::string& subject) {
    return "From: a@example.org\r\nTo: b@example.org\r\nSubject: " + subject +
           "\r\nDate: Wed, 16 Dec 2026 10:00:00 +0100\r\n\r\nTekst " + subject + "\r\n";
}

// Rows count from 1 here, as in Read("ID1"), and the array from 0, hence row - 1; row 0 is not
// allowed. Each row is itself an array with the mail at index 1. The pointer is null while the
// mail has not been fetched.
std::shared_ptr<CEmail> rowMail(const EMail& mail, size_t row) {
    return (*(*mail.aMailContent.asArray())[row - 1].asArray())[1].as<CEmail>();
}

// Index 2 of the row holds the flag that tells whether the mail was read.
bool readFlag(const EMail& mail, size_t row) {
    return (*(*mail.aMailContent.asArray())[row - 1].asArray())[2].asLogic();
}

// A real server holding the test's mails, and a mail object logged on to it.
class PopMailbox : public ::testing::Test {
protected:
    // The settings have to be written before Logon(), since they name the CA file for the server's
    // certificate. A failing ASSERT leaves this helper only; the calling test goes on.
    void logonTo(PopTestServer& server, EMail& mail) {
        test::writeSettings("[Mail]\nPopCaFile=" + server.caFile() + "\n");
        ASSERT_TRUE(mail.lIsMailEnabled);
        ASSERT_TRUE(mail.Logon(server.user(), server.password())) << server.log();
    }
};

TEST_F(PopMailbox, MailsAreListedFetchedCleanedAndDeletedAtQuit) {
    PopTestServer server;
    ZORV_REQUIRE_POP_SERVER(server);
    // deliver() returns the name under which the server keeps the mail, needed later to ask
    // whether it is still there.
    const std::string plain = server.deliver(kPlain);
    const std::string multipart = server.deliver(kMultipart);
    const std::string qp = server.deliver(kQuotedPrintable);
    EMail mail(Value::array({"P", server.host()}));
    logonTo(server, mail);

    // Fetches the whole list in one go, so each row has a mail and a set flag before the first
    // Read().
    mail.ReadPopMailContent();
    ASSERT_EQ(mail.aMailContent.asArray()->size(), 3u);
    for (size_t row = 1; row <= 3; ++row) {
        EXPECT_TRUE(readFlag(mail, row)) << row;
        ASSERT_TRUE(rowMail(mail, row)) << row;
        EXPECT_FALSE(rowMail(mail, row)->UniqueId.empty()) << row;
    }
    // Row 2 is the multipart mail. Its attachments are already on disk at this point, not just
    // listed.
    EXPECT_EQ(rowMail(mail, 2)->AttachmentFileList.size(), 2u);
    for (const auto& path : rowMail(mail, 2)->AttachmentFileList)
        EXPECT_TRUE(fs::exists(path)) << path;

    ASSERT_TRUE(mail.Read("ID1"));
    EXPECT_EQ(mail.cSubject, "Eerste mail");
    // "N" asks for the name and "A" for the address of the same From line.
    EXPECT_EQ(mail.Sender("N"), "Piet Puk");
    EXPECT_EQ(mail.Sender("A"), "piet@example.org");
    // The time is the one in the Date header, 10:00:00, with the +0100 left out and not converted.
    EXPECT_EQ(mail.cDateReceived, DToC(Date::fromYmd(2026, 12, 16)) + " 10:00:00");
    EXPECT_EQ(mail.cNoteText, "Regel 1\r\nRegel 2\r\n");
    // The full read went on to row 3, so this shows that Read("ID1") puts the first row's mail
    // back into the CPop object.
    EXPECT_EQ(mail.oPop.as<CPop>()->EMail.Subject, "Eerste mail")
        << "the row's mail is current again";

    ASSERT_TRUE(mail.Read("NEXT"));
    EXPECT_EQ(mail.cSubject, "Met bijlagen");
    EXPECT_NE(mail.cNoteText.find("Zie de bijlagen."), std::string::npos);
    ASSERT_TRUE(mail.Read("NEXT"));
    EXPECT_EQ(mail.cSubject, "Regels met spaties");
    EXPECT_EQ(mail.cNoteText.find("=20"), std::string::npos) << mail.cNoteText;
    // The letter is the single byte E9, not its UTF-8 form, and the soft break has gone.
    EXPECT_NE(mail.cNoteText.find("caf\xe9 lange regel"), std::string::npos) << mail.cNoteText;
    // Row 3 is the last, so there is no next mail to find.
    EXPECT_FALSE(mail.Find("NEXT"));

    // Deleted mails stay on the server until the session ends.
    EXPECT_TRUE(mail.DeleteMail(false));
    // Deleting keeps the row in the list but empties its mail; the pointer stays valid.
    EXPECT_TRUE(rowMail(mail, 1)->IsEmpty());
    EXPECT_TRUE(server.holds(plain) && server.holds(multipart) && server.holds(qp));
    // Logoff() ends the session with QUIT, and that is when a POP3 server carries out the
    // deletions.
    EXPECT_TRUE(mail.Logoff());
    EXPECT_TRUE(server.mails().empty()) << server.log();
}

TEST_F(PopMailbox, OnlyReadMailsAreDeleted) {
    PopTestServer server;
    ZORV_REQUIRE_POP_SERVER(server);
    std::vector<std::string> names;
    for (int i = 1; i <= 5; ++i)
        names.push_back(server.deliver(mailWithSubject("mail " + std::to_string(i))));
    EMail mail(Value::array({"P", server.host()}));
    logonTo(server, mail);

    // Jumping straight to mail 5 builds the list of five rows but fetches just that one; rows 1 to
    // 4 keep a null mail and an unset flag.
    ASSERT_TRUE(mail.Read("ID5"));
    EXPECT_EQ(mail.cSubject, "mail 5");
    ASSERT_EQ(mail.aMailContent.asArray()->size(), 5u);
    for (size_t row = 1; row <= 4; ++row) {
        EXPECT_FALSE(rowMail(mail, row)) << row;
        EXPECT_FALSE(readFlag(mail, row)) << row;
    }
    ASSERT_TRUE(mail.Read("ID3"));
    EXPECT_EQ(mail.cSubject, "mail 3");
    // Goes back to a mail already read, which must become the current one again.
    ASSERT_TRUE(mail.Read("ID5"));
    EXPECT_EQ(mail.cSubject, "mail 5");

    // Mails 3 and 5 were read, so these two go. No trace means that no deletion was reported as
    // failed.
    EXPECT_TRUE(mail.DeleteMail(true));
    EXPECT_TRUE(test::ui().traces().empty());
    EXPECT_TRUE(mail.Logoff());
    // The names count from 0: indexes 0, 1 and 3 are mails 1, 2 and 4.
    EXPECT_EQ(server.mails(), (std::vector<std::string>{names[0], names[1], names[3]}));
}

TEST_F(PopMailbox, AWrongPasswordIsRefusedWithoutShowingIt) {
    PopTestServer server;
    ZORV_REQUIRE_POP_SERVER(server);
    // Written out here because logonTo() demands a logon that succeeds. With the CA file in place,
    // the password is what fails.
    test::writeSettings("[Mail]\nPopCaFile=" + server.caFile() + "\n");
    EMail mail(Value::array({"P", server.host()}));
    TestVersie(true);
    // Queued beforehand, because the box comes up inside Logon().
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(mail.Logon(server.user(), "fout-wachtwoord"));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text,
              LeesHrtString("Niet in kunnen loggen als gebruiker " + server.user() +
                            " met opgegeven wachtwoord."));
    // Looks through the whole record, not just the box, so a password in a trace would be found
    // too.
    for (const auto& call : test::ui().calls())
        EXPECT_EQ(call.text.find("fout-wachtwoord"), std::string::npos);
    EXPECT_FALSE(mail.Read("FIRST"));
}

TEST_F(PopMailbox, AServerWithAnUntrustedCertificateIsRefused) {
    PopTestServer server(PopTestServer::Tls::Pop3s);
    ZORV_REQUIRE_POP_SERVER(server);
    server.deliver(kPlain);
    // No PopCaFile this time, so nothing vouches for the server's certificate. User and password
    // are right, which leaves the certificate as the reason for the refusal.
    test::writeSettings("[Mail]\n");
    EMail mail(Value::array({"P", server.host()}));
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(mail.Logon(server.user(), server.password()));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
}

// Scripted servers: plain sessions allowed by the settings.
class PopScript : public ::testing::Test {
protected:
    void SetUp() override { test::writeSettings("[Mail]\nPopAllowPlain=1\n"); }
};

TEST_F(PopScript, AMailThatCouldNotBeFetchedIsNotMarkedReadNorDeleted) {
    // The first RETR 1 belongs to the reading of the list, the second to the later Read("ID1").
    // There is no step for DELE 1, so sending it would also break the script.
    PopScriptServer server("+OK ready\r\n",
                           PopScriptServer::afterLogon({
                               {"STAT", "+OK 2 200\r\n"},
                               {"UIDL", "+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n"},
                               {"RETR 1", "-ERR mail 1 is locked\r\n"},
                               {"RETR 2", "+OK\r\n" + mailWithSubject("twee") + ".\r\n"},
                               {"RETR 1", "-ERR mail 1 is still locked\r\n"},
                               {"DELE 2", "+OK\r\n"},
                               {"QUIT", "+OK bye\r\n"},
                           }));
    EMail mail(Value::array({"P", server.host()}));
    ASSERT_TRUE(mail.Logon("u", "p"));
    mail.ReadPopMailContent();
    ASSERT_EQ(mail.aMailContent.asArray()->size(), 2u);
    EXPECT_FALSE(readFlag(mail, 1));
    // A failed fetch leaves a null pointer in the row, not an empty mail.
    EXPECT_FALSE(rowMail(mail, 1));
    EXPECT_TRUE(readFlag(mail, 2));
    EXPECT_FALSE(mail.Read("ID1")) << "tried again, and no empty mail reported as read";
    EXPECT_FALSE(readFlag(mail, 1));

    // Succeeds although mail 1 stays behind: a mail that was not read is passed over and does not
    // count as a failed deletion.
    EXPECT_TRUE(mail.DeleteMail(false));
    EXPECT_TRUE(mail.Logoff());
    const auto received = server.received();
    EXPECT_EQ(std::count(received.begin(), received.end(), "DELE 1"), 0);
    EXPECT_EQ(std::count(received.begin(), received.end(), "DELE 2"), 1);
    EXPECT_TRUE(server.mismatches().empty());
}

// Like mailWithSubject(), but with a Message-ID, by which a mail can be found again when the
// server gives no unique ids.
std::string mailWithId(const std::string& subject, const std::string& id) {
    return "From: a@example.org\r\nTo: b@example.org\r\nSubject: " + subject +
           "\r\nDate: Wed, 16 Dec 2026 10:00:00 +0100\r\nMessage-ID: <" + id + ">\r\n\r\nTekst\r\n";
}

// The mail must end in a line break, so that the dot stands on a line of its own and closes the
// reply. Dots at the start of a line are not doubled, so the text may not contain such lines.
std::string retr(const std::string& mail) {
    return "+OK\r\n" + mail + ".\r\n";
}

// The commands of the second session: those after the second PASS.
std::vector<std::string> secondSession(const std::vector<std::string>& received) {
    std::vector<std::string> after;
    int logons = 0;
    for (const auto& line : received) {
        if (line.rfind("PASS ", 0) == 0)
            ++logons;
        else if (logons == 2)
            after.push_back(line);
    }
    return after;
}

// Session 1 reads mails a and b; b is deleted, a's deletion fails.  Before the
// new session mail c arrives where b was, so the numbers no longer match.
std::vector<Step> firstSession(const std::string& uidl) {
    return PopScriptServer::afterLogon({
        {"STAT", "+OK 2 400\r\n"},
        {"UIDL", uidl},
        {"RETR 1", retr(mailWithId("a", "a@example.org"))},
        {"RETR 2", retr(mailWithId("b", "b@example.org"))},
        {"DELE 2", "+OK\r\n"},
        {"DELE 1", "-ERR mailbox busy\r\n"},
        {"QUIT", "+OK bye\r\n"},
    });
}

// Runs a read-and-delete with a retry over `firstSession` and `second`; the
// commands of the second session, and whether the script was followed.
std::vector<std::string> retryRun(std::vector<Step> steps, const std::vector<Step>& second) {
    for (const auto& step : PopScriptServer::afterLogon(second)) steps.push_back(step);
    PopScriptServer server("+OK ready\r\n", steps, PopScriptServer::Sessions::Continue);
    EMail mail(Value::array({"P", server.host()}));
    // EXPECT and not ASSERT: gtest allows the latter only in functions that return void.
    EXPECT_TRUE(mail.Logon("u", "p"));
    mail.ReadPopMailContent();
    // True permits a new logon. Mail 1 fails in the first session and is deleted in the second, so
    // the whole still counts as done.
    EXPECT_TRUE(mail.DeleteMail(true));
    EXPECT_TRUE(mail.Logoff());
    EXPECT_TRUE(server.mismatches().empty());
    return secondSession(server.received());
}

TEST_F(PopScript, TheRetryAfterANewLogonFindsMailsByTheirUniqueId) {
    // Both sessions report 2 mails, so the count does not show that something changed. uid-a was
    // number 1 and is now number 2, and the DELE has to use the new number.
    const auto second = retryRun(firstSession("+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n"),
                                 {
                                     {"STAT", "+OK 2 400\r\n"},
                                     {"UIDL", "+OK\r\n1 uid-c\r\n2 uid-a\r\n.\r\n"},
                                     {"DELE 2", "+OK\r\n"},
                                     {"QUIT", "+OK bye\r\n"},
                                 });
    EXPECT_EQ(second, (std::vector<std::string>{"STAT", "UIDL", "DELE 2", "QUIT"}))
        << "mail c, now number 1... must not be deleted; a is number 2 now";
}

TEST_F(PopScript, WithoutUniqueIdsTheRetryFindsMailsByMessageId) {
    // The first session was refused UIDL, so the second does not ask again. It fetches the headers
    // with TOP n 0, which asks for no body lines, and compares the Message-ID: mail 1 is c, mail 2
    // is a, so DELE 2 follows.
    const auto second = retryRun(
        firstSession("-ERR no UIDL here\r\n"),
        {
            {"STAT", "+OK 2 400\r\n"},
            {"TOP 1 0",
             "+OK\r\nFrom: c@example.org\r\nTo: b@example.org\r\nSubject: c\r\n"
             "Date: Wed, 16 Dec 2026 11:00:00 +0100\r\nMessage-ID: <c@example.org>\r\n.\r\n"},
            {"TOP 2 0",
             "+OK\r\nFrom: a@example.org\r\nTo: b@example.org\r\nSubject: a\r\n"
             "Date: Wed, 16 Dec 2026 10:00:00 +0100\r\nMessage-ID: <a@example.org>\r\n.\r\n"},
            {"DELE 2", "+OK\r\n"},
            {"QUIT", "+OK bye\r\n"},
        });
    EXPECT_EQ(second, (std::vector<std::string>{"STAT", "TOP 1 0", "TOP 2 0", "DELE 2", "QUIT"}));
}

TEST_F(PopScript, NewMailMeanwhileStopsTheRetryWithAReport) {
    std::vector<Step> steps = firstSession("+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n");
    // The new session counts 3 mails, where the retries above found 2 and went on. After STAT the
    // script has just QUIT, so a DELE would be a mismatch.
    for (const auto& step :
         PopScriptServer::afterLogon({{"STAT", "+OK 3 600\r\n"}, {"QUIT", "+OK bye\r\n"}}))
        steps.push_back(step);
    PopScriptServer server("+OK ready\r\n", steps, PopScriptServer::Sessions::Continue);
    EMail mail(Value::array({"P", server.host()}));
    TestVersie(true);
    ASSERT_TRUE(mail.Logon("u", "p"));
    mail.ReadPopMailContent();
    // False, because mail 1 was read and is still on the server. This result is also why
    // retryRun(), which expects true, is not used here.
    EXPECT_FALSE(mail.DeleteMail(true));
    ASSERT_EQ(test::ui().traces().size(), 1u);
    // rfind() with position 0 tests whether the text begins with this message; what follows it is
    // left open. The expected text goes through LeesHrtString too, so both sides have the same
    // form.
    EXPECT_EQ(
        test::ui().traces()[0].text.rfind(LeesHrtString("Mail 1 is gelezen en NIET verwijderd.<.>"
                                                        "Er is nieuwe mail bij gekomen.<.>"),
                                          0),
        0u)
        << test::ui().traces()[0].text;
    // The password "p" may not stand at the end of a line in the trace.
    EXPECT_EQ(test::ui().traces()[0].text.find("p\r\n"), std::string::npos);
    EXPECT_TRUE(mail.Logoff());
    EXPECT_TRUE(server.mismatches().empty());
}

TEST_F(PopScript, WithoutANewLogonAFailedDeletionIsReported) {
    // One session is enough: DeleteMail(false) may not log on again, so no second logon is
    // scripted.
    PopScriptServer server("+OK ready\r\n", firstSession("+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n"));
    EMail mail(Value::array({"P", server.host()}));
    TestVersie(true);
    ASSERT_TRUE(mail.Logon("u", "p"));
    mail.ReadPopMailContent();
    // One failed deletion makes the result false, even though mail 2 was deleted.
    EXPECT_FALSE(mail.DeleteMail(false));
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_EQ(
        test::ui().traces()[0].text.rfind(
            LeesHrtString("Mail 1 is gelezen en NIET verwijderd.<.>Geen nieuwe login gevraagd.<.>"),
            0),
        0u);
    EXPECT_TRUE(mail.Logoff());
}

TEST_F(PopScript, HeaderOnlyReadsAStatusLineThenTheHeader) {
    // Four replies to TOP: a complete header, one without To, an error for a deleted mail and an
    // error for a number that does not exist. Status lines come with and without text after +OK.
    PopScriptServer server(
        "+OK ready\r\n",
        PopScriptServer::afterLogon({
            {"STAT", "+OK 3 600\r\n"},
            {"TOP 1 0",
             "+OK 120 octets\r\nFrom: \"Piet\" <piet@example.org>\r\n"
             "To: een@example.org\r\nSubject: Kop\r\nDate: x\r\n.\r\n"},
            {"TOP 2 0", "+OK\r\nFrom: a@example.org\r\nSubject: zonder To\r\n.\r\n"},
            {"TOP 3 0", "-ERR Message 3 has been deleted\r\n"},
            {"TOP 4 0", "-ERR no such message\r\n"},
        }));
    CPop pop(server.host());
    ASSERT_TRUE(pop.Logon("u", "p"));
    ASSERT_TRUE(pop.GetStatus());
    ASSERT_TRUE(pop.GetMailHeaderOnly(1));
    EXPECT_EQ(pop.EMail.FromName, "Piet");
    EXPECT_EQ(pop.EMail.FromAddress, "piet@example.org");
    // The blank after the colon stays in the subject when a header is read this way; the mail made
    // by CEmail::fromMime at the end of the next test has none.
    EXPECT_EQ(pop.EMail.Subject, " Kop");

    TestVersie(true);
    EXPECT_FALSE(pop.GetMailHeaderOnly(2));
    // One call in the record: the good header before it left nothing there.
    ASSERT_EQ(test::ui().calls().size(), 1u);
    EXPECT_NE(test::ui().calls()[0].text.find("No header: To is missing."), std::string::npos)
        << test::ui().calls()[0].text;

    // An error reply that says the mail has been deleted counts as a success, with a subject made
    // up from the number. Other errors, as for mail 4, make the call fail.
    ASSERT_TRUE(pop.GetMailHeaderOnly(3));
    EXPECT_EQ(pop.EMail.Subject, "Mail 3 is verwijderd");
    EXPECT_FALSE(pop.GetMailHeaderOnly(4));
    EXPECT_NE(test::ui().calls().back().text.find("Reply was not OK."), std::string::npos);
    EXPECT_TRUE(server.mismatches().empty());
}

TEST_F(PopScript, CleanFetchDropsEncodedBlanksAtLineEnds) {
    // Has =20 at a line end and in the middle of a line, to show that they are treated
    // differently.
    const std::string raw = "From: a@example.org\r\nSubject: s\r\n\r\nabc=20\r\ndef=20 ghi\r\nend";
    // A clean fetch asks for UIDL before its first RETR. The second fetch does not ask again.
    PopScriptServer server("+OK ready\r\n", PopScriptServer::afterLogon({
                                                {"UIDL", "+OK\r\n1 x\r\n2 y\r\n.\r\n"},
                                                {"RETR 1", retr(raw + "\r\n")},
                                                {"RETR 2", "-ERR gone\r\n"},
                                            }));
    CPop pop(server.host());
    ASSERT_TRUE(pop.Logon("u", "p"));
    ASSERT_TRUE(pop.GetMailClean(1));
    // "abc=20" loses the coded blank at its end, while "def=20 ghi" stays as it is: the body is
    // otherwise not decoded here.
    EXPECT_EQ(pop.EMail.MailBody, "abc\r\ndef=20 ghi\r\nend\r\n");
    EXPECT_FALSE(pop.GetMailClean(2));
    // After a failed fetch the mail is empty, so the previous mail cannot be taken for the one
    // asked for.
    EXPECT_TRUE(pop.EMail.IsEmpty());

    const CEmail other = CEmail::fromMime("Subject: ander\r\n\r\nx");
    // Returns the CPop object itself, so that calls can be chained.
    EXPECT_EQ(&pop.EMailAssign(other), &pop);
    EXPECT_EQ(pop.EMail.Subject, "ander");
}

}  // namespace
}  // namespace zorv
