/*
 * Writes small CSV files into the test's temporary folder and checks their bytes, the row and
 * element counters and the traces. Each test opens a file with FileInit, chains SchrijfElement
 * calls, in which the option "HRT" ends a row, and calls FileClose before it reads anything back.
 * Traces and message boxes land in the recorder behind ui(), so the tests that count traces switch
 * on test mode first.
 */
#include "lib/general/csv_out_file.h"

#include "lib/general/message.h"
#include "tests/general/write_failure.h"
#include "tests/general/xml_check.h"

namespace zorv {
namespace {

using test::ui;

// Counts the traces that contain part. It looks for a substring because a trace holds more than
// the message itself.
size_t tracesWith(const std::string& part) {
    size_t n = 0;
    for (const UiCall& c : ui().traces())
        if (c.text.find(part) != std::string::npos) ++n;
    return n;
}

TEST(CsvOutFile, RowsMatchExpectedFile) {
    const std::string name = (test::tempDir() / "rijen.csv").string();
    CsvOutFile f;
    ASSERT_TRUE(f.FileInit(name));
    f.SchrijfElement("a").SchrijfElement(12).SchrijfElement("b\"c", "HRT");
    f.SchrijfElement("Caf\xE9").SchrijfElement(3.5).SchrijfElement(true, "HRT");
    f.FileClose();
    EXPECT_EQ(test::readFile(name), test::expectedFile("rows.csv"));
    // The row number starts at 1 and goes up at each "HRT", so after two finished rows it stands
    // at the still empty third. That row has 0 elements, while the maximum stays 3.
    EXPECT_EQ(f.dwRegelNr(), 3u);
    EXPECT_EQ(f.dwElementNr(), 0u);
    EXPECT_EQ(f.dwMaxElementNr(), 3u);
}

TEST(CsvOutFile, LogicValueGivesEmptyFieldAndTrace) {
    TestVersie(true);
    CsvOutFile f;
    ASSERT_TRUE(f.FileInit((test::tempDir() / "l.csv").string()));
    // The logic value still takes its place as an empty quoted field, and its "HRT" still ends the
    // row.
    f.SchrijfElement("x").SchrijfElement(Value(false), "HRT");
    f.FileClose();
    EXPECT_EQ(test::readFile(test::tempDir() / "l.csv"), "\"x\",\"\"\r\n");
    EXPECT_EQ(tracesWith("Type van waarde is onverwacht."), 1u);
}

TEST(CsvOutFile, LongerLaterRowGivesTraceNamingRowAndMaximum) {
    TestVersie(true);
    // The first row sets the maximum. With 2 then 3 elements the second row goes over it, which
    // gives one trace and raises the maximum to 3; a shorter or equal second row gives none.
    struct Case {
        int first;
        int second;
        size_t traces;
        uint32_t max;
    } cases[] = {{2, 3, 1, 3}, {3, 2, 0, 3}, {2, 2, 0, 2}};
    for (const Case& c : cases) {
        // The recorder gathers over the cases, so without this the count of the first case would
        // spill into the next.
        ui().clear();
        CsvOutFile f;
        ASSERT_TRUE(f.FileInit((test::tempDir() / "m.csv").string()));
        for (int row : {c.first, c.second})
            for (int i = 1; i <= row; ++i) f.SchrijfElement(i, i == row ? "HRT" : "");
        f.FileClose();
        EXPECT_EQ(tracesWith("Maximum aantal elementen overschreden"), c.traces);
        EXPECT_EQ(f.dwMaxElementNr(), c.max);
        if (c.traces) {
            EXPECT_EQ(tracesWith("Maximum aantal elementen overschreden in regel 2 gezet op 3"),
                      1u);
        }
    }
}

TEST(CsvOutFile, LowerCaseHrtDoesNotEndTheRow) {
    CsvOutFile f;
    ASSERT_TRUE(f.FileInit((test::tempDir() / "h.csv").string()));
    f.SchrijfElement("a", "hrt").SchrijfElement("b");
    f.FileClose();
    // Both fields share one row, and closing the file adds no line end of its own.
    EXPECT_EQ(test::readFile(test::tempDir() / "h.csv"), "\"a\",\"b\"");
    EXPECT_EQ(f.dwRegelNr(), 1u);
}

TEST(CsvOutFile, WriteFailureIsReported) {
    CsvOutFile f;
    ASSERT_TRUE(f.FileInit((test::tempDir() / "vol.csv").string()));
    {
        // Each row takes 24 bytes: 20 letters, two quotes and the line end. The 200 rows need 4800
        // bytes, far over the limit of 500.
        test::FileSizeLimit limit(500);
        for (int i = 0; i < 200; ++i) f.SchrijfElement(std::string(20, 'x'), "HRT");
        // Queued just before FileClose, where the single error box is expected.
        ui().answerBox(IDOK);
        f.FileClose();
    }
    EXPECT_TRUE(f.hasWriteError());
    EXPECT_EQ(ui().boxes().size(), 1u);
}

}  // namespace
}  // namespace zorv
