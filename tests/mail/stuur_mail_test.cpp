/*
 * Checks StuurMail, which sends a mail by the way chosen in the kept parameter array: "M" goes
 * through MAPI and "S" opens a mailto link. It returns an empty string on success and otherwise a
 * text with <.> marks, which may also be shown as a warning box. The options STIL and toonmelding
 * decide whether that box appears. The MAPI cases use a fake provider whose record is read after a
 * first send, and boxes that are expected need their answers queued beforehand.
 */
#include "lib/mail/stuur_mail.h"

#include <gtest/gtest.h>

#include "lib/mail/mail_parameters.h"
#include "mail_test_support.h"

namespace zorv {
namespace {

using test::fakeState;

// These are the returned forms, with <.> for line ends. The boxes show the same texts with CR LF,
// so expectations on boxes pass them through shown() first.
const std::string kNotPossible =
    "EMail verzenden op deze computer is op deze wijze niet mogelijk.<.><.>EMail is niet gestuurd.";
const std::string kNoProgram =
    "EMail programma kon niet worden geopend.<.><.>EMail is niet gestuurd.";
const std::string kNotSent = "EMail kon niet worden verstuurd.";

// Boxes with another caption are left out, so tests that want no box whatsoever look at boxes()
// itself.
std::vector<std::string> warnings() {
    std::vector<std::string> texts;
    for (const auto& call : test::ui().boxes())
        if (call.caption == "Zorv waarschuwing") texts.push_back(call.text);
    return texts;
}

// Replaces one mark at a time until none is found; the loop ends because CR LF never forms a new
// mark. "a<.><.>b" becomes "a", two line ends and "b".
std::string shown(const std::string& markup) {
    std::string text = markup;
    for (size_t p; (p = text.find("<.>")) != std::string::npos;) text.replace(p, 3, "\r\n");
    return text;
}

TEST(StuurMailParameters, KeepsOneArray) {
    // An empty array leaves the kept one alone, and as long as nothing has been kept that is the
    // default "M". The expectation on "M" therefore needs a state in which no other parameters
    // were set.
    const Value first = StuurMailParameters(Value(Array{}));
    ASSERT_TRUE(first.isArray());
    EXPECT_EQ(*first.asArray(), Array{Value("M")});
    EXPECT_EQ(StuurMailParameters().asArray(), first.asArray()) << "the same array object";
    StuurMailParameters(Value::array({"S"}));
    // Passing an empty array after "S" reads the setting and does not clear it.
    EXPECT_EQ(*StuurMailParameters(Value(Array{})).asArray(), Array{Value("S")});
    // A caller that changes the kept array changes what later calls return.
    (*StuurMailParameters().asArray())[0] = Value("T");
    EXPECT_EQ(*StuurMailParameters().asArray(), Array{Value("T")});
}

class StuurMailByMapi : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeSettings(std::string("[Mail]\nMapiProvider=") + FAKE_MAPI_FULL + "\n");
    }
};

// A recipient given as plain text serves as both name and address, and only the address gets the
// SMTP: prefix. STIL sends with flags 0, so no compose window appears.
TEST_F(StuurMailByMapi, OneTextRecipientIsNameAndAddress) {
    EXPECT_EQ(StuurMail(Value("support@example.org"), "Foutrapport", "Tekst",
                        Value::array({"/tmp/err.log"}), "STIL"),
              "");
    FakeState& fake = *fakeState();
    ASSERT_EQ(fake.recipients.size(), 1u);
    EXPECT_EQ(fake.recipients[0].name, "support@example.org");
    EXPECT_EQ(fake.recipients[0].address, "SMTP:support@example.org");
    EXPECT_EQ(fake.subject, "Foutrapport");
    EXPECT_EQ(fake.noteText, "Tekst");
    ASSERT_EQ(fake.files.size(), 1u);
    EXPECT_EQ(fake.sendFlags, 0u) << "STIL: no compose window";
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"MAPILogon", "MAPISendMail", "MAPILogoff"}));
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(StuurMailByMapi, AnArrayOfRowsOpensTheComposeWindowWithoutOptions) {
    const Value to = Value::array(
        {Value::array({"Jan", "jan@example.org"}), Value::array({"Piet", "piet@example.org"})});
    // Options are compared with their case: "stil" has no effect, and the compose window opens as
    // it does without options.
    EXPECT_EQ(StuurMail(to, "s", "t", Value(Array{}), "stil"), "");
    FakeState& fake = *fakeState();
    EXPECT_EQ(fake.sendFlags, MAPI_DIALOG) << "STIL in lower case is no option";
    ASSERT_EQ(fake.recipients.size(), 2u);
    EXPECT_EQ(fake.recipients[1].name, "Piet");
    EXPECT_EQ(fake.recipients[1].address, "SMTP:piet@example.org");
    EXPECT_TRUE(fake.files.empty());
}

TEST_F(StuurMailByMapi, FailureTextsAndWhenTheyAreShown) {
    struct Case {
        std::string options;
        bool shown;
    };
    // A failure is shown unless STIL is given, and toonmelding brings the box back even beside
    // STIL, in either order and with any text between them.
    const std::vector<Case> cases = {{"", true},
                                     {"STIL", false},
                                     {"toonmelding en STIL", true},
                                     {"STIL,toonmelding", true},
                                     {"toonmelding", true}};
    // Send refused by the client (also a cancelled compose window).
    ASSERT_EQ(StuurMail(Value("a@example.org"), "s", "t", Value(Array{}), "STIL"), "");
    fakeState()->result = MAPI_E_USER_ABORT;
    for (const auto& c : cases) {
        // The boxes of the previous round must go first, or warnings() would return them again. An
        // answer is queued only for rounds that expect a box.
        test::ui().clear();
        if (c.shown) test::ui().answerBox(IDOK);
        EXPECT_EQ(StuurMail(Value("a@example.org"), "s", "t", Value(Array{}), c.options), kNotSent)
            << c.options;
        EXPECT_EQ(warnings(),
                  c.shown ? std::vector<std::string>{shown(kNotSent)} : std::vector<std::string>{})
            << c.options;
        EXPECT_EQ(fakeState()->calls.back(), "MAPILogoff") << "logged off after a failed send";
    }
    // Logon refused: no logoff follows.
    fakeState()->logonResult = MAPI_E_LOGIN_FAILURE;
    // The refused sends above left their calls in the record; emptying it makes the lone MAPILogon
    // below conclusive.
    fakeState()->calls.clear();
    test::ui().clear();
    EXPECT_EQ(StuurMail(Value("a@example.org"), "s", "t", Value(Array{}), "STIL"), kNoProgram);
    EXPECT_TRUE(test::ui().boxes().empty());
    EXPECT_EQ(fakeState()->calls, std::vector<std::string>{"MAPILogon"});
    test::ui().answerBox(IDOK);
    EXPECT_EQ(StuurMail(Value("a@example.org"), "s", "t", Value(Array{}), ""), kNoProgram);
    EXPECT_EQ(warnings(), std::vector<std::string>{shown(kNoProgram)});
}

TEST_F(StuurMailByMapi, NoRecipientsIsNotSent) {
    test::ui().answerBox(IDOK);
    // The warning about missing recipients comes even with STIL. Without STIL the general failure
    // text follows as a second box, hence the two queued answers below.
    EXPECT_EQ(StuurMail(Value(Array{}), "s", "t", Value(Array{}), "STIL"), kNotSent);
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "Geen geadresseerde opgegeven.\r\nMail kon niet verstuurd worden"});
    test::ui().clear();
    test::ui().answerBox(IDOK);
    test::ui().answerBox(IDOK);
    EXPECT_EQ(StuurMail(Value(Array{}), "s", "t", Value(Array{}), ""), kNotSent);
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              "Geen geadresseerde opgegeven.\r\nMail kon niet verstuurd worden",
                              shown(kNotSent)}));
}

// Runs without the fixture, so no provider is set. STIL keeps the failure silent, and only the
// returned text tells of it.
TEST(StuurMail, WithoutAMailClientTheLogonFails) {
    EXPECT_EQ(StuurMail(Value("a@example.org"), "s", "t", Value(Array{}), "STIL"), kNoProgram);
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST(StuurMail, AnUnusableSourceIsNotPossible) {
    // "X" is neither of the two known ways, so the mail is refused with its own text, and the
    // options decide on the box as they do for the other failures.
    StuurMailParameters(Value::array({"X"}));
    EXPECT_EQ(StuurMail(Value("a@example.org"), "s", "t", Value(Array{}), "STIL"), kNotPossible);
    EXPECT_TRUE(test::ui().boxes().empty());
    test::ui().answerBox(IDOK);
    EXPECT_EQ(StuurMail(Value("a@example.org"), "s", "t", Value(Array{}), "STIL toonmelding"),
              kNotPossible);
    EXPECT_EQ(warnings(), std::vector<std::string>{shown(kNotPossible)});
}

TEST(StuurMail, WithMailtoParametersALinkIsOpened) {
    // The fake xdg-open leaves its arguments in the returned file, one line here, so the test can
    // read the link without starting a mail program.
    const auto args = test::fakeTool("xdg-open");
    StuurMailParameters(Value::array({"S"}));
    EXPECT_EQ(StuurMail(Value("a@example.org"), "Onderwerp", "Tekst", Value(Array{}), "STIL"), "");
    EXPECT_EQ(test::readFile(args), "mailto:a@example.org?Subject=Onderwerp&Body=Tekst\n");
}

}  // namespace
}  // namespace zorv
