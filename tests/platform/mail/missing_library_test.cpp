// Without libcurl, OpenSSL or GMime the mail calls that need them fail like a
// failed connection and say which library is missing.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "mail_test_support.h"
#include "platform/mail/mail_message.h"
#include "platform/mail/mime_library.h"
#include "platform/mail/pop_connection.h"
#include "platform/mail/smtp_client.h"
#include "platform/net/curl_api.h"
#include "platform/net/ssl_api.h"

namespace zorv {
namespace {

// The tests look for this exact name in the error, so an error that only reports a failure without
// naming the library does not pass.
constexpr char kAbsent[] = "libzorv-absent.so.9";

TEST(MissingLibrary, SmtpFailsWithTheLoadersReason) {
    net::setCurlLibraryForTests(kAbsent);
    test::SmtpTestServer server;
    // The server must be up, so that the failing SendMail below cannot be blamed on a refused
    // connection.
    ASSERT_TRUE(server.running()) << server.problem();
    test::writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    CEmail mail;
    mail.FromAddress = "a@example.org";
    mail.DestList = {"b@example.org"};
    CSmtp smtp(mail, "m");
    smtp.RemoteHost = server.host();
    EXPECT_FALSE(smtp.SendMail());
    EXPECT_NE(smtp.lastError().find(kAbsent), std::string::npos) << smtp.lastError();
    EXPECT_EQ(server.mails(), 0);
    net::setCurlLibraryForTests("");
}

TEST(MissingLibrary, TlsOfAMailConnectionFailsWithTheLoadersReason) {
    net::setSslLibraryForTests(kAbsent);
    // A listening socket is enough: the connection is made before TLS is asked for.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The zeroed address leaves the port at 0, so the kernel picks a free one; getsockname reads
    // it back for connect.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);

    PopConnection connection(std::chrono::seconds(5));
    // Nothing here calls accept: the kernel completes the handshake from the listen backlog, and
    // connect succeeds without waiting for a greeting.
    ASSERT_TRUE(connection.connect("127.0.0.1", ntohs(a.sin_port))) << connection.error();
    EXPECT_FALSE(connection.startTls("127.0.0.1", ""));
    // A failed TLS start also closes the connection, so the caller cannot go on in plain text.
    EXPECT_FALSE(connection.isOpen());
    EXPECT_NE(connection.error().find(kAbsent), std::string::npos) << connection.error();
    ::close(listener);
    net::setSslLibraryForTests("");
}

TEST(MissingLibrary, AReceivedMailKeepsItsHeaderAndBodyWithoutGMime) {
    std::string error;
    // GMime has to load first; the null pointer further down then comes from the changed name and
    // shows that a library already in use is let go.
    ASSERT_NE(mime::mimeApi(error), nullptr) << error;
    mime::setMimeLibraryForTests(kAbsent);
    const CEmail mail = CEmail::fromMime("Subject: hallo\r\nTo: b@example.org\r\n\r\ntekst\r\n");
    // The split is at the blank line: the header loses its last CR LF, the body keeps its own.
    EXPECT_EQ(mail.MailHeader, "Subject: hallo\r\nTo: b@example.org");
    EXPECT_EQ(mail.MailBody, "tekst\r\n");
    EXPECT_EQ(mime::mimeApi(error), nullptr);
    EXPECT_NE(error.find(kAbsent), std::string::npos) << error;
    mime::setMimeLibraryForTests("");
    // The empty name brings the library back, so later tests in this process find it again.
    EXPECT_NE(mime::mimeApi(error), nullptr) << error;
}

}  // namespace
}  // namespace zorv
