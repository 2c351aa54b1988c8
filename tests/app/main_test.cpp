// Grovik as a process: a commands file opens a DBF, an XLS or an Access file,
// writes the TXT, CSV and XML exports and ends the program.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "lib/viewer/error_report.h"
#include "support/zorv_test.h"
#include "tests/app/reader_folder.h"
#include "tests/platform/sql/raw_dbf.h"
#include "tests/viewer/viewer_fixtures.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

const char* const kExtensions[] = {".TXT", ".CSV", ".XML"};

// Runs Grovik in `dir` with the commands file written there; its exit code (-1 when it did not
// end).
int runGrovik(const fs::path& dir, const std::string& dataFile, const std::string& select,
              const std::string& extra = {}) {
    const fs::path commands = dir / "Grovik_commands.XML";
    writeFile(commands,
              "<GROVIK>\r\n<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS>\r\n<FILENM>" + dataFile +
                  "</FILENM>\r\n<SQLSELECT>" + select +
                  "</SQLSELECT>\r\n<EXPORTTXT>T</EXPORTTXT><EXPORTCSV>T</EXPORTCSV><EXPORTXML>T</"
                  "EXPORTXML>"
                  "\r\n" +
                  extra +
                  "<DOSQLSELECT>T</DOSQLSELECT>\r\n<CLOSEWINDOW>T</CLOSEWINDOW>\r\n</GROVIK>\r\n");
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start(GROVIK_PROGRAM, {QString::fromStdString(commands.string())});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

class GrovikProcess : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path report = fs::path(GROVIK_PROGRAM).parent_path() / errorReportFileName();
        ASSERT_FALSE(fs::exists(report))
            << report << " from an earlier crash would make Grovik ask at start";
    }
    // `shownPath`: the data file's path as the TXT file (Windows-1252) can hold it.
    void expectExports(const std::string& dataFile, const std::string& table,
                       std::string shownPath = {}) {
        const fs::path data(dataFile);
        if (shownPath.empty()) shownPath = dataFile;
        for (const char* ext : kExtensions) {
            const std::string name = data.stem().string() + "_" + table + ext;
            SCOPED_TRACE(name);
            ASSERT_FALSE(expectedExport(name, shownPath).empty());
            EXPECT_EQ(readFile(data.parent_path() / name), expectedExport(name, shownPath));
        }
    }
};

TEST_F(GrovikProcess, ExportsADbfAndEnds) {
    const std::string people = writePeopleDbf(tempDir());
    ASSERT_EQ(runGrovik(tempDir(), people, "SELECT * FROM PEOPLE"), 0);
    expectExports(people, "PEOPLE");
}

TEST_F(GrovikProcess, ExportsAWorkbookSheetAndEnds) {
    const std::string xls = writeBudgetXls(tempDir());
    if (xls.empty()) GTEST_SKIP() << "SKIPPED: /usr/bin/python3 with xlwt is not available";
    ASSERT_EQ(runGrovik(tempDir(), xls, "SELECT * FROM [Budget$]"), 0);
    expectExports(xls, "Sheet-Budget");
}

TEST_F(GrovikProcess, ExportsAnAccessTableAndEnds) {
    ZORV_REQUIRE_SHARED_FIXTURE(nwind, "mdb/nwind.mdb");
    const fs::path link = tempDir() / "nwind.mdb";  // the exports go beside the data file
    fs::create_symlink(nwind, link);
    ASSERT_EQ(runGrovik(tempDir(), link.string(), "SELECT * FROM Shippers"), 0);
    expectExports(link.string(), "Shippers");  // the table the SELECT reads names them
}

// Without a display no one can close the window: the run ends after its start-up step.
TEST_F(GrovikProcess, WithoutACloseCommandAnUnattendedRunEndsAfterItsStart) {
    const std::string people = writePeopleDbf(tempDir());
    writeFile(tempDir() / "Grovik_commands.XML", "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS>");
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(tempDir().string()));
    p.start(GROVIK_PROGRAM, {QString::fromStdString(people)});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

// One unattended run per commands text in the temporary folder: it ends, says
// `stderrText` on standard error and exits 1 (0 where the question got No).
struct FailedRun {
    const char* what;
    std::string commands;
    const char* stderrText;
    int status = 1;
};

void expectFailedRuns(const std::vector<FailedRun>& runs) {
    for (const FailedRun& c : runs) {
        SCOPED_TRACE(c.what);
        writeFile(tempDir() / "Grovik_commands.XML", c.commands);
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(tempDir().string()));
        p.start(GROVIK_PROGRAM, {});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_NE(err.find(c.stderrText), std::string::npos) << err;
        EXPECT_EQ(p.exitCode(), c.status) << err;
    }
}

const char* const kRunAndClose =
    "<EXPORTCSV>T</EXPORTCSV><DOSQLSELECT>T</DOSQLSELECT><CLOSEWINDOW>T</CLOSEWINDOW>";

// A run that goes wrong ends too, says why on standard error and exits non-zero.
TEST_F(GrovikProcess, AFailedUnattendedRunEndsWithItsMessageAndStatusOne) {
    const std::string people = writePeopleDbf(tempDir());
    expectFailedRuns({
        {"a missing data file",
         "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + (tempDir() / "missing.dbf").string() +
             "</FILENM><EXPORTTXT>T</EXPORTTXT><DOSQLSELECT>T</DOSQLSELECT><CLOSEWINDOW>T</"
             "CLOSEWINDOW>",
         "does not exist."},
        {"the question asked without ASKTODOCOMMANDS F: answered No, nothing runs",
         "<FILENM>" + people + "</FILENM><CLOSEWINDOW>T</CLOSEWINDOW>",
         "Would you like to do the commands", 0},
        {"a wrong table name",
         "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + people +
             "</FILENM><SQLSELECT>SELECT * FROM nowhere</SQLSELECT>"
             "<DOSQLSELECT>T</DOSQLSELECT><CLOSEWINDOW>T</CLOSEWINDOW>",
         "Error: Error in selection\nno such table: nowhere\n"},
        {"bad SQL",
         "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + people +
             "</FILENM><SQLSELECT>SELEC * FROM PEOPLE</SQLSELECT>"
             "<DOSQLSELECT>T</DOSQLSELECT><CLOSEWINDOW>T</CLOSEWINDOW>",
         "Error: Error in selection\nnear \"SELEC\": syntax error\n"},
        {"a file that is no table",
         "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" +
             writeFile(tempDir() / "bad" / "NOTABLE.DBF", "not a table at all").string() +
             "</FILENM><CLOSEWINDOW>T</CLOSEWINDOW>",
         "Cannot connect"},
    });
}

// Commands that cannot be carried out as written, and values that cannot be
// read, are not passed over: the run says why and exits 1.
TEST_F(GrovikProcess, RefusedCommandsAndUnreadValuesSayWhyAndEndWithStatusOne) {
    const std::string people = writePeopleDbf(tempDir());
    std::vector<uint32_t> blocks;
    writeRawFpt(tempDir() / "memo" / "VFP.FPT", {"fine"}, blocks);
    writeRawDbf(tempDir() / "memo" / "VFP.DBF", 0x30, {{"M", 'M', 4, 0}},
                {{false, {littleEndianBytes(blocks[0], 4)}}, {false, {littleEndianBytes(99, 4)}}});
    const fs::path folder = tempDir() / "folder.DBF";
    fs::create_directories(folder);
    const fs::path fifo = tempDir() / "pipe.DBF";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string start = "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>";
    expectFailedRuns({
        {"a memo pointer past the end of the memo file",
         start + (tempDir() / "memo" / "VFP.DBF").string() +
             "</FILENM><SQLSELECT>SELECT * FROM VFP</SQLSELECT>" + kRunAndClose,
         "Record 2: VFP.DBF, field M: Memo file"},
        {"a NUL byte inside the statement",
         start + people + "</FILENM><SQLSELECT>SELECT * FROM PEOPLE" + std::string(1, '\0') +
             " WHERE ID = 7</SQLSELECT>" + kRunAndClose,
         "Error: Error in selection\nThe statement holds a NUL byte at character 21; it is not "
         "run.\n"},
        {"a column list naming no result column",
         start + people +
             "</FILENM><SQLSELECT>SELECT * FROM PEOPLE</SQLSELECT><EXORTCOLUMNS>|nope|</"
             "EXORTCOLUMNS>" +
             kRunAndClose,
         "Error: Nu columns to be shown\nThe column list |NOPE| names none of the result columns "
         "(ID, NAME).\n"},
        {"a statement that selects nothing",
         start + people + "</FILENM><SQLSELECT>;</SQLSELECT>" + kRunAndClose,
         "Error: Nothing selected\nThe statement selects no columns: ;\n"},
        {"a folder as the data file", start + folder.string() + "</FILENM>" + kRunAndClose,
         "is a folder, not a data file."},
        {"a FIFO as the data file", start + fifo.string() + "</FILENM>" + kRunAndClose,
         "is a FIFO (named pipe), not a data file."},
    });
}

// Paths outside Windows-1252 reach the file system whole: from the command
// line and from a commands file in UTF-8 (declared, or with a byte-order mark).
TEST_F(GrovikProcess, AFolderNamedInCyrillicOpensAndGetsTheExports) {
    const std::string cyrillic = "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5";
    const fs::path dir = tempDir() / cyrillic;
    const std::string people = writePeopleDbf(dir);
    ASSERT_FALSE(people.empty());
    auto run = [](const QStringList& args, std::string& err) {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(tempDir().string()));
        p.start(GROVIK_PROGRAM, args);
        if (!p.waitForFinished(30000)) return -1;
        err = p.readAllStandardError().toStdString();
        return p.exitCode();
    };
    std::string err;
    // A data file named on the command line is opened: this one is no table,
    // and the message names it with its Cyrillic folder.
    const fs::path bad = writeFile(dir / "BAD.DBF", "no table");
    EXPECT_EQ(run({QString::fromStdString(bad.string())}, err), 1);
    EXPECT_NE(err.find("Cannot connect to " + bad.string()), std::string::npos) << err;
    // A commands file named on the command line, in UTF-8 by its declaration or its byte-order
    // mark.
    for (const char* start : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(start);
        for (const char* ext : kExtensions) fs::remove(dir / (std::string("PEOPLE_PEOPLE") + ext));
        const fs::path commands = writeFile(
            dir / "Grovik_commands.XML",
            std::string(start) + "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + people +
                "</FILENM><SQLSELECT>SELECT * FROM "
                "PEOPLE</SQLSELECT><EXPORTTXT>T</EXPORTTXT><EXPORTCSV>T</EXPORTCSV>"
                "<EXPORTXML>T</EXPORTXML><DOSQLSELECT>T</DOSQLSELECT><CLOSEWINDOW>T</CLOSEWINDOW>");
        EXPECT_EQ(run({QString::fromStdString(commands.string())}, err), 0) << err;
        // the TXT file holds Windows-1252: the folder's name is "??????" there
        expectExports(people, "PEOPLE", (tempDir() / "??????" / "PEOPLE.DBF").string());
    }
    // Without either, the file is Windows-1252 as before: the UTF-8 bytes name no file.
    writeFile(dir / "Grovik_commands.XML", "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + people +
                                               "</FILENM><CLOSEWINDOW>T</CLOSEWINDOW>");
    EXPECT_EQ(run({QString::fromStdString((dir / "Grovik_commands.XML").string())}, err), 1);
    EXPECT_NE(err.find("does not exist."), std::string::npos) << err;
}

// A damaged data file is not a crash of ours: the run ends within the reader's
// limits with the data layer's message on standard error, exits non-zero and
// leaves no error report behind.
TEST_F(GrovikProcess, ADamagedFileEndsTheRunWithItsMessage) {
    ZORV_REQUIRE_SHARED_FIXTURE(nwind, "mdb/nwind.mdb");
    const std::string budget = writeBudgetXls(tempDir());
    if (budget.empty()) GTEST_SKIP() << "SKIPPED: /usr/bin/python3 with xlwt is not available";
    writeFile(fs::path(std::getenv("XDG_CONFIG_HOME")) / "zorv" / "zorv.ini",
              "[SQL]\nReaderMemoryMB=64\nReaderSeconds=20\n");

    std::string access = readFile(nwind);
    access.replace(372 * 4096, 4096, std::string(4096, '\0'));  // libmdb grows without end here
    std::string workbook = readFile(budget);
    workbook.resize(workbook.size() / 2);
    const struct {
        const char* what;
        fs::path file;
        const char* select;
        const char* kind;
    } cases[] = {
        {"an Access file with a zeroed page", writeFile(tempDir() / "zeroed.mdb", access),
         "SELECT * FROM Orders", "Access"},
        {"a workbook cut in half", writeFile(tempDir() / "cut.xls", workbook),
         "SELECT * FROM [Budget$]", "Excel"},
    };
    const fs::path report = fs::path(GROVIK_PROGRAM).parent_path() / errorReportFileName();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(tempDir() / "Grovik_commands.XML",
                  "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + c.file.string() +
                      "</FILENM><SQLSELECT>" + c.select +
                      "</SQLSELECT><EXPORTCSV>T</EXPORTCSV><DOSQLSELECT>T</DOSQLSELECT>"
                      "<CLOSEWINDOW>T</CLOSEWINDOW>");
        const fs::path err = tempDir() / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, tempDir().c_str());
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::string program = GROVIK_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Bounded by the reader's limit, not by this machine's speed: a run
        // still going after 60 s is a hang.
        int status = 0;
        rusage usage{};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pid_t done = 0;
        while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0 &&
               std::chrono::steady_clock::now() < until)
            usleep(20000);
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "Grovik did not end within 60 s";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string text = readFile(err);
        EXPECT_NE(text.find("The file " + c.file.string() + " is damaged or not a valid " + c.kind +
                            " file ("),
                  std::string::npos)
            << text;
        EXPECT_LT(usage.ru_maxrss, 1024L * 1024);  // KB
        EXPECT_FALSE(fs::exists(report));
        EXPECT_FALSE(fs::exists(tempDir() / (c.file.stem().string() + "_Orders.CSV")));
    }
}

// How often `part` occurs in `text`.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The boxes an unattended run printed: the lines that start with their kind.
size_t printedMessages(const std::string& err) {
    size_t n = 0;
    for (const char* kind : {"Message: ", "Warning: ", "Error: ", "Question: "})
        n += (err.rfind(kind, 0) == 0) + occurrences(err, std::string("\n") + kind);
    return n;
}

// A damaged Access file, an invalid file and a reader that stops answering
// are read once: the open and the selection share one verdict, standard
// error holds one message, and one reader runs to its limit.
// Grovik runs with a program folder of its own (its library is loaded from
// there), so that the reader it starts is the script the test puts beside it.
TEST_F(GrovikProcess, ADamagedAccessFileIsReadOnceAndSaysSoOnce) {
    ZORV_REQUIRE_SHARED_FIXTURE(nwind, "mdb/nwind.mdb");
    constexpr int kSeconds = 3;
    writeFile(fs::path(std::getenv("XDG_CONFIG_HOME")) / "zorv" / "zorv.ini",
              "[SQL]\nReaderMemoryMB=64\nReaderSeconds=" + std::to_string(kSeconds) + "\n");
    const fs::path prog = grovikProgramFolder(tempDir() / "prog");
    const fs::path starts = tempDir() / "starts.log";

    std::string zeroed = readFile(nwind);
    zeroed.replace(372 * 4096, 4096, std::string(4096, '\0'));
    const fs::path intact = writeFile(tempDir() / "intact.mdb", readFile(nwind));
    const std::string real = std::string("exec '") + MDB_READER + "' \"$@\"";
    const std::string silent = "exec sleep 300";
    const std::string noAnswer =
        "no answer from the reader within " + std::to_string(kSeconds) + " s";
    const struct {
        const char* what;
        fs::path file;
        const char* select;
        std::string reader;  // what the reader does
        const char* message;
        std::string reason;
        const char* readers;  // the readers started
    } cases[] = {
        {"an Access file with a zeroed page", writeFile(tempDir() / "zeroed.mdb", zeroed),
         "SELECT * FROM Orders", real, "Message: Cannot connect\n",
         "is damaged or not a valid Access file (", "catalogue\n"},
        {"a file that is no Access file", writeFile(tempDir() / "none.mdb", "no database at all"),
         "SELECT * FROM Orders", real, "Message: Cannot connect\n", "is not an Access database.",
         "catalogue\n"},
        {"a dBASE file that is no table", writeFile(tempDir() / "NOTABLE.DBF", "no table at all"),
         "SELECT * FROM NOTABLE", real, "Message: Cannot connect\n", "Cannot connect to ", ""},
        {"a reader that stops answering", intact, "SELECT * FROM Orders", silent,
         "Message: Cannot connect\n", noAnswer, "catalogue\n"},
        {"a reader that stops answering on the rows", intact, "SELECT * FROM Orders",
         "[ \"$3\" = catalogue ] && " + real + "\n" + silent, "Error: Error in selection\n",
         noAnswer, "catalogue\nrows\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeReaderScript(prog, "echo \"$3\" >> '" + starts.string() + "'\n" + c.reader + "\n");
        fs::remove(starts);
        writeFile(tempDir() / "Grovik_commands.XML",
                  "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" + c.file.string() +
                      "</FILENM><SQLSELECT>" + c.select +
                      "</SQLSELECT><EXPORTCSV>T</EXPORTCSV><DOSQLSELECT>T</DOSQLSELECT>"
                      "<CLOSEWINDOW>T</CLOSEWINDOW>");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_LIBRARY_PATH", QString::fromStdString(prog.string()));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(tempDir().string()));
        p.start(GROVIK_PROGRAM, {});
        // The run's length is the readers it starts, each within its limit:
        // the verdict is the log of reader starts and the one "no answer"
        // message, not the clock (a loaded machine starts Grovik slowly).
        // The wait only catches a run that never ends.
        if (!p.waitForFinished(180 * 1000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the run did not end";
            continue;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(printedMessages(err), 1u) << err;
        EXPECT_EQ(occurrences(err, c.message), 1u) << err;
        EXPECT_EQ(occurrences(err, c.reason), 1u) << err;
        EXPECT_EQ(readFile(starts), c.readers);
    }
}

}  // namespace
