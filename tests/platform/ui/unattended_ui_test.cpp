// The UI service of a run that no one can answer.

#include "platform/ui/unattended_ui.h"

#include <gtest/gtest.h>

using namespace zorv;

// Every box is printed with its caption and text and answered with the
// choice that changes nothing; warnings and errors are counted.
TEST(UnattendedUi, PrintsEachBoxAndAnswersWithTheChoiceThatChangesNothing) {
    struct Case {
        uint32_t style;
        int answer;
        const char* kind;
        bool problem;
    } cases[] = {
        {MB_OK | MB_ICONINFORMATION, IDOK, "Message: ", false},
        {MB_OK | MB_ICONWARNING, IDOK, "Warning: ", true},
        {MB_OK | MB_ICONERROR, IDOK, "Error: ", true},
        {MB_YESNO | MB_ICONQUESTION, IDNO, "Question: ", false},
        {MB_YESNOCANCEL, IDCANCEL, "Question: ", false},
        {MB_OKCANCEL, IDCANCEL, "Question: ", false},
        {MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL, "Warning: ", true},
        {MB_ABORTRETRYIGNORE, IDIGNORE, "Question: ", false},
    };
    UnattendedUi ui;
    int problems = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        testing::internal::CaptureStderr();
        const int answer = ui.messageBox({"Zorv caf\xE9", "regel 1\r\nregel 2", c.style, nullptr});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(err, std::string(c.kind) + "Zorv caf\xC3\xA9\nregel 1\nregel 2\n");
        problems += c.problem;
        EXPECT_EQ(ui.problemBoxes(), problems);
    }
    // Dialogs count as cancelled; developer traces stay silent.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui.choose({"Kies", "tekst", {"a", "b"}, 1, nullptr}), 0);
    EXPECT_FALSE(ui.lineInput({"Naam", "start", "", nullptr}).has_value());
    EXPECT_FALSE(ui.fileDialog({false, "Select a file", "", "*.DBF", {}, nullptr}).has_value());
    EXPECT_EQ(ui.messageBox({"trace", "x", MB_OK | MB_ICONWARNING, nullptr, true}), IDOK);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Question: Kies\ntekst\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Question: Select a file"), std::string::npos) << err;
    EXPECT_EQ(err.find("trace"), std::string::npos) << err;
    EXPECT_EQ(ui.problemBoxes(), problems);
}

TEST(UnattendedUi, NoOneAnswersOnTheOffscreenPlatform) {
    // The tests run offscreen.
    EXPECT_FALSE(UnattendedUi::someoneCanAnswer());
}
