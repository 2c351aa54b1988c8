/*
 * Checks the two functions that open a mail client's compose window through MAPI, using a fake
 * provider that records the calls and the message it receives. The fixture names that provider in
 * the settings, a test calls CreateMailMessage or CreateMailMessage2, and the record is then read
 * through fakeState(). The record carries over from one call to the next within a test, so call
 * lists are cleared and results set between steps. The two forms differ in address prefix, limits
 * and whether failures are shown.
 */
#include "lib/mail/mapi_messages.h"

#include <gtest/gtest.h>

#include "mail_test_support.h"

namespace zorv {
namespace {

using test::fakeState;

Value rows(int n, const char* name = "Jan") {
    Array a;
    for (int i = 0; i < n; ++i)
        a.push_back(Value::array({name, "r" + std::to_string(i) + "@example.org"}));
    return Value(a);
}

Value files(int n) {
    Array a;
    for (int i = 0; i < n; ++i) a.push_back(Value("/tmp/f" + std::to_string(i)));
    return Value(a);
}

// Besides collecting the texts in order, this checks that each box is an ownerless error box, so a
// test that compares the texts has covered the look of the boxes as well.
std::vector<std::string> errorBoxes() {
    std::vector<std::string> texts;
    for (const auto& call : test::ui().boxes()) {
        EXPECT_EQ(call.caption, "Error");
        EXPECT_EQ(call.style & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(call.owner, nullptr);
        texts.push_back(call.text);
    }
    return texts;
}

class MapiMessages : public ::testing::Test {
protected:
    // Without this setting the logon fails, which is what the test outside the fixture relies on.
    void SetUp() override {
        test::writeSettings(std::string("[Mail]\nMapiProvider=") + FAKE_MAPI_FULL + "\n");
    }
};

TEST_F(MapiMessages, BothOpenTheComposeWindowFilledIn) {
    ASSERT_TRUE(CreateMailMessage(rows(2), files(1)));
    FakeState& fake = *fakeState();
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"MAPILogon", "MAPISendMail", "MAPILogoff"}));
    EXPECT_EQ(fake.sendFlags, MAPI_DIALOG);
    ASSERT_EQ(fake.recipients.size(), 2u);
    EXPECT_EQ(fake.recipients[1].name, "Jan");
    // The first form puts SMTP: before the address; the variant further down passes the address as
    // given.
    EXPECT_EQ(fake.recipients[1].address, "SMTP:r1@example.org");
    EXPECT_EQ(fake.subject, "Attached Files");
    ASSERT_EQ(fake.files.size(), 1u);
    // This is -1 as an unsigned number, which in MAPI means that the attachment has no position in
    // the message text.
    EXPECT_EQ(fake.files[0].position, 0xFFFFFFFFu);

    // The recorded calls pile up, so the list is emptied to see the second message's calls alone.
    fake.calls.clear();
    ASSERT_TRUE(CreateMailMessage2(rows(1), Value(Array{})));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"MAPILogon", "MAPISendMail", "MAPILogoff"}));
    EXPECT_EQ(fake.recipients[0].address, "r0@example.org");
    EXPECT_EQ(fake.sendFlags, MAPI_DIALOG);
    EXPECT_FALSE(fake.hasSubject) << "no files: no subject";
    EXPECT_TRUE(fake.files.empty());
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(MapiMessages, ACancelledComposeWindow) {
    ASSERT_TRUE(CreateMailMessage(Value(Array{}), Value(Array{})));
    FakeState& fake = *fakeState();
    EXPECT_TRUE(fake.recipients.empty());
    // The result stays set for both following sends. The logoff must still come after the refused
    // send, and the first form reports the abort as code 1.
    fake.result = MAPI_E_USER_ABORT;
    EXPECT_FALSE(CreateMailMessage2(rows(1), Value(Array{})));
    EXPECT_EQ(fake.calls.back(), "MAPILogoff");
    EXPECT_TRUE(test::ui().boxes().empty()) << "the variant fails silently";
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(CreateMailMessage(rows(1), Value(Array{})));
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"MAPI Send Mail failed.\r\nError code 1"});
}

TEST_F(MapiMessages, FiftyIsTheLimitOfTheVariant) {
    ASSERT_TRUE(CreateMailMessage2(rows(50), files(50)));
    fakeState()->calls.clear();
    test::ui().answerBox(IDOK);
    test::ui().answerBox(IDOK);
    // Both lists are one over the limit here, but only the recipients are reported: they are
    // checked first. The next call has 50 recipients and so reaches the check on attachments.
    EXPECT_FALSE(CreateMailMessage2(rows(51), files(51)));
    EXPECT_FALSE(CreateMailMessage2(rows(50), files(51)));
    EXPECT_TRUE(fakeState()->calls.empty()) << "no logon";
    EXPECT_EQ(errorBoxes(),
              (std::vector<std::string>{"Too many recipients.\r\nMaximum is 50 per message.",
                                        "Too many attachments.\r\nMaximum is 50 per message."}));
    EXPECT_TRUE(CreateMailMessage(rows(51), files(51))) << "no limit for the first form";
}

// Uses TEST and not the fixture, so no provider is configured and both forms stop at the logon.
TEST(MapiMessagesWithoutClient, TheLogonFailureIsShownByTheFirstFormOnly) {
    EXPECT_FALSE(CreateMailMessage2(rows(1), Value(Array{})));
    EXPECT_TRUE(test::ui().boxes().empty());
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(CreateMailMessage(rows(1), Value(Array{})));
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"MAPI Logon failed.\r\nError code 2"});
}

}  // namespace
}  // namespace zorv
