// Grovik run as from a terminal or cron without a display: the README's
// example commands file, and a run without a runtime folder in the
// environment.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "support/zorv_test.h"
#include "tests/app/reader_folder.h"
#include "tests/viewer/viewer_fixtures.h"

using namespace zorv;
using namespace zorv::test;
namespace fs = std::filesystem;

namespace {

struct Ended {
    int status = -1;  // -1: it did not end, -2: it ended by a signal
    std::string err;
};

using Variables = std::vector<std::pair<QString, std::optional<QString>>>;

// Starts Grovik in `dir` with `args`, without a display, with these variables
// set (or removed where the value is missing).
void startHeadless(QProcess& p, const fs::path& dir, const QStringList& args,
                   const Variables& vars) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    for (const auto& [name, value] : vars) {
        if (value)
            env.insert(name, *value);
        else
            env.remove(name);
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start(GROVIK_PROGRAM, args);
}

// Runs Grovik as startHeadless does, to its end.
Ended runHeadless(const fs::path& dir, const QStringList& args, const Variables& vars = {}) {
    QProcess p;
    startHeadless(p, dir, args, vars);
    Ended run;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.err = p.readAllStandardError().toStdString();
    return run;
}

// The first block of XML in the README, as written there.
std::string readmeExample() {
    const std::string readme = readFile(fs::path(ZORV_SOURCE_DIR) / "README.md");
    const std::string fence = "```xml\n";
    const size_t start = readme.find(fence);
    if (start == std::string::npos) return {};
    const size_t end = readme.find("\n```", start + fence.size());
    if (end == std::string::npos) return {};
    return readme.substr(start + fence.size(), end + 1 - start - fence.size());
}

// The table the example names: three rows, and a column its list leaves out.
std::string writeMijnDbf(const fs::path& dir) {
    return writeDbf(
        dir / "MIJN.DBF",
        {{"ID", 'N', 8, 0}, {"NAME", 'C', 20, 0}, {"CITY", 'C', 15, 0}, {"NOTE", 'C', 10, 0}},
        {{Value(1), Value("Zo\xEB Peeters"), Value("Li\xE8ge"), Value("not shown")},
         {Value(22), Value("Bram Jansen"), Value("Zwolle"), Value("not shown")},
         {Value(333), Value("Carla Bakker"), Value("Delft"), Value("")}});
}

TEST(HeadlessRun, TheReadmeExampleExportsItsTableAsWritten) {
    const std::string example = readmeExample();
    ASSERT_NE(example.find("<FILENM>"), std::string::npos) << "no XML example in the README";
    const fs::path dir = tempDir() / "mine";
    writeFile(dir / "Grovik_commands.XML", example);
    ASSERT_FALSE(writeMijnDbf(dir).empty());

    const Ended run = runHeadless(dir, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // UTF-8 exports of ID, NAME and CITY; the TXT columns count characters.
    const struct {
        const char* name;
        std::string text;
    } exports[] = {
        {"MIJN_MIJN.TXT",
         "MIJN.DBF\r\n"
         "SQL selection: >>SELECT * FROM MIJN<<\r\n"
         "ID      |NAME                |CITY           |\r\n"
         "N 8,0   |C 20                |C 15           |\r\n"
         "--------|--------------------|---------------|\r\n"
         "       1|Zo\xC3\xAB Peeters         |Li\xC3\xA8ge          |\r\n"
         "      22|Bram Jansen         |Zwolle         |\r\n"
         "     333|Carla Bakker        |Delft          |\r\n"},
        {"MIJN_MIJN.CSV",
         "'ID','NAME','CITY'\r\n"
         "'1','Zo\xC3\xAB Peeters','Li\xC3\xA8ge'\r\n"
         "'22','Bram Jansen','Zwolle'\r\n"
         "'333','Carla Bakker','Delft'\r\n"},
        {"MIJN_MIJN.XML",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
         "<MIJN_TableContent>\r\n"
         " <MIJN_RowContent RowNr=\"0001\">\r\n"
         "  <ID ColNr=\"0001\" FieldNr=\"0001\"><![CDATA[1]]></ID>\r\n"
         "  <NAME ColNr=\"0002\" FieldNr=\"0002\"><![CDATA[Zo\xC3\xAB Peeters]]></NAME>\r\n"
         "  <CITY ColNr=\"0003\" FieldNr=\"0003\"><![CDATA[Li\xC3\xA8ge]]></CITY>\r\n"
         " </MIJN_RowContent>\r\n"
         " <MIJN_RowContent RowNr=\"0002\">\r\n"
         "  <ID ColNr=\"0001\" FieldNr=\"0004\"><![CDATA[22]]></ID>\r\n"
         "  <NAME ColNr=\"0002\" FieldNr=\"0005\"><![CDATA[Bram Jansen]]></NAME>\r\n"
         "  <CITY ColNr=\"0003\" FieldNr=\"0006\"><![CDATA[Zwolle]]></CITY>\r\n"
         " </MIJN_RowContent>\r\n"
         " <MIJN_RowContent RowNr=\"0003\">\r\n"
         "  <ID ColNr=\"0001\" FieldNr=\"0007\"><![CDATA[333]]></ID>\r\n"
         "  <NAME ColNr=\"0002\" FieldNr=\"0008\"><![CDATA[Carla Bakker]]></NAME>\r\n"
         "  <CITY ColNr=\"0003\" FieldNr=\"0009\"><![CDATA[Delft]]></CITY>\r\n"
         " </MIJN_RowContent>\r\n"
         "</MIJN_TableContent>\r\n"},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(readFile(dir / e.name), e.text);
    }
}

// The names in `folder`, one blank after each.
std::string namesIn(const fs::path& folder) {
    std::string names;
    for (const auto& e : fs::directory_iterator(folder))
        names += e.path().filename().string() + " ";
    return names;
}

// The names in /tmp that Qt gives a runtime folder of this user
// (runtime-USER) when the environment names none.
std::set<std::string> runtimeFoldersInTmp() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator("/tmp")) {
        struct stat st {};
        const std::string name = e.path().filename().string();
        if (name.starts_with("runtime-") && ::lstat(e.path().c_str(), &st) == 0 &&
            st.st_uid == ::getuid())
            names.insert(name);
    }
    return names;
}

// A run from cron has no XDG_RUNTIME_DIR: Grovik says nothing about it and
// leaves no folder behind, in its TMPDIR or in /tmp.  So too where the
// variable names something Qt refuses (a file, a folder others can enter);
// what the caller names is kept as it was, and a private folder is used.
TEST(HeadlessRun, WithoutAUsableRuntimeFolderItSaysNothingAndLeavesNothing) {
    const std::string people = writePeopleDbf(tempDir());
    ASSERT_FALSE(people.empty());
    const fs::path own = tempDir() / "own-runtime";
    const fs::path open = tempDir() / "open-runtime";
    for (const auto& [dir, perms] :
         {std::pair{own, fs::perms::owner_all},
          std::pair{open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec}}) {
        fs::create_directories(dir);
        fs::permissions(dir, perms, fs::perm_options::replace);
    }
    const fs::path file = writeFile(tempDir() / "runtime-file", "not a folder");
    const auto q = [](const fs::path& p) { return QString::fromStdString(p.string()); };
    const struct {
        const char* what;
        std::optional<QString> runtimeDir;
    } cases[] = {
        {"unset", std::nullopt},
        {"empty", QString("")},
        {"a folder of this user alone", q(own)},
        {"a folder others can enter", q(open)},
        {"a file", q(file)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path tmp = tempDir() / (std::string("tmp-") + c.what);
        fs::create_directories(tmp);
        const std::set<std::string> before = runtimeFoldersInTmp();
        const Ended run = runHeadless(tempDir(), {QString::fromStdString(people)},
                                      {{"XDG_RUNTIME_DIR", c.runtimeDir}, {"TMPDIR", q(tmp)}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(namesIn(tmp), "");
        for (const std::string& name : runtimeFoldersInTmp())
            EXPECT_TRUE(before.count(name)) << "/tmp/" << name << " was left behind";
        EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
        EXPECT_TRUE(fs::is_directory(open));
        EXPECT_EQ(readFile(file), "not a folder");
    }
}

// A run stopped by a signal while it waits (here for an Access reader that
// does not answer) has its private runtime folder in TMPDIR, mode 0700, and
// removes it on the way out; it still ends by that signal.
TEST(HeadlessRun, ARunEndedByASignalRemovesItsRuntimeFolder) {
    const fs::path prog = grovikProgramFolder(tempDir() / "prog");
    const fs::path started = tempDir() / "reader.pid";
    writeReaderScript(prog, "echo $$ > '" + started.string() + ".new'\nmv '" + started.string() +
                                ".new' '" + started.string() + "'\nexec sleep 600\n");
    writeFile(fs::path(std::getenv("XDG_CONFIG_HOME")) / "zorv" / "zorv.ini",
              "[SQL]\nReaderSeconds=300\n");
    const fs::path data = writeFile(tempDir() / "waits.mdb", "never read");

    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove(started);
        const fs::path tmp = tempDir() / ("tmp-" + std::to_string(sig));
        fs::create_directories(tmp);
        QProcess p;
        startHeadless(p, tempDir(), {QString::fromStdString(data.string())},
                      {{"XDG_RUNTIME_DIR", std::nullopt},
                       {"TMPDIR", QString::fromStdString(tmp.string())},
                       {"LD_LIBRARY_PATH", QString::fromStdString(prog.string())}});
        ASSERT_TRUE(p.waitForStarted());
        // Waits for the reader's start; the limit only catches a run that never gets there.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fs::exists(started) && p.state() == QProcess::Running &&
               std::chrono::steady_clock::now() < until)
            p.waitForFinished(50);
        ASSERT_TRUE(fs::exists(started)) << p.readAllStandardError().toStdString();
        const pid_t readerPid = std::atoi(readFile(started).c_str());

        std::vector<fs::path> made;
        for (const auto& e : fs::directory_iterator(tmp)) made.push_back(e.path());
        ASSERT_EQ(made.size(), 1u) << namesIn(tmp);
        struct stat st {};
        ASSERT_EQ(::lstat(made[0].c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());

        ::kill(static_cast<pid_t>(p.processId()), sig);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (readerPid > 0) ::kill(readerPid, SIGKILL);
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);  // ended by the signal
        EXPECT_EQ(namesIn(tmp), "");
    }
}

}  // namespace
