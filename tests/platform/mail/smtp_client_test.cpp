/*
 * Sends mail through CSmtp to an SmtpTestServer and compares what the server recorded with what
 * went in. The usual path is to start the server, write the [Mail] settings, fill a CEmail, hand
 * it to CSmtp, set RemoteHost and call SendMail. Afterwards mails() tells how many messages
 * arrived and part(1, ...) returns one piece of the first. Settings have to be written before the
 * send they are meant for, since each test relies on its own. The SmtpTls fixture adds throwaway
 * certificates for the STARTTLS cases, and the last test checks the address parsing without any
 * server.
 */
#include "platform/mail/smtp_client.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "mail_test_support.h"
#include "platform/net/curl_api.h"
#include "platform/runtime/cp1252.h"
#include "support/system_certificates.h"

namespace zorv {
namespace {

using test::SmtpTestServer;
using test::writeSettings;

// Windows-1252 texts with accents and a euro sign.
const std::string kSubject = "Caf\xE9 na\xEFve \x80 5 \xE0 la cr\xE8me";
// The escapes are single Windows-1252 bytes, so the tests compare the received text with
// ansiToUtf8() of this string. The last line has no line break at its end, which shows whether
// sending adds one.
const std::string kBody = "Beste J\xF6rg,\r\n\r\nDe pr\xEEs is \x80 12,50.\r\nGroet";

// Returns a mail with two recipients and two attachments, and hands the file contents back through
// `first` and `second` so that the caller can compare them byte for byte.
CEmail mailWithTwoAttachments(std::string& first, std::string& second) {
    static constexpr char bytes[] = "bin\0ary\r\n\xFF\x80 data";
    // The length is given explicitly because the text holds a zero byte: all 16 bytes are kept,
    // where a string built from the pointer alone would end after "bin".
    first = std::string(bytes, sizeof bytes - 1);
    second.clear();
    // Since 7 and 256 share no factor, the values run through all 256 bytes before they repeat.
    // Zero, LF (i = 38: 266 % 256 = 10) and CR (i = 75: 525 % 256 = 13) all occur, often without
    // their partner, so any line end conversion or text handling on the way would show.
    for (int i = 0; i < 3000; ++i) second += static_cast<char>(i * 7 % 256);
    CEmail mail;
    mail.Subject = kSubject;
    mail.MailBody = kBody;
    mail.FromName = "Zorv Afzender";
    mail.FromAddress = "afzender@example.org";
    mail.DestList = {"een@example.org", "twee@example.org"};
    // The file is created under its UTF-8 name, but the mail carries the path in Windows-1252 like
    // its other texts. Sending therefore has to convert the path back to find the file.
    mail.AttachmentFileList = {
        test::writeFile(test::tempDir() / "rapport.bin", first).string(),
        utf8ToAnsi(
            test::writeFile(test::tempDir() / "overzicht \xC3\xA9\xC3\xA9n.dat", second).string())};
    return mail;
}

TEST(SmtpClient, AServerReceivesHeadersBodyAndAttachmentsUnchanged) {
    SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    std::string first, second;
    CSmtp smtp(mailWithTwoAttachments(first, second), "Zorv SMTP mail");
    smtp.RemoteHost = server.host();
    ASSERT_TRUE(smtp.SendMail()) << smtp.lastError();
    ASSERT_EQ(server.mails(), 1);

    // The envelope lists the sender first and then one recipient per line, taken from the SMTP
    // dialogue and not from the headers.
    EXPECT_EQ(server.part(1, "envelope"),
              "afzender@example.org\neen@example.org\ntwee@example.org\n");
    EXPECT_EQ(server.part(1, "subject"), ansiToUtf8(kSubject));
    EXPECT_EQ(server.part(1, "from"), "Zorv Afzender <afzender@example.org>");
    EXPECT_EQ(server.part(1, "to"), "een@example.org, twee@example.org");
    EXPECT_EQ(server.part(1, "body"), ansiToUtf8(kBody));
    EXPECT_EQ(server.part(1, "att.1.name"), "rapport.bin");
    EXPECT_EQ(server.part(1, "att.1.data"), first);
    EXPECT_EQ(server.part(1, "att.2.name"), "overzicht \xC3\xA9\xC3\xA9n.dat");
    EXPECT_EQ(server.part(1, "att.2.data"), second);
    // The line breaks on both sides make this match a whole header line. The value is the second
    // argument of the CSmtp constructor.
    EXPECT_NE(server.part(1, "eml").find("\r\nX-Mailer: Zorv SMTP mail\r\n"), std::string::npos);
}

// The same mail carries both bodies, and only the HTML one holds an accent, so its conversion to
// UTF-8 is checked separately from the plain text.
TEST(SmtpClient, AnHtmlBodyTravelsBesideThePlainText) {
    SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    CEmail mail;
    mail.Subject = "html";
    mail.MailBody = "platte tekst";
    mail.BodyHtml = "<A HREF=\"http://example.org\">caf\xE9</A>";
    mail.DestList = {"een@example.org"};
    CSmtp smtp(mail, "m");
    smtp.RemoteHost = server.host();
    ASSERT_TRUE(smtp.SendMail()) << smtp.lastError();
    EXPECT_EQ(server.part(1, "body"), "platte tekst");
    EXPECT_EQ(server.part(1, "html"), ansiToUtf8(mail.BodyHtml));
}

TEST(SmtpClient, LineBreaksInSubjectAndNamesAddNoHeader) {
    SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    CEmail mail;
    mail.Subject = "Hallo\r\nBcc: dief@example.org\r\nX-Extra: ja";
    mail.FromName = "Naam\r\nCc: dief@example.org";
    mail.FromAddress = "afzender@example.org";
    mail.MailBody = "tekst";
    mail.DestList = {"een@example.org"};
    CSmtp smtp(mail, "m");
    smtp.RemoteHost = server.host();
    ASSERT_TRUE(smtp.SendMail()) << smtp.lastError();
    const std::string eml = server.part(1, "eml");
    // Keeps the line break that ends the last header, so the header block consists of complete
    // lines and the body cannot cause a match.
    const std::string head = eml.substr(0, eml.find("\r\n\r\n") + 2);
    // The names are searched for with a line break in front. The words themselves may stay inside
    // the Subject or From value; they only must not begin a header of their own.
    for (const char* injected : {"\r\nBcc:", "\r\nX-Extra:", "\r\nCc:"})
        EXPECT_EQ(head.find(injected), std::string::npos) << injected << " in\n" << head;
    // Each CR LF pair has become one space, not two, and the rest of the subject is kept.
    EXPECT_EQ(server.part(1, "subject"), "Hallo Bcc: dief@example.org X-Extra: ja");
    EXPECT_EQ(server.part(1, "envelope"), "afzender@example.org\neen@example.org\n");
}

// Covers a line break in the recipient, one in the sender, two addresses in a single list entry
// and an empty recipient. Each has to make SendMail return false with an error text, and the count
// after the loop shows that no message got through.
TEST(SmtpClient, AnAddressCarryingALineBreakIsRefusedBeforeAnythingIsSent) {
    SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"afzender@example.org", "een@example.org\r\nRCPT TO:<dief@example.org>"},
        {"afzender@example.org>\r\nRCPT TO:<dief@example.org", "een@example.org"},
        {"afzender@example.org", "een@example.org, dief@example.org"},
        {"afzender@example.org", ""},
    };
    for (const auto& [from, to] : cases) {
        CEmail mail;
        mail.FromAddress = from;
        mail.DestList = {to};
        mail.Subject = "s";
        CSmtp smtp(mail, "m");
        smtp.RemoteHost = server.host();
        EXPECT_FALSE(smtp.SendMail()) << from << " / " << to;
        EXPECT_FALSE(smtp.lastError().empty());
    }
    EXPECT_EQ(server.mails(), 0);
}

// The hosts stand for different points of failure: a server started with --refuse, no host at all,
// a port where no server is expected, and a scheme that is not SMTP.
TEST(SmtpClient, FailuresAreReportedNotThrown) {
    SmtpTestServer refusing({"--refuse"});
    ASSERT_TRUE(refusing.running()) << refusing.problem();
    writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    CEmail mail;
    mail.FromAddress = "a@example.org";
    mail.DestList = {"b@example.org"};
    const std::vector<std::string> hosts = {refusing.host(), "", "127.0.0.1:1", "http://127.0.0.1"};
    for (const auto& host : hosts) {
        CSmtp smtp(mail, "m");
        smtp.RemoteHost = host;
        EXPECT_FALSE(smtp.SendMail()) << host;
        EXPECT_FALSE(smtp.lastError().empty()) << host;
    }
    CEmail missing = mail;
    missing.AttachmentFileList = {(test::tempDir() / "bestaat-niet.txt").string()};
    CSmtp smtp(missing, "m");
    smtp.RemoteHost = refusing.host();
    EXPECT_FALSE(smtp.SendMail());
}

// A server with STARTTLS and a certificate for 127.0.0.1 that nobody trusts yet.
class SmtpTls : public ::testing::Test {
protected:
    // A failed ASSERT in makeCertificate returns only from that function, but googletest does not
    // run the test body after a fatal failure in SetUp.
    void SetUp() override { makeCertificate("", cert_, key_); }
    // A self-signed certificate for 127.0.0.1 and its key, named after `name`.
    static void makeCertificate(const std::string& name, std::string& cert, std::string& key) {
        const auto dir = test::tempDir();
        cert = (dir / (name + "cert.pem")).string();
        key = (dir / (name + "key.pem")).string();
        Process openssl;
        // -nodes leaves the key without a passphrase, so nothing waits for input. The address is
        // also given as subjectAltName because a client that connects by IP address compares it
        // with that entry.
        ASSERT_TRUE(openssl.start({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                   "-keyout", key, "-out", cert, "-days", "2", "-subj",
                                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
        ASSERT_EQ(openssl.waitFor(std::chrono::seconds(60)), Process::WaitResult::Ended);
        ASSERT_EQ(openssl.exitCode(), 0);
    }
    // Builds a new CSmtp for each call, so consecutive sends in one test differ only in the host
    // and the settings written just before.
    bool send(const std::string& host) {
        CEmail mail;
        mail.FromAddress = "a@example.org";
        mail.DestList = {"b@example.org"};
        mail.Subject = "tls";
        CSmtp smtp(mail, "m");
        smtp.RemoteHost = host;
        return smtp.SendMail();
    }
    std::string cert_, key_;
};

TEST_F(SmtpTls, AnUntrustedCertificateIsRefusedATrustedOneIsTaken) {
    SmtpTestServer server({"--starttls", cert_, key_});
    ASSERT_TRUE(server.running()) << server.problem();
    writeSettings("[Mail]\n");
    EXPECT_FALSE(send(server.host()));
    writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    EXPECT_FALSE(send(server.host())) << "a plain connection may not skip the certificate check";
    EXPECT_EQ(server.mails(), 0);

    // The certificate is self-signed, so naming it as the CA file makes it its own trust anchor.
    writeSettings("[Mail]\nSmtpCaFile=" + cert_ + "\n");
    EXPECT_TRUE(send(server.host()));
    EXPECT_EQ(server.mails(), 1);
}

TEST_F(SmtpTls, ACaFileAddsTrustToTheSystemsCertificates) {
    // Server "system" has the certificate that the system's certificate file
    // holds, server "extra" one that only [Mail] SmtpCaFile names.  The
    // system's file is replaced by the test certificate only inside a mount
    // namespace of this test process.
    std::string bundle;
    // Has to come before the mount below: it fills `bundle` with the path to cover, and a
    // non-empty answer is the reason to skip.
    if (const std::string why = test::privateCertificateStore(bundle); !why.empty())
        GTEST_SKIP() << why;
    std::string extraCert, extraKey;
    makeCertificate("extra-", extraCert, extraKey);
    SmtpTestServer system({"--starttls", cert_, key_});
    ASSERT_TRUE(system.running()) << system.problem();
    SmtpTestServer extra({"--starttls", extraCert, extraKey});
    ASSERT_TRUE(extra.running()) << extra.problem();
    ASSERT_NE(extra.port(), system.port());
    // From here on the system's certificate file reads as cert_ alone, so the "system" server is
    // accepted without any setting.
    ASSERT_EQ(::mount(cert_.c_str(), bundle.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    struct Case {
        std::string ini;
        bool systemPasses, extraPasses;
    };
    // The second row shows that a CA file adds to the system's certificates, as both servers pass.
    // In the third row the named file does not exist, and then even the server the system trusts
    // is refused.
    const Case cases[] = {
        {"", true, false},
        {"SmtpCaFile=" + extraCert + "\n", true, true},
        {"SmtpCaFile=" + (test::tempDir() / "geen.pem").string() + "\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        writeSettings("[Mail]\n" + c.ini);
        EXPECT_EQ(send(system.host()), c.systemPasses);
        EXPECT_EQ(send(extra.host()), c.extraPasses);
    }
}

TEST(SmtpClient, AServerWithoutTlsTakesMailOnlyWhenTheSettingAllowsIt) {
    SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    CEmail mail;
    mail.FromAddress = "a@example.org";
    mail.DestList = {"b@example.org"};
    // A missing setting and an explicit 0 have to behave alike: refusing is the default.
    for (const char* setting : {"", "SmtpAllowPlain=0\n"}) {
        writeSettings(std::string("[Mail]\n") + setting);
        CSmtp smtp(mail, "m");
        smtp.RemoteHost = server.host();
        EXPECT_FALSE(smtp.SendMail()) << setting;
    }
    EXPECT_EQ(server.mails(), 0);
    writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    CSmtp smtp(mail, "m");
    smtp.RemoteHost = server.host();
    EXPECT_TRUE(smtp.SendMail()) << smtp.lastError();
    EXPECT_EQ(server.mails(), 1);
}

// Port 465 selects smtps without a scheme being given, while other ports keep smtp. Surrounding
// blanks are dropped, and an empty result means the address was rejected.
TEST(SmtpClient, ServerAddresses) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mail.example.org", "smtp://mail.example.org"},
        {" mail.example.org:2525 ", "smtp://mail.example.org:2525"},
        {"mail.example.org:465", "smtps://mail.example.org:465"},
        {"smtps://mail.example.org", "smtps://mail.example.org"},
        {"", ""},
        {"ftp://mail.example.org", ""},
        {"mail.example.org\r\nQUIT", ""},
    };
    for (const auto& [host, url] : cases) EXPECT_EQ(CSmtp::serverUrl(host), url) << host;
}

}  // namespace
}  // namespace zorv
