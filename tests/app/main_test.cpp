// Grovik as a process: a commands file opens a DBF, an XLS or an Access file,
// writes the TXT, CSV and XML exports and ends the program.

#include <QProcess>
#include <filesystem>

#include "lib/viewer/error_report.h"
#include "support/zorv_test.h"
#include "tests/viewer/viewer_fixtures.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

const char* const kExtensions[] = {".TXT", ".CSV", ".XML"};

// Runs Grovik in `dir` with the commands file written there; its exit code (-1 when it did not end).
int runGrovik(const fs::path& dir, const std::string& dataFile, const std::string& select,
              const std::string& extra = {}) {
    const fs::path commands = dir / "Grovik_commands.XML";
    writeFile(commands, "<GROVIK>\r\n<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS>\r\n<FILENM>" + dataFile +
                            "</FILENM>\r\n<SQLSELECT>" + select +
                            "</SQLSELECT>\r\n<EXPORTTXT>T</EXPORTTXT><EXPORTCSV>T</EXPORTCSV><EXPORTXML>T</EXPORTXML>"
                            "\r\n" + extra + "<DOSQLSELECT>T</DOSQLSELECT>\r\n<CLOSEWINDOW>T</CLOSEWINDOW>\r\n</GROVIK>\r\n");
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
        ASSERT_FALSE(fs::exists(report)) << report << " from an earlier crash would make Grovik ask at start";
    }
    void expectExports(const std::string& dataFile, const std::string& table) {
        const fs::path data(dataFile);
        for (const char* ext : kExtensions) {
            const std::string name = data.stem().string() + "_" + table + ext;
            SCOPED_TRACE(name);
            ASSERT_FALSE(expectedExport(name, dataFile).empty());
            EXPECT_EQ(readFile(data.parent_path() / name), expectedExport(name, dataFile));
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

TEST_F(GrovikProcess, WithoutACloseCommandTheProgramStaysUntilClosed) {
    const std::string people = writePeopleDbf(tempDir());
    writeFile(tempDir() / "Grovik_commands.XML", "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS>");
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(tempDir().string()));
    p.start(GROVIK_PROGRAM, {QString::fromStdString(people)});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_FALSE(p.waitForFinished(1500));
    p.terminate();
    p.waitForFinished(10000);
}

}  // namespace
