// The error-report offer at start and the library date in the caption.

#include <filesystem>

#include "lib/general/file_ops.h"
#include "lib/general/program_folder.h"
#include "lib/viewer/error_report.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/date.h"
#include "platform/settings/settings.h"
#include "support/outside_ascii.h"
#include "support/zorv_test.h"
#include "viewer_window.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty program folder of its own. The error report is looked for in that
// folder, so a test decides by writing a file there whether there is something to offer.
class GrovikErrorOffer : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tempDir() / "prog");
        setProgramDirForTests((tempDir() / "prog").string());
    }
    // The override holds for the whole process; nullopt takes it away so that later tests do not
    // look in this test's folder.
    void TearDown() override { setProgramDirForTests(std::nullopt); }
};

TEST_F(GrovikErrorOffer, NoReportNoQuestionButTheLibraryDateInTheCaption) {
    frmGrovik w;
    w.CheckErrorFile();
    EXPECT_TRUE(test::ui().boxes().empty());
    const std::string library = libraryFilePath();
    ASSERT_FALSE(library.empty());
    // The file the viewer's code was loaded from: libZORV_ALG.so in the program,
    // this test program here, which links the viewer's objects.
    EXPECT_EQ(fs::canonical(library), fs::canonical("/proc/self/exe"));
    // The caption date is the file date of the library found above, so the expected text is built
    // from that file and not from a fixed day.
    EXPECT_EQ(w.Caption(), "Grovik  (" + DToC(FileDate(library)) + ")");
}

TEST_F(GrovikErrorOffer, AReportIsOfferedAndStaysWhateverTheAnswer) {
    // The name comes from errorReportFileName and the folder from the fixture; errorReportPath has
    // to put the same two together, or CheckErrorFile would find nothing to offer.
    const fs::path report = tempDir() / "prog" / errorReportFileName();
    writeFile(report, "boom\r\n");
    EXPECT_EQ(errorReportPath(), report.string());
    // with an address the mail goes out quietly; a failure to send shows nothing
    writeFile(fs::path(Settings::configDir()) / "zorv.ini",
              "[Grovik]\nSupportMailAddress=support@example.org\n");
    // The ini file was written behind the back of the settings object, so it has to read its
    // values again before a window uses them.
    Settings::instance().reload();
    for (int answer : {IDNO, IDYES}) {
        test::ui().clear();
        frmGrovik w;
        test::ui().answerBox(answer);
        w.CheckErrorFile();
        const auto boxes = test::ui().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Mailinf error log");
        EXPECT_EQ(boxes[0].text,
                  "Last time Grovik ended with en error. Would you like to send the error report "
                  "to Merovan ?");
        EXPECT_EQ(boxes[0].style & MB_TYPEMASK, MB_YESNO);
        // Checked after No and after Yes: sending the report does not remove it, so the second
        // round of the loop finds it and asks again.
        EXPECT_EQ(readFile(report), "boom\r\n");
    }
}

TEST_F(GrovikErrorOffer, TheReportListsTheProgramFolderOldestFirstInUnitsOf1028) {
    const fs::path dir = tempDir() / "prog";
    writeFile(dir / "report.txt", "it broke");
    // 10280 bytes are exactly 10 units of 1028. The 1000 bytes of small.bin round up to 1, and the
    // 8 bytes of report.txt round down to 0.
    writeFile(dir / "big.bin", std::string(10280, 'x'));
    writeFile(dir / "small.bin", std::string(1000, 'x'));
    const auto now = fs::file_time_type::clock::now();
    // The times put small.bin before report.txt, while by name report.txt would come first. A list
    // sorted by name would therefore not match.
    fs::last_write_time(dir / "big.bin", now - std::chrono::hours(48));
    fs::last_write_time(dir / "small.bin", now - std::chrono::hours(24));
    fs::last_write_time(dir / "report.txt", now);
    const std::string text = errorReportText((dir / "report.txt").string(), dir.string());
    // The dates are read back from the files, so the expected text goes through the same
    // conversion as the report.
    const std::string d0 = DToC(FileDate((dir / "big.bin").string()));
    const std::string d1 = DToC(FileDate((dir / "small.bin").string()));
    const std::string d2 = DToC(FileDate((dir / "report.txt").string()));
    EXPECT_EQ(text, "Grovik ran into an error at " + d2 +
                        "<.><.>it broke<.><.>=== ExeDirInfo ===<.>" + "01<9>" + d0 +
                        "<9>big.bin<9>      10<.>02<9>" + d1 + "<9>small.bin<9>       1<.>03<9>" +
                        d2 + "<9>report.txt<9>       0<.>");
    // With an empty folder name the report text is still produced, and one line takes the place of
    // the file list.
    EXPECT_EQ(errorReportText((dir / "report.txt").string(), ""),
              "Grovik ran into an error at " + d2 +
                  "<.><.>it broke<.><.>=== ExeDirInfo ===<.>ExeDir not found<.>");
}

TEST_F(GrovikErrorOffer, TheReportListsFilesWithNamesOutsideAscii) {
    for (const char* name : kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const fs::path dir = tempDir() / name;
        // The files are created under their UTF-8 names, while errorReportText and FileTouch take
        // and return the converted form. Mixing up the two would look for another file.
        const std::string report = pathFromUtf8((dir / "report.txt").string());
        const std::string log = pathFromUtf8(std::string(name) + ".log");
        writeFile(dir / "report.txt", "it broke");
        // 2056 bytes are two units of 1028, hence the 2 in the expected line.
        writeFile(dir / (std::string(name) + ".log"), std::string(2056, 'x'));
        // Fixed days one apart put the log before the report, whatever the name under test sorts
        // like.
        const Date old = Date::fromYmd(2024, 3, 15), now = Date::fromYmd(2024, 3, 16);
        ASSERT_TRUE(FileTouch(pathFromUtf8(dir.string()) + "/" + log, old, "12:00"));
        ASSERT_TRUE(FileTouch(report, now, "12:00"));
        EXPECT_EQ(errorReportText(report, pathFromUtf8(dir.string())),
                  "Grovik ran into an error at " + DToC(now) +
                      "<.><.>it broke<.><.>=== ExeDirInfo ===<.>01<9>" + DToC(old) + "<9>" + log +
                      "<9>       2<.>02<9>" + DToC(now) + "<9>report.txt<9>       0<.>");
    }
}

}  // namespace
