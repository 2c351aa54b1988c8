/*
 * Exercises the mail object's export, text form, header lookup and emptiness check against real
 * files in a temporary directory. Most cases start from sample(), change a field or two, call
 * ExportMail and then look at the EMLnnnnn.TXT files or at the message boxes recorded by the test
 * user interface. A box that an export is expected to raise needs its answer queued with answerBox
 * before the call. Two process-wide settings, the test-version switch and the last export number,
 * are changed by single tests and put back there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "general/write_failure.h"
#include "lib/general/message.h"
#include "lib/mail/export_numbers.h"
#include "platform/mail/mail_message.h"
#include "platform/runtime/date.h"
#include "platform/ui/ui_service.h"
#include "support/cwd_guard.h"
#include "support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// TimeStamp, MailDate and MailTime stay unset here, so an export of this mail has to take its date
// line from the Date line in MailHeader. The \xe9 in the subject is one Windows-1252 byte, which
// the export must write through unchanged.
CEmail sample() {
    CEmail mail;
    mail.FromName = "Piet Puk";
    mail.FromAddress = "piet@example.org";
    mail.DestList = {"een@example.org", "twee@example.org"};
    mail.Subject = "Caf\xe9";
    mail.MailBody = "Regel 1\r\nRegel 2";
    mail.MailHeader =
        "From: \"Piet Puk\" <piet@example.org>\r\nDate: Tue, 16 Dec 2008 10:00:00 +0100";
    return mail;
}

// Takes in whatever lies in the directory, not just EML names, so a size check on the result also
// notices a stray file. Sorting is needed because directory_iterator gives no fixed order.
std::vector<std::string> exportFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Creates a one-byte file under the name an export with this number would get: 7 gives
// EML00007.TXT. Five digits make 12 characters and a terminator, which fits the buffer of 16.
void touch(const fs::path& dir, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "EML%05d.TXT", number);
    std::ofstream(dir / name).put('x');
}

TEST(MailExportText, LinesInOrderWithCrLfAndTheDateFromTheHeader) {
    CEmail mail = sample();
    mail.CCList = {"cc@example.org"};
    mail.BCCList = {"bcc1@example.org", "bcc2@example.org"};
    mail.AttachmentFileList = {"/tmp/a.pdf"};
    const fs::path dir = test::tempDir();
    ASSERT_TRUE(mail.ExportMail(dir.string()));
    // The address lists are joined with blanks, and the date line is the header's Date value
    // without its weekday: "Tue, 16 Dec 2008 ..." becomes "16 Dec 2008 ...".
    EXPECT_EQ(test::readFile(dir / "EML00001.TXT"),
              "Van: \"Piet Puk\" <piet@example.org>\r\n"
              "Aan: een@example.org twee@example.org\r\n"
              "CC: cc@example.org\r\n"
              "BCC: bcc1@example.org bcc2@example.org\r\n"
              "Onderwerp: Caf\xe9\r\n"
              "Datum: 16 Dec 2008 10:00:00 +0100\r\n"
              "Bijlage: /tmp/a.pdf\r\n"
              "\r\n"
              "Body:\r\n"
              "Regel 1\r\nRegel 2\r\n");
}

TEST(MailExportText, VariantsOfTheLines) {
    CEmail none;
    // ClassInfo uses the <.> mark where the exported file has CR LF. The CC, BCC and attachment
    // lines vanish when their lists are empty, while sender, recipient, subject and date lines
    // stay with empty values.
    EXPECT_EQ(none.ClassInfo(), "Van: \"\" <><.>Aan:<.>Onderwerp: <.>Datum: <.><.>Body:<.><.>");

    CEmail two = sample();
    two.AttachmentFileList = {"/a/1.txt", "/a/2.txt"};
    // With the time stamp, date and time fields filled, the date line is built from MailDate and
    // MailTime, so the +0100 offset of the header text no longer appears. Two attachments also
    // turn the label Bijlage into Bijlagen.
    two.TimeStamp = "Tue, 16 Dec 2008 10:00:00 +0100";
    two.MailDate = Date::fromYmd(2008, 12, 16);
    two.MailTime = "10:00:00";
    const std::string info = two.ClassInfo();
    EXPECT_NE(info.find("<.>Bijlagen: /a/1.txt /a/2.txt<.>"), std::string::npos) << info;
    EXPECT_NE(info.find("<.>Datum: " + DToC(Date::fromYmd(2008, 12, 16)) + " 10:00:00<.>"),
              std::string::npos)
        << info;
    EXPECT_EQ(info.find("Header:"), std::string::npos);

    // The raw header is added to the text only while the test version is on. The switch outlasts
    // the call, so it is turned off again before anything is checked.
    TestVersie(true);
    const std::string testInfo = two.ClassInfo();
    TestVersie(false);
    EXPECT_TRUE(
        testInfo.ends_with("<.>Regel 1\r\nRegel 2<.><.>Header:<.>" + two.MailHeader + "<.>"))
        << testInfo;
}

// The search for a number looks a limited distance ahead of the last one it found. With 1 and 53
// present the 51 free numbers between them are skipped and 54 is next; with 1 and 54 the gap of 52
// is too wide, so 2 is used. A lone 99999 is not reached from the start, which gives 1.
TEST(MailExport, NumberingSkipsShortGaps) {
    struct Case {
        std::vector<int> present;
        const char* expected;
    } cases[] = {
        {{}, "EML00001.TXT"},      {{1}, "EML00002.TXT"},     {{1, 2, 3, 10}, "EML00011.TXT"},
        {{1, 60}, "EML00002.TXT"}, {{1, 53}, "EML00054.TXT"}, {{1, 54}, "EML00002.TXT"},
        {{1, 52}, "EML00053.TXT"}, {{99999}, "EML00001.TXT"},
    };
    for (const auto& c : cases) {
        // The position of the case in the array names its directory, so files of one case cannot
        // influence the numbering of the next.
        const fs::path dir = test::tempDir() / ("case" + std::to_string(&c - cases));
        fs::create_directories(dir);
        for (int n : c.present) touch(dir, n);
        ASSERT_TRUE(sample().ExportMail(dir.string()));
        EXPECT_TRUE(fs::exists(dir / c.expected)) << c.expected;
        // Exactly one file more than before means that the export neither replaced nor removed an
        // existing one.
        EXPECT_EQ(exportFiles(dir).size(), c.present.size() + 1);
    }
}

// On a case-sensitive file system EML00001.TXT could be created beside eml00001.txt, but the
// number still counts as used and the export moves on to 2.
TEST(MailExport, NamesDifferingOnlyInCaseCountAsTaken) {
    const fs::path dir = test::tempDir();
    std::ofstream(dir / "eml00001.txt") << "older export";
    ASSERT_TRUE(sample().ExportMail(dir.string()));
    EXPECT_EQ(test::readFile(dir / "eml00001.txt"), "older export");
    EXPECT_TRUE(fs::exists(dir / "EML00002.TXT"));
}

TEST(MailExport, EveryNumberTakenIsRefusedWithAMessage) {
    const fs::path dir = test::tempDir();
    // Lowering the last number to 120 lets 120 small files exhaust the range. The setter returns
    // the old value, and the destructor puts it back even when an ASSERT leaves the test early.
    struct Limit {
        int before = setLastExportNumber(120);
        ~Limit() { setLastExportNumber(before); }
    } limit;
    for (int n = 1; n <= 120; ++n) touch(dir, n);
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(sample().ExportMail(dir.string()));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text,
              LeesHrtString("Geen export naam meer te vinden.<.><.>EMail is niet geexporteerd."));
}

TEST(MailExport, FoldersGivenInDifferentWays) {
    const fs::path dir = test::tempDir();
    // The folder's own name begins with EML, yet it does not count as an export: the later export
    // into its parent still gets number 1.
    const fs::path eml = dir / "EMLmap";
    fs::create_directories(eml);
    EXPECT_TRUE(sample().ExportMail(eml.string()));
    EXPECT_TRUE(fs::exists(eml / "EML00001.TXT"));
    EXPECT_TRUE(sample().ExportMail(eml.string() + "/"));
    EXPECT_TRUE(fs::exists(eml / "EML00002.TXT"));

    {
        // The relative path is resolved against the working directory, which the guard changes for
        // this block only. The result is checked afterwards through the full path.
        test::CwdGuard cwd(dir);
        EXPECT_TRUE(sample().ExportMail("."));
    }
    EXPECT_TRUE(fs::exists(dir / "EML00001.TXT"));

    test::ui().answerBox(IDOK);
    // A folder that does not exist is not created; the export stops with a box that names the
    // path.
    EXPECT_FALSE(sample().ExportMail((dir / "nowhere").string()));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text,
              LeesHrtString("Export directory " + (dir / "nowhere").string() +
                            " bestaat niet.<.><.>EMail is niet geexporteerd."));
}

TEST(MailExport, AFailedWriteGivesFalseSilentlyAndLeavesNoPartFile) {
    const fs::path dir = test::tempDir();
    CEmail big = sample();
    big.MailBody = std::string(64 * 1024, 'x');
    bool written = true;
    {
        // The 64 KiB body cannot fit under a limit of 4096 bytes, so the write breaks off halfway.
        // The limit ends with the block, before the results are checked. Unlike a missing folder
        // or a used-up range, this failure raises no box.
        test::FileSizeLimit limit(4096);
        written = big.ExportMail(dir.string());
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(test::ui().boxes().empty());
    EXPECT_FALSE(fs::exists(dir / "EML00001.TXT"));
}

TEST(MailHeaderInfo, ValuesAndOptions) {
    CEmail mail;
    mail.MailHeader =
        "Reply-To: antwoord@example.org\r\n"
        "From: \"Piet Puk\" <piet@example.org>\r\n"
        "To: een@example.org\r\n"
        "Sender: zonder quotes <s@example.org>\r\n"
        "Date: Tue, 16 Dec 2008 10:00:00 +0100\r\n"
        "Subject: Hallo";
    // An empty or unknown option gives everything after the colon, leading blank included. The
    // option ", " gives what follows that separator, Name the text between quotes and Address the
    // text between angle brackets; where those marks are absent the whole value comes back. Header
    // names are matched with their case, so "date" finds nothing.
    struct Case {
        const char* header;
        const char* option;
        std::string result;
    } cases[] = {
        {"Date", ", ", "16 Dec 2008 10:00:00 +0100"},
        {"Date", "", " Tue, 16 Dec 2008 10:00:00 +0100"},
        {"Date", "DateTimeInfo", DToC(Date::fromYmd(2008, 12, 16)) + " 10:00:00"},
        {"From", "Name", "Piet Puk"},
        {"From", "Address", "piet@example.org"},
        {"Sender", "Name", " zonder quotes <s@example.org>"},
        {"Reply-To", "Name", " antwoord@example.org"},
        {"Reply-To", "Address", " antwoord@example.org"},
        {"To", "", " een@example.org"},  // not the Reply-To line above it
        {"Subject", "", " Hallo"},       // the last line has no CR LF
        {"Subject", "anders", " Hallo"},
        {"Cc", "", ""},
        {"date", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mail.GetMailHeaderInfo(c.header, c.option), c.result)
            << c.header << "/" << c.option;
}

TEST(MailHeaderInfo, TheFirstLineWinsAndTheHeaderMayStartWithIt) {
    CEmail mail;
    mail.MailHeader = "Received: x\r\nReceived: y";
    EXPECT_EQ(mail.GetMailHeaderInfo("Received"), " x");
    // A name counts only at the start of a line, so the To inside X-To is passed over.
    mail.MailHeader = "X-To: no\r\nTo: yes";
    EXPECT_EQ(mail.GetMailHeaderInfo("To"), " yes");
}

// A sender name and recipients alone still leave the mail empty. The loop goes through pointers to
// members, filling one of the five deciding fields at a time in a fresh mail.
TEST(MailIsEmpty, AnyOfTheFiveFieldsMakesItNonEmpty) {
    EXPECT_TRUE(CEmail().IsEmpty());
    CEmail withNameOnly;
    withNameOnly.FromName = "naam";
    withNameOnly.DestList = {"een@example.org"};
    EXPECT_TRUE(withNameOnly.IsEmpty());
    for (std::string CEmail::*field : {&CEmail::FromAddress, &CEmail::Subject, &CEmail::TimeStamp,
                                       &CEmail::MailBody, &CEmail::MailHeader}) {
        CEmail mail;
        mail.*field = "x";
        EXPECT_FALSE(mail.IsEmpty());
    }
}

}  // namespace
}  // namespace zorv
