/*
 * Checks how EMail sends: through Simple MAPI with a fake provider, through the program
 * MAPIsend.exe ("m"), as a mailto: link (source "S" without a MAPI client) and over SMTP ("T") to
 * a test server. A test writes its settings or program first, constructs the object, logs on,
 * fills the public fields and calls Send, then compares what the other side received. Boxes and
 * traces go to one shared recorder, and each box expected needs an answer queued beforehand.
 * Failures are judged by the result of the call and by whether the user was told.
 */
#include "lib/mail/email.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/general/directory_stack.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/program_folder.h"
#include "lib/general/text_parts.h"
#include "mail_test_support.h"
#include "platform/mapi/mapi_bridge.h"
#include "platform/runtime/cp1252.h"
#include "tests/support/eventually.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::fakeState;

// One row of aSender or aRecipients. Both fields hold an array of such rows, so even a single
// sender is wrapped in an outer array.
Value pair(const std::string& name, const std::string& address) {
    return Value::array({name, address});
}

std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& call : test::ui().boxes()) texts.push_back(call.text);
    return texts;
}

// --- the object and its sources ---------------------------------------------

TEST(EMailInit, SourcesAndWhetherTheyCanBeUsed) {
    // A host in the settings shows which cases fall back on it: the bare "T" does, while the other
    // sources leave cHost empty.
    test::writeSettings("[Mail]\nSmtpHost=smtp.example.org\n");
    struct Case {
        Value parameters;
        std::string source;
        bool enabled;
        std::string host;
    };
    // Without an array that starts with a text, the source becomes M. A text is kept in cSource as
    // given even when it is unknown, and case counts: "T" is SMTP but "t" is disabled. For "M" the
    // extra parameters do not reach cHost.
    const std::vector<Case> cases = {
        {Value(), "M", true, ""},
        {Value(Array{}), "M", true, ""},
        {Value("T"), "M", true, ""},
        {Value::array({42}), "M", true, ""},
        {Value::array({"M", "smtp.other.org", "Naam", "a@example.org"}), "M", true, ""},
        {Value::array({"S"}), "S", true, ""},
        {Value::array({"t"}), "t", false, ""},
        {Value::array({"X"}), "X", false, ""},
        {Value::array({"T", "smtp.other.org", "Naam", "a@example.org"}), "T", true,
         "smtp.other.org"},
        {Value::array({"T"}), "T", true, "smtp.example.org"},
    };
    for (const auto& c : cases) {
        EMail mail(c.parameters);
        EXPECT_EQ(mail.cSource, c.source) << Usual2String(c.parameters);
        EXPECT_EQ(mail.lIsMailEnabled, c.enabled) << c.source;
        EXPECT_EQ(mail.cHost, c.host) << c.source;
    }
    EXPECT_TRUE(test::ui().boxes().empty());
}

// MaakLeeg empties the mail but keeps what the constructor was given, so the same object can go on
// to send a next mail with the same host and sender.
TEST(EMailInit, SmtpSenderAndHostSurviveMaakLeeg) {
    EMail mail(Value::array({"T", "smtp.other.org", "Jos", "jos@example.org"}));
    mail.cSubject = "s";
    mail.aRecipients = Value::array({pair("a", "a@example.org")});
    mail.MaakLeeg();
    EXPECT_EQ(mail.cHost, "smtp.other.org");
    EXPECT_EQ(mail.Sender("N"), "Jos");
    EXPECT_EQ(mail.Sender("A"), "jos@example.org");
    EXPECT_EQ(mail.cSubject, "");
    EXPECT_TRUE(Empty(mail.aRecipients));
}

// The SMTP parameters are taken as a full set of four or not at all. With {"T", "host"} the given
// "host" is dropped, the settings supply cHost and the sender stays empty.
TEST(EMailInit, ShortSmtpParametersGiveATraceOnlyInTestMode) {
    test::writeSettings("[Mail]\nSmtpHost=smtp.example.org\n");
    // Constructed before test mode is switched on, to show that the same shortage passes without a
    // trace.
    EMail quiet(Value::array({"T"}));
    EXPECT_TRUE(test::ui().traces().empty());
    TestVersie(true);
    EMail traced(Value::array({"T", "host"}));
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find(
                  "aMailParameters is geen 4 lang waardoor cHost en aSender niet gezet"),
              std::string::npos);
    EXPECT_EQ(traced.cHost, "smtp.example.org");
    EXPECT_EQ(traced.Sender("A"), "");
}

TEST(EMailInit, TheSenderProgramMustBeInTheProgramFolder) {
    const auto dir = test::tempDir();
    // Must come before the construction, because that is when the program is looked for.
    setProgramDirForTests(dir.string());
    test::ui().answerBox(IDOK);
    EMail missing(Value::array({"m"}));
    EXPECT_FALSE(missing.lIsMailEnabled);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Het bestand " + dir.string() +
                                       "/MAPIsend.exe is niet aanwezig.\r\n\r\nMail kan niet "
                                       "worden verstuurd op deze wijze."});
    // Being present is enough for the constructor; whether the file can be started shows later, in
    // Send. The box count stays 1, so the second object adds no message.
    test::writeFile(dir / "MAPIsend.exe", "#!/bin/sh\n");
    EMail present(Value::array({"m"}));
    EXPECT_TRUE(present.lIsMailEnabled);
    EXPECT_EQ(test::ui().boxes().size(), 1u);
}

TEST(EMail, SenderHtmlAndDumps) {
    EMail mail;
    mail.aSender = Value::array({pair("Jos", "jos@example.org")});
    EXPECT_EQ(mail.Sender("N"), "Jos");
    EXPECT_EQ(mail.Sender("A"), "jos@example.org");
    // The part to return is chosen by a capital N or A. Other keys give an empty text, as does an
    // aSender whose elements are plain texts and not name and address rows.
    EXPECT_EQ(mail.Sender("n"), "");
    EXPECT_EQ(mail.Sender("X"), "");
    mail.aSender = Value::array({"Jos"});
    EXPECT_EQ(mail.Sender("N"), "");
    EXPECT_TRUE(test::ui().traces().empty()) << "traces only in test mode";

    // Only the capitals make the difference between these two texts: the lower case link does not
    // count as HTML.
    mail.cNoteTextHtml = "<a href=\"http://example.org\">x</a>";
    EXPECT_FALSE(mail.IsHtmlMail());
    mail.cNoteTextHtml = "<A HREF=\"http://example.org\">x</A>";
    EXPECT_TRUE(mail.IsHtmlMail());
    EXPECT_TRUE(mail.IsMapiInstalled());

    mail.aSender = Value::array({pair("Jos", "jos@example.org"), pair("Piet", "p@example.org")});
    mail.aRecipients = Value::array({pair("a", "a@x"), pair("b", "b@x")});
    mail.cSubject = "Onderwerp";
    // One character over the limit: the dump below shows 500 of the 501.
    mail.cNoteText = std::string(501, 'x');
    const std::string info = mail.ClassInfo();
    // The dump keeps its markup, with "<9>" between label and value. Recipients and files appear
    // as counts, and from the second sender on there is just the note that the list is longer than
    // 1.
    EXPECT_EQ(info,
              "lIsMailEnabled:<9>T<.>lLoggedOn:<9>F<.>dwSession:<9>0<.>pszMessageID:<9>>><<<.>"
              "lSendWUAction:<9>F<.>aRecipients:<9>2<.>aSender:<9><9>Jos:<9>jos@example.org<.>"
              "<9><9><9>Is langer dan 1<.>aFileNames:<9>0<.>cSubject:<9><9>Onderwerp<.>"
              "cDateReceived:<9><.>cNoteText:<.>" +
                  std::string(500, 'x') + "<.>>>>");
    // The dump must cope with any content of aSender, as it is also used in traces of mails that
    // are not properly filled. A text, a number, a value that is no array and an empty array each
    // get their own wording.
    mail.aSender = Value::array({"tekst"});
    EXPECT_NE(mail.ClassInfo().find("aSender:<9><9>Element 1 is string: tekst<.>"),
              std::string::npos);
    mail.aSender = Value::array({42});
    EXPECT_NE(mail.ClassInfo().find("aSender:<9><9>Element 1 is GEEN array of string !!<.>"),
              std::string::npos);
    mail.aSender = Value("los");
    EXPECT_NE(mail.ClassInfo().find("aSender:<9><9>Geen array<.>"), std::string::npos);
    mail.aSender = Value(Array{});
    EXPECT_NE(mail.ClassInfo().find("aSender:<9><9>Empty<.>"), std::string::npos);

    mail.aSender = Value::array({pair("Jos", "jos@example.org")});
    mail.cDateReceived = "2026/12/15 10:00";
    mail.cNoteText = "tekst";
    EXPECT_EQ(mail.ClassInfoKort(),
              "Van: Jos:<9>jos@example.org<.>Datum: 2026/12/15 10:00<.>"
              "Onderwerp: Onderwerp<.><.>tekst<.><.>");
}

// --- sending through Simple MAPI, by the fake provider ----------------------

class MapiSending : public ::testing::Test {
protected:
    // The provider must be in the settings before the first MAPI call. The current folder is set
    // too, because Logon remembers it as the folder to return to.
    void SetUp() override {
        test::writeSettings(std::string("[Mail]\nMapiProvider=") + FAKE_MAPI_FULL + "\n");
        start_ = test::tempDir() / "start";
        fs::create_directories(start_);
        fs::current_path(start_);
    }
    // Use this after a first MAPI call, since that call loads the fake.
    FakeState& fake() { return *fakeState(); }
    fs::path start_;
};

TEST_F(MapiSending, LogonSendLogoffWithTheRecordsAndFlags) {
    EMail mail;
    ASSERT_TRUE(mail.Logon());
    EXPECT_EQ(fake().flags, MAPI_LOGON_UI);
    EXPECT_EQ(fake().folderAtCall, start_.string());
    mail.aRecipients =
        Value::array({pair("Jan \xC9\xE9n", "jan@example.org"), pair("Piet", "piet@example.org")});
    mail.aFileNames = Value::array({"/tmp/a.txt", "/tmp/b.txt"});
    mail.cSubject = "Onderwerp";
    mail.cNoteText = "Tekst";
    // The same object sends twice without a new logon. With silent false the client gets
    // MAPI_DIALOG and can show the mail first; with true the flags are 0. Both sends pass on the
    // session that Logon obtained.
    for (const bool silent : {false, true}) {
        mail.lSendWithoutUserAction = silent;
        ASSERT_TRUE(mail.Send());
        EXPECT_EQ(fake().sendFlags, silent ? 0u : MAPI_DIALOG);
        EXPECT_EQ(fake().sessionSeen, 4711u);
    }
    EXPECT_EQ(fake().subject, "Onderwerp");
    EXPECT_EQ(fake().noteText, "Tekst");
    EXPECT_FALSE(fake().hasConversationId);
    ASSERT_EQ(fake().recipients.size(), 2u);
    EXPECT_EQ(fake().recipients[0].recipClass, MAPI_TO);
    EXPECT_EQ(fake().recipients[0].name, "Jan \xC9\xE9n");
    // Addresses are stored bare and get the "SMTP:" prefix on the way to MAPI. Names pass
    // unchanged in their single-byte form.
    EXPECT_EQ(fake().recipients[0].address, "SMTP:jan@example.org");
    EXPECT_EQ(fake().recipients[1].address, "SMTP:piet@example.org");
    ASSERT_EQ(fake().files.size(), 2u);
    EXPECT_EQ(fake().files[1].path, "/tmp/b.txt");
    // All bits set is how Simple MAPI writes -1: the attachment has no given place in the text.
    EXPECT_EQ(fake().files[1].position, 0xFFFFFFFFu);
    // A depth of 0 means that each folder pushed during the sends was popped again.
    EXPECT_EQ(dirStackDepth(), 0u);

    EXPECT_TRUE(mail.Logoff());
    EXPECT_EQ(fake().calls.back(), "MAPILogoff");
    EXPECT_EQ(fake().sessionSeen, 4711u);
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(MapiSending, AnHtmlMailSendsItsHtmlWithTheMimeConversationId) {
    EMail mail;
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients = Value::array({pair("a", "a@example.org")});
    mail.cNoteText = "plat";
    mail.cNoteTextHtml = "<A HREF=\"http://example.org\">hier</A>";
    ASSERT_TRUE(mail.Send());
    // The HTML takes the place of the plain text; "plat" is not sent.
    EXPECT_EQ(fake().noteText, mail.cNoteTextHtml);
    // The backslashes are doubled, so the value holds a written-out \r\n and no real line breaks.
    // That gives the length below: 17 characters, 4, then 43 and 4 again make 68.
    EXPECT_EQ(fake().conversationId,
              "MIME-Version: 1.0\\r\\n Content-type: text/html;charset=iso-8859-1\\r\\n");
    EXPECT_EQ(fake().conversationId.size(), 68u);
}

TEST_F(MapiSending, AFailedOrCancelledSendIsFalseWithoutMessage) {
    EMail mail;
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients = Value::array({pair("a", "a@example.org")});
    // Set after Logon, when the fake is loaded. A user who cancels knows that already, so Send
    // reports it by its result alone.
    fake().result = MAPI_E_USER_ABORT;
    EXPECT_FALSE(mail.Send());
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(MapiSending, ARefusedLogonDisablesTheObjectSilently) {
    // The fake is loaded by the first call; refuse from then on.
    LHANDLE h = 0;
    // A direct call outside EMail, made to get the fake loaded so that its logon result can be
    // changed before the object's first Logon.
    ASSERT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &h), 0u);
    fake().logonResult = MAPI_E_LOGIN_FAILURE;
    EMail mail;
    // A refused logon clears lIsMailEnabled. Send and Logoff then return false without a box, even
    // though a recipient is filled in.
    EXPECT_FALSE(mail.Logon());
    EXPECT_FALSE(mail.lIsMailEnabled);
    mail.aRecipients = Value::array({pair("a", "a@example.org")});
    EXPECT_FALSE(mail.Send());
    EXPECT_FALSE(mail.Logoff());
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST(MapiSendingWithoutClient, LogonFailsSilently) {
    EMail mail;
    EXPECT_FALSE(mail.Logon());
    EXPECT_FALSE(mail.lIsMailEnabled);
    // This looks at all recorded UI calls and not just boxes, so a trace would fail it too.
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST_F(MapiSending, TheStartFolderIsRestoredAfterTheClientMovedAway) {
    const auto elsewhere = test::tempDir() / "elders";
    fs::create_directories(elsewhere);
    EMail mail;
    ASSERT_TRUE(mail.Logon());
    // The fake changes the current folder of the whole process during the send, as a mail client
    // running inside it can. Send has to undo that before it returns, or relative paths would
    // point elsewhere.
    fake().chdirOnSend = elsewhere.string();
    mail.aRecipients = Value::array({pair("a", "a@example.org")});
    EXPECT_TRUE(mail.Send());
    EXPECT_EQ(CurDriveDir(), start_.string() + "/");
    EXPECT_TRUE(test::ui().boxes().empty()) << "the directory stack brought it back";
}

TEST_F(MapiSending, LogonTwiceWarnsAndNotLoggedOnRefusesToSend) {
    EMail mail(Value::array({"S"}));
    mail.aRecipients = Value::array({pair("a", "a@example.org")});
    // One answer for each box to come: sending before logon, logging on twice and sending without
    // recipients.
    for (int i = 0; i < 3; ++i) test::ui().answerBox(IDOK);
    EXPECT_FALSE(mail.Send());
    EXPECT_TRUE(mail.Logon());
    // The second logon warns but returns true, because the session is open.
    EXPECT_TRUE(mail.Logon());
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"MAPI niet open.\r\nMail kon niet verstuurd worden",
                                        "Mail reeds aangelogd"}));
    mail.aRecipients = Value(Array{});
    EXPECT_FALSE(mail.Send());
    EXPECT_EQ(boxTexts().back(), "Geen geadresseerde opgegeven.\r\nMail kon niet verstuurd worden");

    // Clearing removes the earlier boxes and answers. In test mode the refusal comes as a trace:
    // the message, an empty line and then the dump of the object, in which "<9>" has become a tab.
    test::ui().clear();
    TestVersie(true);
    EMail other(Value::array({"S"}));
    other.aRecipients = Value::array({pair("a", "a@example.org")});
    EXPECT_FALSE(other.Send());
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find("NIET VERSTUURD\r\n\r\nlIsMailEnabled:\tT"),
              std::string::npos);
}

TEST_F(MapiSending, LogoffReportsAStartFolderThatIsGone) {
    const auto gone = test::tempDir() / "weg";
    fs::create_directories(gone);
    // This makes the folder the one that Logon remembers. The test steps out of it again before
    // removing it, so that the process itself does not stand in a folder that is gone.
    fs::current_path(gone);
    EMail mail(Value::array({"S"}));
    ASSERT_TRUE(mail.Logon());
    fs::current_path(start_);
    fs::remove(gone);
    test::ui().answerBox(IDOK);
    // The result tells whether a session was closed and not whether the folder was found, so it is
    // true here in spite of the box.
    EXPECT_TRUE(mail.Logoff());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Zorv kon niet terug naar de start-map " +
                                                   gone.string() + "/ !!"});
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(mail.Logoff()) << "nothing left to close, but the folder is still missed";
}

// --- the sender program and mailto: -----------------------------------------

TEST(ProgramSending, TheProgramGetsItsSwitchesAsSeparateArguments) {
    const auto dir = test::tempDir();
    setProgramDirForTests(dir.string());
    const auto args = dir / "args.txt";
    // The script writes one argument per line to a .part file and then renames it. The final name
    // thus appears only when the content is complete, and waiting for that file is enough.
    const auto program = test::writeFile(
        dir / "MAPIsend.exe", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                  args.string() + ".part'\nmv '" + args.string() + ".part' '" +
                                  args.string() + "'\n");
    // Without the execute right the start would fail, which is what the next test relies on.
    fs::permissions(program, fs::perms::owner_all);
    struct Case {
        bool silent;
        std::vector<std::string> files;
        std::string expected;
    };
    // The quotes and "$HOME" arrive literally and each value is one argument, which shows that no
    // shell expands them. "/E" is given when the user may still act and is left out for a silent
    // send; "/F" appears when there are files. Addresses and files are joined with "; ".
    const std::vector<Case> cases = {
        {false,
         {},
         "/A\na@example.org; b@example.org\n/S\nOnderwerp \"x\"\n/B\nRegel; $HOME\n/E\n"},
        {true,
         {"/tmp/een.txt", "/tmp/twee.txt"},
         "/A\na@example.org; b@example.org\n/S\nOnderwerp \"x\"\n/B\nRegel; "
         "$HOME\n/F\n/tmp/een.txt; /tmp/twee.txt\n"},
    };
    for (const auto& c : cases) {
        // The file of the previous case must go first, or the wait below would end at once on old
        // content.
        fs::remove(args);
        EMail mail(Value::array({"m"}));
        ASSERT_TRUE(mail.Logon());
        mail.aRecipients = Value::array({pair("A", "a@example.org"), pair("B", "b@example.org")});
        mail.cSubject = "Onderwerp \"x\"";
        mail.cNoteText = "Regel; $HOME";
        Array files;
        for (const auto& f : c.files) files.push_back(f);
        mail.aFileNames = Value(files);
        mail.lSendWithoutUserAction = c.silent;
        ASSERT_TRUE(mail.Send());
        test::eventually([&] { return fs::exists(args); });
        EXPECT_EQ(test::readFile(args), c.expected);
        EXPECT_TRUE(mail.Logoff());
    }
}

TEST(ProgramSending, AProgramThatCannotStartGivesFalse) {
    const auto dir = test::tempDir();
    setProgramDirForTests(dir.string());
    // The file exists, so construction and Logon succeed; the failure can first show when Send
    // tries to start it.
    test::writeFile(dir / "MAPIsend.exe", "not runnable");
    EMail mail(Value::array({"m"}));
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients = Value::array({pair("A", "a@example.org")});
    EXPECT_FALSE(mail.Send());
}

// No provider is set here, so source "S" sends by link. Values are converted to UTF-8 and then
// encoded: the byte 0x80 is the euro sign in code page 1252 and becomes %E2%82%AC. The "&" in an
// address or subject cannot start a new field, and the line break in the text becomes %0D%0A, so
// the "Bcc:" behind it stays text.
TEST(MailtoSending, TheLinkIsOpenedWithItsValuesPercentEncoded) {
    const auto args = test::fakeTool("xdg-open");
    EMail mail(Value::array({"S"}));
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients = Value::array({pair("A", "a@example.org"), pair("B", "b&c@example.org")});
    mail.cSubject = "Prijs & \x80 5?";
    mail.cNoteText = "Regel 1\r\nBcc: dief@example.org";
    ASSERT_TRUE(mail.Send());
    EXPECT_EQ(test::readFile(args),
              "mailto:a@example.org;%20b%26c@example.org?Subject=Prijs%20%26%20%E2%82%AC%205%3F"
              "&Body=Regel%201%0D%0ABcc%3A%20dief%40example.org\n");
    EXPECT_TRUE(test::ui().boxes().empty());

    // A link cannot carry attachments. The user is told so, but the mail is still opened and Send
    // returns true.
    mail.aFileNames = Value::array({"/tmp/a.txt"});
    test::ui().answerBox(IDOK);
    ASSERT_TRUE(mail.Send());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Op deze wijze kunnen geen bestandsbijlagen gestuurd worden."});
}

TEST(MailtoSending, ALinkThatCannotBeOpenedGivesFalse) {
    // With 3 as second argument the tool plays an opener that fails, and Send passes that on as
    // false.
    test::fakeTool("xdg-open", 3);
    EMail mail(Value::array({"S"}));
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients = Value::array({pair("A", "a@example.org")});
    EXPECT_FALSE(mail.Send());
}

// --- SMTP --------------------------------------------------------------------

TEST(SmtpSending, TheMailAndACopyToTheSenderGoOut) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    test::writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    // The byte 0xE9 is a letter in code page 1252. In the subject it must arrive as UTF-8 (C3 A9),
    // but in the attachment it must arrive unchanged, because file content is not converted.
    const std::string attachment =
        test::writeFile(test::tempDir() / "bijlage.txt", "bijlage \xE9").string();
    EMail mail(Value::array({"T", server.host(), "Zorv \xC9\xE9n", "zorv@example.org"}));
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients =
        Value::array({pair("Jan", "jan@example.org"), pair("Piet", "piet@example.org")});
    mail.cSubject = "Caf\xE9";
    mail.cNoteText = "Tekst \x80";
    mail.aFileNames = Value::array({attachment});
    ASSERT_TRUE(mail.Send());
    EXPECT_TRUE(mail.Logoff());
    // One Send gives two mails: first the mail to all recipients in a single envelope, then the
    // copy. The envelope lists the sender first and the recipients after it.
    ASSERT_EQ(server.mails(), 2);
    EXPECT_EQ(server.part(1, "envelope"), "zorv@example.org\njan@example.org\npiet@example.org\n");
    EXPECT_EQ(server.part(1, "from"), "Zorv \xC3\x89\xC3\xA9n <zorv@example.org>");
    EXPECT_EQ(server.part(1, "subject"), "Caf\xC3\xA9");
    EXPECT_EQ(server.part(1, "body"), "Tekst \xE2\x82\xAC");
    EXPECT_EQ(server.part(1, "att.1.data"), "bijlage \xE9");
    EXPECT_NE(server.part(1, "eml").find("X-Mailer: Zorv SMTP mail"), std::string::npos);

    // The copy goes from the sender to the sender. It puts "Kopie: " before the subject, names the
    // real recipients above a line of 50 dashes, then repeats the text and carries the attachment
    // again.
    EXPECT_EQ(server.part(2, "envelope"), "zorv@example.org\nzorv@example.org\n");
    EXPECT_EQ(server.part(2, "subject"), "Kopie: Caf\xC3\xA9");
    EXPECT_EQ(server.part(2, "body"),
              "Zorv heeft de onderstaande mail gestuurd aan\r\n     Jan: jan@example.org\r\n"
              "     Piet: piet@example.org\r\nDit is de kopie van dat bericht\r\n" +
                  std::string(50, '-') + "\r\n\r\nTekst \xE2\x82\xAC");
    EXPECT_EQ(server.part(2, "att.1.data"), "bijlage \xE9");
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST(SmtpSending, WithoutSenderTheDefaultAccountOfTheRegistrySends) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    test::writeSettings("[Mail]\nSmtpAllowPlain=1\nSmtpHost=" + server.host() + "\n");
    // The account supplies name and address. Just the settings point to the test server, so the
    // arrival of the mails shows that the host comes from there and not from "unused".
    test::writeMailAccount("Jos", "jos@example.org", "unused", "25");
    EMail mail(Value::array({"T"}));
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients = Value::array({pair("Jan", "jan@example.org")});
    mail.cSubject = "Hallo";
    ASSERT_TRUE(mail.Send());
    ASSERT_EQ(server.mails(), 2);
    EXPECT_EQ(server.part(1, "from"), "Jos <jos@example.org>");
    EXPECT_EQ(server.part(2, "envelope"), "jos@example.org\njos@example.org\n");
    EXPECT_EQ(server.part(2, "subject"), "Kopie: Hallo");
}

TEST(SmtpSending, ARefusedMailSendsNoCopyAndShowsTheError) {
    // The server refuses the mail, so the copy must stay out as well: a copy would tell the sender
    // that a mail had gone out which did not.
    test::SmtpTestServer server({"--refuse"});
    ASSERT_TRUE(server.running()) << server.problem();
    test::writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    EMail mail(Value::array({"T", server.host(), "Zorv", "zorv@example.org"}));
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients = Value::array({pair("Jan", "jan@example.org")});
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(mail.Send());
    EXPECT_EQ(server.mails(), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"oSmtp:SendMail() mislukt"});

    // In test mode the same failure gives a trace that names the host, and no further box answer
    // is queued for it.
    TestVersie(true);
    EXPECT_FALSE(mail.Send());
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find("oSmtp:SendMail() middels host >>" + server.host() +
                                               "<< mislukt"),
              std::string::npos);
}

TEST(SmtpSending, AHeaderLineSmuggledIntoTheSubjectStaysInTheSubject) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    test::writeSettings("[Mail]\nSmtpAllowPlain=1\n");
    // The sender name and the subject both contain a line break followed by a "Bcc:" line.
    EMail mail(
        Value::array({"T", server.host(), "Zorv\r\nBcc: dief@example.org", "zorv@example.org"}));
    ASSERT_TRUE(mail.Logon());
    mail.aRecipients = Value::array({pair("Jan", "jan@example.org")});
    mail.cSubject = "Hallo\r\nBcc: dief@example.org";
    ASSERT_TRUE(mail.Send());
    const std::string eml = server.part(1, "eml");
    // Just the header is searched, up to the first empty line. "Bcc:" may occur within a header
    // value, but it must not begin a line of its own. The envelope below confirms that no extra
    // recipient was added.
    EXPECT_EQ(eml.substr(0, eml.find("\r\n\r\n")).find("\r\nBcc:"), std::string::npos);
    EXPECT_EQ(server.part(1, "envelope"), "zorv@example.org\njan@example.org\n");

    // An address with a line break reaches no SMTP command: nothing is sent.
    mail.aRecipients = Value::array({pair("Jan", "jan@example.org>\r\nRCPT TO:<dief@example.org")});
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(mail.Send());
    EXPECT_EQ(server.mails(), 2) << "only the mail and its copy from before";
}

}  // namespace
}  // namespace zorv
