/*
 * Checks how EMail reads mail from an export folder (source "E"), a POP server ("P") and, without
 * parameters, the Simple MAPI inbox. The folder tests write files first, then construct, log on,
 * move with Read or Find and end with Logoff or DeleteMail. Rows sit in aMailContent, while
 * dwMailIndex counts them from 1 and is 0 when there is no current mail. The recorded UI is shared
 * state: answers are queued before a call that shows a box, and cleared between rounds that would
 * otherwise see each other's boxes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/general/message.h"
#include "lib/mail/email.h"
#include "mail_test_support.h"
#include "platform/mail/mail_message.h"
#include "platform/mail/pop_client.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// The empty line ends the header; all after it, the "Body:" line included, belongs to the note
// text. "Onderwerp" and "Datum" are read just like "Subject" and "Date".
constexpr const char* kExport = "Onderwerp: Hallo\r\nDatum: 16-12-2026\r\n\r\nBody:\r\nTekst\r\n";

// Message box texts with their markup written out, as the boxes show them.
std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& call : test::ui().boxes()) texts.push_back(call.text);
    return texts;
}

// Puts expected texts through the markup conversion, so that the cases can be written with "<.>"
// and still equal the recorded box texts.
std::vector<std::string> shown(std::initializer_list<std::string> texts) {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(LeesHrtString(t));
    return out;
}

// Developer traces without the call stack that follows the text.
std::vector<std::string> traceTexts() {
    std::vector<std::string> texts;
    for (const auto& call : test::ui().traces()) {
        const std::string text = call.text;
        // The stack starts at a line break followed by five equals signs. A trace without that
        // mark is kept whole.
        const size_t stack = text.find("\r\n=====");
        texts.push_back(stack == std::string::npos ? text : text.substr(0, stack));
    }
    return texts;
}

Value exportParameters(const fs::path& dir) {
    return Value::array({"E", dir.string()});
}

// Rows count from 1, as dwMailIndex does, so row 1 is element 0 and row 0 must not be passed: the
// unsigned subtraction would wrap. The third field of a row tells whether the mail was read.
bool readFlag(const EMail& mail, size_t row) {
    return (*(*mail.aMailContent.asArray())[row - 1].asArray())[2].asLogic();
}

// A folder of export files opened through source "E" and logged on.
class ExportFolder : public ::testing::Test {
protected:
    // The folder must exist before an EMail is constructed on it, because a missing folder
    // disables the source.
    void SetUp() override {
        dir_ = test::tempDir() / "export";
        fs::create_directories(dir_);
    }
    // Call this after the files are written: the tests inspect aMailContent right after it, before
    // any Read. A failure here is reported but does not stop the calling test.
    EMail open() {
        EMail mail(exportParameters(dir_));
        EXPECT_TRUE(mail.lIsMailEnabled);
        EXPECT_TRUE(mail.Logon());
        return mail;
    }
    fs::path dir_;
};

// Of the six entries three become rows. The .doc file drops out by its extension, D.TXT because it
// is a folder and .E.TXT by its leading dot.
TEST_F(ExportFolder, MailFilesAreListedEmlFirstAndReadInTurn) {
    test::writeFile(dir_ / "C.TXT", kExport);
    test::writeFile(dir_ / "B.TXT", "Subject: Tweede\r\nDate: gisteren\r\n\r\nB");
    test::writeFile(dir_ / "A.EML", "Datum: 1-1-2026\r\nOnderwerp:   Eerste  \r\n\r\nA-tekst");
    test::writeFile(dir_ / "notes.doc", kExport);
    fs::create_directories(dir_ / "D.TXT");
    test::writeFile(dir_ / ".E.TXT", kExport);
    EMail mail = open();
    const ArrayPtr rows = mail.aMailContent.asArray();
    ASSERT_EQ(rows->size(), 3u);
    std::vector<std::string> paths;
    for (const auto& row : *rows) paths.push_back((*row.asArray())[0].asString());
    EXPECT_EQ(paths, (std::vector<std::string>{(dir_ / "A.EML").string(), (dir_ / "B.TXT").string(),
                                               (dir_ / "C.TXT").string()}));

    // Reading loads the fields of the current mail and sets the flag of that row alone. The spaces
    // around "Eerste" are trimmed, and the date stays the text it was, so "gisteren" is accepted
    // as well.
    ASSERT_TRUE(mail.Read("FIRST"));
    EXPECT_EQ(mail.cSubject, "Eerste");
    EXPECT_EQ(mail.cDateReceived, "1-1-2026");
    EXPECT_EQ(mail.cNoteText, "A-tekst");
    EXPECT_TRUE(readFlag(mail, 1));
    EXPECT_FALSE(readFlag(mail, 2));

    ASSERT_TRUE(mail.Read("NEXT"));
    EXPECT_EQ(mail.cSubject, "Tweede");
    EXPECT_EQ(mail.cDateReceived, "gisteren");
    ASSERT_TRUE(mail.Read("NEXT"));
    EXPECT_EQ(mail.cSubject, "Hallo");
    // Moving past the last row fails and puts the position back to 0, which is why the following
    // NEXT lands on row 1 again.
    EXPECT_FALSE(mail.Read("NEXT"));
    EXPECT_EQ(mail.dwMailIndex, 0u);
    EXPECT_TRUE(mail.Find("NEXT"));
    EXPECT_EQ(mail.dwMailIndex, 1u);
    EXPECT_TRUE(traceTexts().empty());
}

TEST_F(ExportFolder, FindKeys) {
    for (int i = 1; i <= 5; ++i)
        test::writeFile(dir_ / ("M" + std::to_string(i) + ".TXT"), kExport);
    EMail mail = open();
    // Traces are given in test mode, and the unknown key below is checked by its trace.
    TestVersie(true);
    // There are five rows, so 7 is out of range and the position becomes 0.
    EXPECT_FALSE(mail.Find("ID 7"));
    EXPECT_EQ(mail.dwMailIndex, 0u);
    EXPECT_TRUE(mail.Find("ID  4 "));
    EXPECT_EQ(mail.dwMailIndex, 4u);
    // Keys are case-sensitive. The result is still true, so true alone does not prove that the
    // position moved.
    EXPECT_TRUE(mail.Find("next"));  // an unknown key leaves the position
    EXPECT_EQ(mail.dwMailIndex, 4u);
    ASSERT_EQ(traceTexts().size(), 1u);
    EXPECT_EQ(
        traceTexts()[0],
        LeesHrtString("Bij EMail:Find() moet parameter |FIRST|ID...|NEXT| zijn.<.><.>Er wordt "
                      "niets veranderd aan Mail inhoud."));
    // This does start with ID but has no number after it. It counts as a mail not found and resets
    // the position from 4 to 0, unlike the unknown key above.
    EXPECT_FALSE(mail.Find("IDabc"));
    EXPECT_EQ(mail.dwMailIndex, 0u);
}

TEST_F(ExportFolder, AFileWithoutHeaderEndOrSubjectIsNotLoadedNorDeleted) {
    // A.TXT has a subject but no empty line to end the header; B.TXT has the empty line but no
    // subject.
    test::writeFile(dir_ / "A.TXT", "Onderwerp: zonder lege regel\r\nTekst");
    test::writeFile(dir_ / "B.TXT", "Van: iemand\r\n\r\nTekst");
    test::writeFile(dir_ / "C.TXT", kExport);
    EMail mail = open();
    // Read returns true for a file it could not load, since the move itself succeeded. The empty
    // fields and the read flag tell the difference.
    ASSERT_TRUE(mail.Read("FIRST"));
    EXPECT_EQ(mail.cSubject, "");
    EXPECT_EQ(mail.cNoteText, "");
    ASSERT_TRUE(mail.Read("NEXT"));
    EXPECT_EQ(mail.cNoteText, "");
    ASSERT_TRUE(mail.Read("NEXT"));
    EXPECT_FALSE(readFlag(mail, 1));
    EXPECT_FALSE(readFlag(mail, 2));
    EXPECT_TRUE(readFlag(mail, 3));
    // Deletion follows the read flags, so the two files that were not loaded stay on disk. The row
    // list is emptied all the same and the position returns to 0.
    EXPECT_TRUE(mail.DeleteMail(false));
    EXPECT_TRUE(fs::exists(dir_ / "A.TXT"));
    EXPECT_TRUE(fs::exists(dir_ / "B.TXT"));
    EXPECT_FALSE(fs::exists(dir_ / "C.TXT"));
    EXPECT_TRUE(Empty(mail.aMailContent));
    EXPECT_EQ(mail.dwMailIndex, 0u);
}

TEST_F(ExportFolder, AnExportedMailReadsBack) {
    CEmail sent;
    sent.FromName = "Piet";
    sent.FromAddress = "piet@example.org";
    sent.DestList = {"een@example.org"};
    sent.Subject = "Rapport week 51";
    sent.TimeStamp = "Wed, 16 Dec 2026 09:30:00 +0100";
    sent.MailDate = Date::fromYmd(2026, 12, 16);
    sent.MailTime = "09:30:00";
    sent.MailBody = "Regel 1\r\nRegel 2";
    ASSERT_TRUE(sent.ExportMail(dir_.string()));
    // Exporting the same mail again adds a file with the next number and does not overwrite the
    // first.
    ASSERT_TRUE(sent.ExportMail(dir_.string()));
    EMail mail = open();
    ASSERT_EQ(mail.aMailContent.asArray()->size(), 2u);
    EXPECT_EQ((*(*mail.aMailContent.asArray())[1].asArray())[0].asString(),
              (dir_ / "EML00002.TXT").string());
    // The space between ID and the number may be left out.
    ASSERT_TRUE(mail.Read("ID2"));
    EXPECT_EQ(mail.cSubject, "Rapport week 51");
    EXPECT_EQ(mail.cDateReceived, DToC(Date::fromYmd(2026, 12, 16)) + " 09:30:00");
    // The export's "Body:" line and closing line break come back as part of the text, so a round
    // trip does not give exactly MailBody. The sender's address does not come back at all.
    EXPECT_EQ(mail.cNoteText, "Body:\r\nRegel 1\r\nRegel 2\r\n");
    EXPECT_EQ(mail.Sender("A"), "");
}

TEST_F(ExportFolder, LogoffDeletesReadFilesOnlyOnAClearYes) {
    struct Case {
        int answer;  // what the question box gives
        bool deleted;
    } cases[] = {{IDYES, true}, {IDNO, false}, {0, false}, {IDCANCEL, false}};
    for (const auto& c : cases) {
        // Both files are written anew in each round, because the IDYES round removes A.TXT.
        test::writeFile(dir_ / "A.TXT", kExport);
        test::writeFile(dir_ / "B.TXT", kExport);
        EMail mail = open();
        ASSERT_TRUE(mail.Read("FIRST"));
        test::ui().answerBox(c.answer);
        EXPECT_TRUE(mail.Logoff());
        ASSERT_FALSE(test::ui().boxes().empty());
        EXPECT_EQ(test::ui().boxes().back().caption, "Verwijderen EMail export");
        EXPECT_EQ(test::ui().boxes().back().text, "Wilt U de gelezen EMail exports verwijderen ?");
        EXPECT_EQ(fs::exists(dir_ / "A.TXT"), !c.deleted) << c.answer;
        EXPECT_TRUE(fs::exists(dir_ / "B.TXT")) << "unread files stay";
        test::ui().clear();
    }
}

TEST_F(ExportFolder, LogoffWithoutMailsAsksNothing) {
    EMail mail = open();
    EXPECT_TRUE(mail.Logoff());
    EXPECT_TRUE(test::ui().boxes().empty());
}

// An empty or missing folder is reported in a box. A parameter that is absent or no text disables
// the source without one.
TEST_F(ExportFolder, FolderProblemsDisableTheSource) {
    struct Case {
        Value parameters;
        std::vector<std::string> boxes;
    } cases[] = {
        {Value::array({"E", ""}), shown({"Er is geen map tbv export bestanden opgegeven."})},
        {Value::array({"E", (dir_ / "x").string()}),
         shown({"De map " + (dir_ / "x").string() + " bestaat niet."})},
        {Value::array({"E"}), {}},
        {Value::array({"E", 5}), {}},
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < c.boxes.size(); ++i) test::ui().answerBox(IDOK);
        EMail mail(c.parameters);
        EXPECT_FALSE(mail.lIsMailEnabled);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_FALSE(mail.Logon());
        EXPECT_FALSE(mail.Read("FIRST"));
        test::ui().clear();
    }
    // Without parameters the mode is M. Asking it for export files disables the object even though
    // the folder exists.
    EMail m;
    test::ui().answerBox(IDOK);
    m.ReadExportFileContent(dir_.string());
    EXPECT_FALSE(m.lIsMailEnabled);
    EXPECT_EQ(boxTexts(), shown({"Export bestanden kunnen niet worden ingelezen bij mode M."}));
}

// Before logon Find refuses with a box, while Read gives a trace in test mode that names the key.
TEST_F(ExportFolder, RefusalsBeforeLogon) {
    TestVersie(true);
    EMail mail(exportParameters(dir_));
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(mail.Find("FIRST"));
    EXPECT_EQ(boxTexts(), shown({"Niet aangelogd.<.>Mail kon niet gezocht worden"}));
    test::ui().clear();
    EXPECT_FALSE(mail.Read("FIRST"));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(traceTexts(), shown({"NIET GELEZEN wegens niet ingelogd zijn.<.><.>FIRST"}));
    EXPECT_FALSE(mail.DeleteMail(true));

    EMail off(Value::array({"x"}));
    // The result is ignored on purpose: the source "x" is unknown, and what matters is that Find
    // then says reading is impossible instead of not logged on.
    off.Logon();
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(off.Find("FIRST"));
    EXPECT_EQ(boxTexts().back(),
              LeesHrtString("Mail lezen is niet mogelijk.<.>Mail kon niet gezocht worden"));
}

// An empty text has its own message; a number and an absent server share the other. After a
// refusal oPop stays nil.
TEST(PopInit, ServerMustBeANonEmptyText) {
    struct Case {
        Value parameters;
        const char* box;
    } cases[] = {
        {Value::array({"P", ""}),
         "De opgegeven URL voor de server mag niet leeg zijn bij initieren mail lezen met POP."},
        {Value::array({"P", 110}), "Server moet bij Init een string zijn."},
        {Value::array({"P"}), "Server moet bij Init een string zijn."},
    };
    for (const auto& c : cases) {
        test::ui().answerBox(IDOK);
        EMail mail(c.parameters);
        EXPECT_FALSE(mail.lIsMailEnabled);
        EXPECT_EQ(boxTexts(), shown({c.box}));
        EXPECT_TRUE(mail.oPop.isNil());
        test::ui().clear();
    }
    EMail mail(Value::array({"P", "pop.example.org"}));
    EXPECT_TRUE(mail.lIsMailEnabled);
    EXPECT_TRUE(boxTexts().empty());
    ASSERT_TRUE(mail.oPop.as<CPop>());
    EXPECT_FALSE(mail.oPop.as<CPop>()->connected()) << "Init makes no connection";
}

// Asking a source of another mode for POP mail disables the object, but asking before login does
// not, so that one can still log on.
TEST(PopInit, ReadPopMailContentRefusals) {
    EMail export_(Value::array({"E", test::tempDir().string()}));
    test::ui().answerBox(IDOK);
    export_.ReadPopMailContent();
    EXPECT_FALSE(export_.lIsMailEnabled);
    EXPECT_EQ(boxTexts(), shown({"POP mails kunnen niet worden ingelezen bij mode E."}));
    test::ui().clear();
    EMail pop(Value::array({"P", "pop.example.org"}));
    test::ui().answerBox(IDOK);
    pop.ReadPopMailContent();
    EXPECT_EQ(boxTexts(), shown({"Gebruiker is nog niet ingelogd tbv ophalen mail."}));
    EXPECT_TRUE(pop.lIsMailEnabled);
}

// The Simple MAPI inbox through the project's provider and a Maildir.
class MapiInbox : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path dir = test::tempDir() / "Maildir";
        for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(dir / sub);
        const fs::path older = test::writeFile(
            dir / "cur" / "1000.A.host:2,S",
            "From: \"Piet Puk\" <piet@example.org>\r\nTo: een@example.org\r\nSubject: Eerste\r\n"
            "Date: Tue, 15 Dec 2026 10:05:00 +0000\r\n\r\nRegel 1\r\n");
        test::writeFile(
            dir / "new" / "2000.B.host",
            "From: jos@example.org\r\nSubject: Tweede\r\nDate: Wed, 16 Dec 2026 11:00:00 "
            "+0000\r\n\r\nTekst\r\n");
        // Both files are written within moments of each other, so one is set two hours back to
        // give them clearly different times.
        fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::hours(2));
        // The settings must name the provider and the Maildir before the test logs on.
        test::writeSettings(std::string("[Mail]\nMapiProvider=") + ZORV_MAPI_PROVIDER +
                            "\nMaildir=" + dir.string() + "\n");
    }
};

TEST_F(MapiInbox, MailsAreFoundAndReadInTurn) {
    EMail mail;
    ASSERT_TRUE(mail.Logon());
    ASSERT_TRUE(mail.Read("FIRST"));
    EXPECT_EQ(mail.cSubject, "Eerste");
    // The line break that ends the stored body is not part of the note text.
    EXPECT_EQ(mail.cNoteText, "Regel 1");
    EXPECT_EQ(mail.Sender("N"), "Piet Puk");
    EXPECT_EQ(mail.Sender("A"), "piet@example.org");
    EXPECT_FALSE(mail.cDateReceived.empty());
    const std::string first = mail.pszMessageID;
    EXPECT_EQ(mail.cLastCorrectMessageID, first);
    EXPECT_EQ(mail.cLastCorrectDateReceived, mail.cDateReceived);

    ASSERT_TRUE(mail.Read("NEXT"));
    EXPECT_EQ(mail.cSubject, "Tweede");
    EXPECT_EQ(mail.Sender("A"), "jos@example.org");
    EXPECT_FALSE(mail.Find("NEXT"));

    // Here the key after ID is a message ID, not a row number as with an export folder.
    ASSERT_TRUE(mail.Read("ID " + first));
    EXPECT_EQ(mail.cSubject, "Tweede") << "the key names the mail to start after";
    EXPECT_FALSE(mail.DeleteMail(true)) << "the inbox is not deleted from";
    EXPECT_TRUE(mail.Logoff());
}

}  // namespace
}  // namespace zorv
