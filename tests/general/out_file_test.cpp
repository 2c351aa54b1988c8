/*
 * Output goes through a buffer to a file the object creates itself or to a stream handed to it,
 * and errors in writing surface as a warning box when the file is closed. The tests write through
 * the object, close it and then read the file back from disk. They also look at the recorded
 * boxes, traces and viewer calls, which must match the outcome. An answer for a box has to be
 * queued before the call that shows it.
 */
#include "lib/general/out_file.h"

#include <cstring>
#include <filesystem>

#include "lib/general/message.h"
#include "tests/general/write_failure.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

using test::readFile;
using test::tempDir;
using test::ui;

// Searches for a part of the text, so a trace may carry more around the expected words.
bool hasText(const std::vector<UiCall>& calls, const std::string& part) {
    for (const UiCall& c : calls)
        if (c.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(OutFile, WritesBytesUnchangedWithCrLf) {
    const std::string name = (tempDir() / "uit.txt").string();
    OutFile f;
    EXPECT_FALSE(f.IsFileOpen());
    ASSERT_TRUE(f.FileInit(name));
    EXPECT_TRUE(f.IsFileOpen());
    EXPECT_EQ(f.FileNm(), name);
    // Schrijf adds nothing, while SchrijfHrt ends the line with CR LF, even for an empty text. The
    // bytes E9 and 80 must reach the disk as single bytes.
    f.Schrijf("Caf\xE9 ").SchrijfHrt("\x80 5").SchrijfHrt("").Schrijf("eind");
    f.FileClose();
    EXPECT_FALSE(f.IsFileOpen());
    EXPECT_EQ(f.FileNm(), "");
    EXPECT_FALSE(f.hasWriteError());
    EXPECT_EQ(readFile(name), "Caf\xE9 \x80 5\r\n\r\neind");
    EXPECT_TRUE(ui().boxes().empty());
}

TEST(OutFile, AccentedFileNameIsUtf8OnDisk) {
    OutFile f;
    // The name comes in with é as the single byte E9 and is found on disk with the two bytes C3
    // A9. Only the name is converted, not the contents.
    ASSERT_TRUE(f.FileInit((tempDir() / "caf\xE9.txt").string()));
    f.Schrijf("x");
    f.FileClose();
    EXPECT_EQ(readFile(tempDir() / "caf\xC3\xA9.txt"), "x");
}

// Opening alone already removes the old contents; no write is needed for that.
TEST(OutFile, ExistingFileIsReplacedEvenWithoutWrites) {
    const auto path = test::writeFile(tempDir() / "oud.txt", "oude inhoud");
    OutFile f;
    ASSERT_TRUE(f.FileInit(path.string()));
    f.FileClose();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(readFile(path), "");
}

TEST(OutFile, EmptyNameGivesTraceAndFalse) {
    TestVersie(true);
    OutFile f;
    EXPECT_FALSE(f.FileInit(""));
    EXPECT_FALSE(f.IsFileOpen());
    EXPECT_EQ(f.FileNm(), "");
    EXPECT_TRUE(hasText(ui().traces(), "Bestandsnaam nog niet gevuld"));
}

TEST(OutFile, CreationFailureWarnsAndWritesNothing) {
    test::writeFile(tempDir() / "gewoon", "bestand");
    // The path runs through a plain file as if it were a folder, so creating it must fail whatever
    // rights the user has.
    const std::string name = (tempDir() / "gewoon" / "uit.txt").string();
    ui().answerBox(IDOK);
    OutFile f;
    EXPECT_FALSE(f.FileInit(name));
    EXPECT_FALSE(f.IsFileOpen());
    EXPECT_EQ(f.FileNm(), "");
    EXPECT_TRUE(f.hasWriteError());
    // Writing and closing after a failed start must do nothing: the single box counted below is
    // the one from FileInit.
    f.Schrijf("x").SchrijfHrt("y");
    f.FileClose();
    ASSERT_EQ(ui().boxes().size(), 1u);
    EXPECT_EQ(ui().boxes()[0].caption, "Zorv waarschuwing");
    EXPECT_EQ(ui().boxes()[0].text,
              "Er is een fout opgetreden bij het maken van het bestand " + name);
}

TEST(OutFile, UndeletableOldFileGivesFalseWithoutMessage) {
    const auto dir = tempDir() / "map";
    // A folder with something in it stands in the place of the output file, so a simple delete
    // can't clear the way.
    test::writeFile(dir / "binnen.txt", "x");
    OutFile f;
    EXPECT_FALSE(f.FileInit(dir.string()));
    EXPECT_EQ(f.FileNm(), "");
    EXPECT_TRUE(ui().boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "binnen.txt"));
}

// The 100 lines of 99 characters plus CR LF come to 10100 bytes against a limit of 1000. The
// failure may stay hidden while the lines are buffered, so it has to be reported at the close.
TEST(OutFile, WriteFailureOnFullTargetWarnsAtClose) {
    const std::string name = (tempDir() / "vol.txt").string();
    OutFile f;
    ASSERT_TRUE(f.FileInit(name));
    {
        // The limit ends with this block, before the checks read the file back.
        test::FileSizeLimit limit(1000);
        for (int i = 0; i < 100; ++i) f.SchrijfHrt(std::string(99, 'x'));
        ui().answerBox(IDOK);
        f.FileClose();
    }
    EXPECT_TRUE(f.hasWriteError());
    ASSERT_EQ(ui().boxes().size(), 1u);
    EXPECT_EQ(ui().boxes()[0].caption, "Zorv waarschuwing");
    EXPECT_NE(ui().boxes()[0].text.find(
                  "Er is een fout opgetreden bij het schrijven van het bestand " + name),
              std::string::npos);
    EXPECT_LT(readFile(name).size(), 100u * 101u);
}

TEST(OutFile, DeviceFullThroughAttachedHandleWarns) {
    // This device accepts being opened but refuses written data as if the disk were full.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "SKIPPED: /dev/full is not available";
    OutFile f;
    f.FilePtr(full);
    EXPECT_TRUE(f.IsFileOpen());
    f.Schrijf(std::string(10000, 'x'));
    ui().answerBox(IDOK);
    f.FileClose();
    EXPECT_TRUE(f.hasWriteError());
    EXPECT_EQ(ui().boxes().size(), 1u);
}

TEST(OutFile, AttachedHandleIsWrittenAndClosed) {
    const auto path = tempDir() / "ptr.txt";
    OutFile f;
    // The object takes over the handle and closes it, so the test must not close it again.
    f.FilePtr(std::fopen(path.c_str(), "wb"));
    f.SchrijfHrt("via pointer");
    f.FileClose();
    EXPECT_FALSE(f.IsFileOpen());
    EXPECT_EQ(readFile(path), "via pointer\r\n");
}

TEST(OutFile, FilePtrRefusesNullAndASecondHandle) {
    TestVersie(true);
    OutFile f;
    f.FilePtr(nullptr);
    EXPECT_TRUE(hasText(ui().traces(), "Parameter is geen pointer."));
    ASSERT_TRUE(f.FileInit((tempDir() / "a.txt").string()));
    f.FileClose();
    // The closed file's handle still counts as held.
    std::FILE* other = std::fopen((tempDir() / "b.txt").c_str(), "wb");
    f.FilePtr(other);
    EXPECT_TRUE(hasText(ui().traces(), "Pointer was reeds gevuld."));
    EXPECT_FALSE(f.IsFileOpen());
    // The refused handle was not taken over and still belongs to the test.
    std::fclose(other);
}

TEST(OutFile, CloseShowsFileOnlyInTestModeWhenAsked) {
    const std::string name = (tempDir() / "toon.txt").string();
    struct Case {
        bool testMode;
        // An empty optional leaves the choice open, and even in test mode that shows nothing.
        std::optional<bool> show;
        size_t viewerCalls;
    } cases[] = {{false, true, 0}, {true, false, 0}, {true, std::nullopt, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        // The recorded calls outlive a round, so they are cleared before the next case counts its
        // own.
        ui().clear();
        TestVersie(c.testMode);
        OutFile f;
        ASSERT_TRUE(f.FileInit(name));
        f.FileClose(c.show);
        const auto viewer = ui().callsOf(UiCall::Kind::TextViewer);
        ASSERT_EQ(viewer.size(), c.viewerCalls);
        if (!viewer.empty()) {
            EXPECT_EQ(viewer[0].text, name);
        }
    }
}

// The buffer goes out in blocks: bytes across several blocks arrive whole
// and in order, also from a file never closed by hand.
TEST(OutFile, BlocksArriveWholeAndInOrderAlsoWithoutClose) {
    const auto path = tempDir() / "blocks.txt";
    std::string expected;
    {
        // Leaving this block destroys the object, which must write out what is still buffered.
        OutFile f;
        ASSERT_TRUE(f.create(path.string()));
        for (int i = 0; i < 200000; ++i) {
            const std::string line = "line " + std::to_string(i);
            if (i % 2) {
                f.writeLine(line);
            } else {
                const std::string bytes = line + "\r\n";
                // Even lines are built directly in the buffer: room gives space for the bytes and
                // commit receives the position just past the last one. Odd lines take the ordinary
                // route, so both ways of writing must keep one shared order.
                char* p = f.room(bytes.size());
                std::memcpy(p, bytes.data(), bytes.size());
                f.commit(p + bytes.size());
            }
            expected += line + "\r\n";
        }
        // The lines add up to 2488890 bytes, more than the 2097152 asked for here.
        EXPECT_GT(expected.size(), 2u << 20);
    }
    EXPECT_EQ(readFile(path), expected);
}

// What the stream held before it was attached comes first.
TEST(OutFile, AttachedStreamKeepsItsEarlierBytesFirst) {
    const auto path = tempDir() / "stream.txt";
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    // These bytes may still sit in the stream's own buffer when the handle is attached, and the
    // later text must not overtake them.
    std::fputs("head ", stream);
    OutFile f;
    f.FilePtr(stream);
    f.Schrijf("tail");
    f.FileClose();
    EXPECT_FALSE(f.hasWriteError());
    EXPECT_EQ(readFile(path), "head tail");
}

}  // namespace
}  // namespace zorv
