#include "platform/mapi/provider/mail_provider.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/general/diagnostic_log.h"
#include "mail_test_support.h"
#include "platform/mapi/mapi_bridge.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::SmtpTestServer;

// The project's provider behind the bridge, with extra settings.
void useOurProvider(const std::string& more = {}) {
    // The whole file is written anew, so settings of an earlier call are gone. `more` follows the
    // [Mail] lines and so lands in that section, unless it opens one of its own.
    test::writeSettings(std::string("[Mail]\nMapiProvider=") + ZORV_MAPI_PROVIDER +
                        "\nSmtpAllowPlain=1\n" + more);
}

// A message record over texts that live as long as it does.
struct Message {
    std::vector<std::string> texts;
    std::vector<MapiRecipDesc> recips;
    std::vector<MapiFileDesc> files;
    // Its pointers lead into the three vectors above. A copied Message would still point into the
    // original, so hand out &m and keep the Message where it is.
    MapiMessage m{};
    char* keep(std::string s) {
        // Callers keep raw pointers into these strings, and a short string holds its characters
        // inside the object itself, so the vector must not reallocate. Two recipients and two
        // files take 2*2 + 2 + 2 = 8 texts with subject and note, well under 64.
        texts.reserve(64);
        texts.push_back(std::move(s));
        return texts.back().data();
    }
    Message(const std::string& subject, const std::string& note, std::vector<std::string> to,
            std::vector<std::string> paths = {}) {
        for (auto& a : to) {
            MapiRecipDesc r{};
            r.ulRecipClass = MAPI_TO;
            r.lpszName = keep("naam");
            r.lpszAddress = keep(a);
            recips.push_back(r);
        }
        for (auto& p : paths) {
            MapiFileDesc f{};
            f.nPosition = kMapiAnyPosition;
            f.lpszPathName = keep(p);
            files.push_back(f);
        }
        m.lpszSubject = keep(subject);
        m.lpszNoteText = keep(note);
        m.nRecipCount = static_cast<ULONG>(recips.size());
        // Taken only after the loops, since each push_back may move the array. With no recipients
        // the count of 0 is what tells, not the pointer.
        m.lpRecips = recips.data();
        m.nFileCount = static_cast<ULONG>(files.size());
        m.lpFiles = files.empty() ? nullptr : files.data();
    }
};

// A failed logon is recorded but does not end the test, because ASSERT macros cannot be used in a
// function that returns a value. The caller then goes on with whatever session came back.
LHANDLE logon() {
    LHANDLE session = 0;
    EXPECT_EQ(MAPILogon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), SUCCESS_SUCCESS);
    EXPECT_NE(session, 0u);
    return session;
}

TEST(MailProvider, WithTheDialogTheDesktopComposerGetsTheMail) {
    useOurProvider();
    const auto args = test::fakeTool("xdg-email");
    const std::string a = test::writeFile(test::tempDir() / "a.txt", "a").string();
    const std::string b = test::writeFile(test::tempDir() / "b.txt", "b").string();
    Message msg("Onderwerp \xE9", "Tekst", {"SMTP:een@example.org", "-twee@example.org"}, {a, b});
    const LHANDLE session = logon();
    EXPECT_EQ(MAPISendMail(session, 0, &msg.m, MAPI_DIALOG, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(test::readFile(args), "--subject\nOnderwerp \xC3\xA9\n--body\nTekst\n--attach\n" + a +
                                        "\n--attach\n" + b +
                                        "\n--\neen@example.org\n-twee@example.org\n");
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), SUCCESS_SUCCESS);
}

TEST(MailProvider, AComposerThatFailsOrIsMissingGivesFailure) {
    useOurProvider();
    test::fakeTool("xdg-email", 3);
    Message msg("s", "t", {"een@example.org"});
    const LHANDLE session = logon();
    // The script does run here but ends with exit code 3, which has to count as a failed send.
    EXPECT_EQ(MAPISendMail(session, 0, &msg.m, MAPI_DIALOG, 0), MAPI_E_FAILURE);
    ::setenv("PATH", test::tempDir().c_str(), 1);
    // The script sits in "bin" below the test folder. With PATH naming only the test folder
    // itself, no xdg-email is found.
    EXPECT_EQ(MAPISendMail(session, 0, &msg.m, MAPI_DIALOG, 0), MAPI_E_FAILURE);
}

TEST(MailProvider, WithoutTheDialogTheMailGoesOutThroughTheDefaultAccount) {
    SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    useOurProvider();
    // The port is known only once the server runs, so the account is written after the server has
    // started.
    test::writeMailAccount("Jos \xC9\xE9n", "jos@example.org", "127.0.0.1",
                           std::to_string(server.port()));
    const std::string a = test::writeFile(test::tempDir() / "bijlage.txt", "inhoud").string();
    Message msg("Verslag \x80", "Tekst \xEB", {"SMTP:een@example.org"}, {a});
    const LHANDLE session = logon();
    // A failed send stops the test here, since the checks below read files the server writes only
    // for a mail it took.
    ASSERT_EQ(MAPISendMail(session, 0, &msg.m, 0, 0), SUCCESS_SUCCESS);
    ASSERT_EQ(server.mails(), 1);
    // The sender comes first, then the recipient, whose "SMTP:" prefix must not reach the server.
    EXPECT_EQ(server.part(1, "envelope"), "jos@example.org\neen@example.org\n");
    EXPECT_EQ(server.part(1, "from"), "Jos \xC3\x89\xC3\xA9n <jos@example.org>");
    // Byte 80 is the euro sign in cp1252, U+20AC, which UTF-8 writes as E2 82 AC.
    EXPECT_EQ(server.part(1, "subject"), "Verslag \xE2\x82\xAC");
    EXPECT_EQ(server.part(1, "body"), "Tekst \xC3\xAB");
    EXPECT_EQ(server.part(1, "att.1.data"), "inhoud");
}

TEST(MailProvider, RefusalsComeBackAsCodes) {
    useOurProvider();
    Message missingFile("s", "t", {"een@example.org"}, {(test::tempDir() / "weg.txt").string()});
    // The line break would start an SMTP command of its own and add a second recipient, so the
    // address has to be refused as a whole.
    Message badAddress("s", "t", {"een@example.org\r\nRCPT TO:<dief@example.org>"});
    Message nobody("s", "t", {});
    const LHANDLE session = logon();
    // No account exists in this test, yet the answer names the attachment: files and recipients
    // are judged before the account is looked up. Only the sound message further down gets as far
    // as the login failure.
    EXPECT_EQ(MAPISendMail(session, 0, &missingFile.m, 0, 0), MAPI_E_ATTACHMENT_NOT_FOUND);
    EXPECT_EQ(MAPISendMail(session, 0, &badAddress.m, 0, 0), MAPI_E_INVALID_RECIPS);
    EXPECT_EQ(MAPISendMail(session, 0, &nobody.m, 0, 0), MAPI_E_INVALID_RECIPS);
    // This message has no recipients either, so the answer also shows that the session is checked
    // before the recipients.
    EXPECT_EQ(MAPISendMail(session + 100, 0, &nobody.m, 0, 0), MAPI_E_INVALID_SESSION);
    EXPECT_EQ(MAPISendMail(session, 0, nullptr, 0, 0), MAPI_E_FAILURE);
    Message fine("s", "t", {"een@example.org"});
    EXPECT_EQ(MAPISendMail(session, 0, &fine.m, 0, 0), MAPI_E_LOGIN_FAILURE) << "no mail account";
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), SUCCESS_SUCCESS);
    // The first logoff ended the session, so its handle is now as unknown as one never given out.
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), MAPI_E_INVALID_SESSION);
}

TEST(MailProvider, ThePasswordComesFromThePrivateSettingsAndIsNeverShownOrLogged) {
    SmtpTestServer server({"--auth", "jos", "Geheim-42"});
    ASSERT_TRUE(server.running()) << server.problem();
    LogInfo("ONOFF", "ON");  // the diagnostic log on, to see what would go into it
    test::writeMailAccount("Jos", "jos@example.org", "127.0.0.1", std::to_string(server.port()),
                           "jos");
    Message msg("s", "t", {"een@example.org"});

    useOurProvider("SmtpPassword=Fout-1\n");
    LHANDLE session = logon();
    EXPECT_EQ(MAPISendMail(session, 0, &msg.m, 0, 0), MAPI_E_FAILURE);
    useOurProvider("SmtpPassword=Geheim-42\n");
    // The session is still the one opened under the wrong password. The send succeeds, so the
    // password is taken from the settings when sending and not kept from the logon.
    EXPECT_EQ(MAPISendMail(session, 0, &msg.m, 0, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(server.mails(), 1);

    // A settings file that others can read gives no password at all.
    fs::permissions(fs::path(Settings::configDir()) / "zorv.ini", fs::perms::others_read,
                    fs::perm_options::add);
    // useOurProvider would not do here: it goes through writeSettings, which makes the file
    // readable by the owner only and so undoes the permission just added.
    Settings::instance().reload();
    EXPECT_EQ(MAPISendMail(session, 0, &msg.m, 0, 0), MAPI_E_FAILURE);
    EXPECT_EQ(server.mails(), 1);

    // The refused password is looked for as well as the right one, because a failed login is just
    // the moment when a message might quote it.
    for (const auto& call : test::ui().calls()) {
        EXPECT_EQ(call.text.find("Geheim-42"), std::string::npos) << call.text;
        EXPECT_EQ(call.text.find("Fout-1"), std::string::npos) << call.text;
    }
    for (const auto& entry : LogEntries()) {
        EXPECT_EQ(entry.text.find("Geheim-42"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("Fout-1"), std::string::npos) << entry.text;
    }
}

// A Maildir with two mails: an older one in "cur" and a newer unread one in "new".
class MaildirInbox : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir() / "Maildir";
        for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(dir_ / sub);
        // In a Maildir the part after ":2," holds the flags, and S means seen, so this mail counts
        // as read.
        older_ = test::writeFile(dir_ / "cur" / "1000.A.host:2,S",
                                 "From: \"Piet Puk\" <piet@example.org>\r\nTo: een@example.org\r\n"
                                 "Subject: Eerste\r\nDate: Tue, 15 Dec 2026 10:05:00 "
                                 "+0000\r\n\r\nRegel 1\r\nRegel 2\r\n");
        // This mail exercises the decoding: encoded words in Base64 and Q form, two charsets in
        // one subject, and a quoted-printable body whose "5,=" and "00" join over the soft line
        // break into "5,00". Its lines end in LF, those of the older mail in CRLF.
        newer_ = test::writeFile(
            dir_ / "new" / "2000.B.host",
            "From: =?UTF-8?B?Sm9zIMOJw6lu?= <jos@example.org>\nTo: een@example.org, \"Twee\" "
            "<twee@example.org>\n"
            "Subject: =?UTF-8?Q?Caf=C3=A9?= =?ISO-8859-1?Q?_cr=E8me?=\nDate: Wed, 16 Dec 2026 "
            "11:00:00 +0000\n"
            "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"XX\"\n\n--XX\n"
            "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
            "quoted-printable\n\n"
            "Prijs =E2=82=AC 5,=\n00\n--XX\nContent-Type: "
            "application/octet-stream\n\nAAAA\n--XX--\n");
        // Both files were written moments apart. Two hours between them make the delivery order
        // plain and in line with the 1000 and 2000 in their names.
        fs::last_write_time(older_, fs::file_time_type::clock::now() - std::chrono::hours(2));
        useOurProvider("Maildir=" + dir_.string() + "\n");
        session_ = logon();
    }
    fs::path dir_, older_, newer_;
    LHANDLE session_ = 0;
};

TEST_F(MaildirInbox, MailsAreFoundInDeliveryOrderAndReadWithTheirTexts) {
    char first[64] = {}, second[64] = {}, none[64] = {};
    char empty[] = "";
    // An empty seed asks for the first mail. Each id found is then the seed for the next search.
    ASSERT_EQ(MAPIFindNext(session_, 0, nullptr, empty, MAPI_GUARANTEE_FIFO, 0, first),
              SUCCESS_SUCCESS);
    ASSERT_EQ(MAPIFindNext(session_, 0, nullptr, first, MAPI_GUARANTEE_FIFO, 0, second),
              SUCCESS_SUCCESS);
    EXPECT_EQ(MAPIFindNext(session_, 0, nullptr, second, 0, 0, none), MAPI_E_NO_MESSAGES);
    char unknown[] = "123456789";
    // An id that is not in the box is told apart from the end of the box, which gave
    // MAPI_E_NO_MESSAGES above.
    EXPECT_EQ(MAPIFindNext(session_, 0, nullptr, unknown, 0, 0, none), MAPI_E_INVALID_MESSAGE);

    MapiMessage* m = nullptr;
    ASSERT_EQ(MAPIReadMail(session_, 0, first, 0, 0, &m), SUCCESS_SUCCESS);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->lpszSubject, "Eerste");
    // The line break between the two lines stays, but the one that ends the body is dropped.
    EXPECT_STREQ(m->lpszNoteText, "Regel 1\r\nRegel 2");
    EXPECT_STREQ(m->lpOriginator->lpszName, "Piet Puk");
    EXPECT_STREQ(m->lpOriginator->lpszAddress, "piet@example.org");
    // Simple MAPI writes dates as YYYY/MM/DD HH:MM, which is 10 + 1 + 5 = 16 characters.
    EXPECT_EQ(std::string(m->lpszDateReceived).size(), 16u);
    EXPECT_EQ(MAPIFreeBuffer(m), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPIFreeBuffer(m), MAPI_E_FAILURE) << "a buffer is given back once";

    ASSERT_EQ(MAPIReadMail(session_, 0, second, MAPI_PEEK, 0, &m), SUCCESS_SUCCESS);
    // The blank between the two encoded words does not count. The one in the result comes from the
    // underscore in the second word.
    EXPECT_STREQ(m->lpszSubject, "Caf\xE9 cr\xE8me");
    EXPECT_STREQ(m->lpszNoteText, "Prijs \x80 5,00");
    EXPECT_STREQ(m->lpOriginator->lpszName, "Jos \xC9\xE9n");
    ASSERT_EQ(m->nRecipCount, 2u);
    EXPECT_STREQ(m->lpRecips[1].lpszName, "Twee");
    EXPECT_STREQ(m->lpRecips[1].lpszAddress, "twee@example.org");
    EXPECT_EQ(MAPIFreeBuffer(m), SUCCESS_SUCCESS);
    EXPECT_TRUE(fs::exists(newer_)) << "a peek leaves the mail unread";

    // Without MAPI_PEEK the same read also marks the mail as seen. Each read hands out a buffer of
    // its own, so m is freed again before it is reused.
    ASSERT_EQ(MAPIReadMail(session_, 0, second, 0, 0, &m), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPIFreeBuffer(m), SUCCESS_SUCCESS);
    EXPECT_FALSE(fs::exists(newer_));
    EXPECT_TRUE(fs::exists(dir_ / "cur" / "2000.B.host:2,S"))
        << "read mail moves to cur, marked seen";

    char again[64] = {};
    ASSERT_EQ(MAPIFindNext(session_, 0, nullptr, first, 0, 0, again), SUCCESS_SUCCESS);
    EXPECT_STREQ(again, second) << "the id stays when the mail is marked read";
}

TEST_F(MaildirInbox, DeletingRemovesTheFile) {
    char first[64] = {};
    char empty[] = "";
    ASSERT_EQ(MAPIFindNext(session_, 0, nullptr, empty, 0, 0, first), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPIDeleteMail(session_, 0, first, 0, 0), SUCCESS_SUCCESS);
    EXPECT_FALSE(fs::exists(older_));
    EXPECT_EQ(MAPIDeleteMail(session_, 0, first, 0, 0), MAPI_E_INVALID_MESSAGE);
    MapiMessage* m = nullptr;
    EXPECT_EQ(MAPIReadMail(session_, 0, first, 0, 0, &m), MAPI_E_INVALID_MESSAGE);
    // A failed read leaves the pointer null, so there is nothing to free.
    EXPECT_EQ(m, nullptr);
}

TEST(MailProvider, WithoutAMaildirThereIsNothingToRead) {
    useOurProvider();
    const LHANDLE session = logon();
    char id[64] = {};
    char empty[] = "";
    // The logon works without a Maildir. Searching then gives a failure and not
    // MAPI_E_NO_MESSAGES, which would mean an empty box.
    EXPECT_EQ(MAPIFindNext(session, 0, nullptr, empty, 0, 0, id), MAPI_E_FAILURE);
}

}  // namespace
}  // namespace zorv
