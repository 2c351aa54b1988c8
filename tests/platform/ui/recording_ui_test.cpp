/*
 * Drives a UI service that takes the answers to its modal calls from a script laid down
 * beforehand. Calls are recorded as well, so a test can look back at captions, choices and
 * countdowns. A modal call that finds no fitting answer goes to the failure handler and returns
 * its cancelling value, while traces, progress windows and status lines need no script.
 */
#include "platform/ui/recording_ui.h"

#include <gtest/gtest.h>

using namespace zorv;

TEST(RecordingUi, AnswersFromTheScriptInOrder) {
    RecordingUi ui;
    ui.answerBox(IDYES);
    ui.answerBox(IDNO);
    ui.answerChoice(2);
    ui.answerLine(std::string("abc"));
    EXPECT_EQ(ui.messageBox({"a", "1", MB_YESNO}), IDYES);
    EXPECT_EQ(ui.messageBox({"b", "2", MB_YESNO}), IDNO);
    EXPECT_EQ(ui.choose({"c", "3", {"x", "y"}}), 2);
    EXPECT_EQ(ui.lineInput({"d", "start", "", nullptr}), std::optional<std::string>("abc"));
    EXPECT_EQ(ui.unusedAnswers(), 0u);
    ASSERT_EQ(ui.calls().size(), 4u);
    EXPECT_EQ(ui.calls()[1].caption, "b");
    EXPECT_EQ(ui.calls()[2].choices, (std::vector<std::string>{"x", "y"}));
}

TEST(RecordingUi, UnscriptedModalCallsAreReportedNotShown) {
    RecordingUi ui;
    std::vector<std::string> failures;
    ui.setFailureHandler([&](const std::string& what) { failures.push_back(what); });
    EXPECT_EQ(ui.messageBox({"Zorv melding", "hallo", MB_OK}), IDCANCEL);
    EXPECT_EQ(ui.choose({"kies", "", {"a"}}), 0);
    EXPECT_EQ(ui.fileDialog({}), std::nullopt);
    ui.answerChoice(1);  // the wrong kind does not answer a box
    EXPECT_EQ(ui.messageBox({"x", "y", MB_OK}), IDCANCEL);
    // Two boxes, one choice and one file dialog found no answer, which makes four reports.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find("hallo"), std::string::npos);
    EXPECT_EQ(ui.unusedAnswers(), 1u);
}

TEST(RecordingUi, TracesAndModelessWindowsNeedNoScript) {
    RecordingUi ui;
    ui.setFailureHandler([](const std::string& what) { FAIL() << what; });
    EXPECT_EQ(ui.messageBox({"12:00:00 Zorv verklikker", "t", MB_OK, nullptr, true}), IDOK);
    ui.progressWindow({"Logged Info", "tekst", 5, nullptr});
    ui.status("Zorv is bezig ...", "regel");
    ui.pumpEvents();
    EXPECT_TRUE(ui.openTextViewer("/tmp/x.txt"));
    // A box flagged as a trace is kept apart from the ordinary boxes, which stay empty.
    EXPECT_EQ(ui.traces().size(), 1u);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(ui.callsOf(UiCall::Kind::Progress).at(0).countdown, 5);
    EXPECT_EQ(ui.pumps(), 1);
}
