// Names outside ASCII through the path type and the wrappers of the file
// calls: what lands on disk carries the UTF-8 name, names read back become
// the library text they came from, and nothing else appears or goes.

#include "platform/runtime/os_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_qt_files.h"
#include "support/cwd_guard.h"
#include "support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

struct Name {
    const char* what;
    std::string utf8;  // as the file system holds it
};

// A Latin name Windows-1252 holds, and a Cyrillic one it does not.
const Name kNames[] = {
    {"Latin", "caf\xC3\xA9"},
    {"Cyrillic", "\xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0"},
};

// The names in a folder as the file system lists them.
std::set<std::string> onDisk(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(OsPath, ConvertsBothWays) {
    // The library text of each name, and the name from the other end.
    EXPECT_EQ(pathToUtf8("caf\xE9").bytes(), "caf\xC3\xA9");
    for (const Name& n : kNames) {
        const std::string text = pathFromUtf8(n.utf8);
        EXPECT_EQ(text.find('?'), std::string::npos) << n.what;
        const OsPath os = pathToUtf8("/d/" + text + ".txt");
        EXPECT_EQ(os.bytes(), "/d/" + n.utf8 + ".txt") << n.what;
        EXPECT_EQ(pathFromUtf8(os), "/d/" + text + ".txt") << n.what;
        EXPECT_EQ(test::osPath(n.utf8), pathToUtf8(text)) << n.what;
    }
    EXPECT_EQ(pathFromUtf8(test::osPath("caf\xC3\xA9")), "caf\xE9");
    // One "/" between a folder and a name, the name alone without a folder.
    EXPECT_EQ((pathToUtf8("/a") / pathToUtf8("b")).bytes(), "/a/b");
    EXPECT_EQ((pathToUtf8("/a/") / pathToUtf8("b")).bytes(), "/a/b");
    EXPECT_EQ((OsPath() / pathToUtf8("b")).bytes(), "b");
}

// The POSIX calls: made, looked at, renamed, linked and removed under each
// name; the folder holds exactly what the calls left.
TEST(OsFiles, PosixCallsKeepTheName) {
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const fs::path dir = test::tempDir() / "posix";
        fs::create_directories(dir);
        const std::string text = pathFromUtf8(dir.string() + "/" + n.utf8);
        const OsPath file = pathToUtf8(text + ".txt");

        const int fd = os::open(file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "abc", 3), 3);
        ::close(fd);
        EXPECT_EQ(onDisk(dir), std::set<std::string>{n.utf8 + ".txt"});

        struct stat st {};
        EXPECT_EQ(os::stat(file, &st), 0);
        EXPECT_EQ(st.st_size, 3);
        EXPECT_EQ(os::lstat(file, &st), 0);
        EXPECT_EQ(os::access(file, R_OK), 0);
        EXPECT_EQ(os::truncate(file, 1), 0);
        EXPECT_EQ(os::chmod(file, 0600), 0);
        EXPECT_EQ(os::stat(file, &st), 0);
        EXPECT_EQ(st.st_size, 1);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        EXPECT_EQ(os::utimensat(AT_FDCWD, file, times, 0), 0);
        EXPECT_EQ(os::stat(file, &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
        struct statvfs vfs {};
        EXPECT_EQ(os::statvfs(file, &vfs), 0);

        const OsPath renamed = pathToUtf8(text + "2.txt");
        EXPECT_EQ(os::rename(file, renamed), 0);
        const OsPath link = pathToUtf8(text + ".lnk");
        EXPECT_EQ(os::symlink(renamed, link), 0);
        EXPECT_EQ(os::readlink(link), renamed);
        EXPECT_EQ(os::realpath(link), os::realpath(renamed));
        EXPECT_EQ(pathFromUtf8(os::readlink(link)), text + "2.txt");
        EXPECT_EQ(os::remove(link), 0);
        EXPECT_EQ(onDisk(dir), std::set<std::string>{n.utf8 + "2.txt"});

        const OsPath sub = pathToUtf8(text);
        EXPECT_EQ(os::mkdir(sub, 0700), 0);
        const int dirFd = os::open(sub, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        EXPECT_EQ(os::mkdirat(dirFd, pathToUtf8(pathFromUtf8(n.utf8)), 0700), 0);
        EXPECT_EQ(os::fstatat(dirFd, test::osPath(n.utf8), &st, 0), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        const int inner =
            os::openat(dirFd, test::osPath(n.utf8 + "/x"), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(inner, 0);
        ::close(inner);
        EXPECT_EQ(
            os::renameat(dirFd, test::osPath(n.utf8 + "/x"), dirFd, test::osPath(n.utf8 + "/y")),
            0);
        EXPECT_EQ(onDisk(dir / n.utf8 / n.utf8), std::set<std::string>{"y"});
        EXPECT_EQ(os::unlinkat(dirFd, test::osPath(n.utf8 + "/y"), 0), 0);
        EXPECT_EQ(os::unlinkat(dirFd, test::osPath(n.utf8), AT_REMOVEDIR), 0);
        ::close(dirFd);
        EXPECT_EQ(os::rmdir(sub), 0);
        EXPECT_EQ(os::unlink(renamed), 0);
        EXPECT_TRUE(onDisk(dir).empty());
        // A call that fails says so and leaves the folder as it was.
        EXPECT_NE(os::unlink(renamed), 0);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_NE(os::stat(renamed, &st), 0);
        EXPECT_TRUE(onDisk(dir).empty());
        fs::remove_all(dir);
    }
}

// Names given back by the OS: listings, the working folder, fresh files and
// folders, the environment; each turns into the library text of the name.
TEST(OsFiles, NamesFromTheSystemBecomeTheirText) {
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const fs::path dir = test::tempDir() / n.utf8;
        fs::create_directories(dir);
        test::writeFile(dir / (n.utf8 + ".txt"), "x");
        const OsPath folder = pathToUtf8(pathFromUtf8(dir.string()));

        std::set<std::string> listed;
        DIR* d = os::opendir(folder);
        ASSERT_NE(d, nullptr);
        while (const auto e = os::readdir(d)) listed.insert(pathFromUtf8(e->name));
        ::closedir(d);
        const std::string text = pathFromUtf8(n.utf8);
        EXPECT_EQ(listed, (std::set<std::string>{".", "..", text + ".txt"}));
        const std::vector<OsPath> entries = os::directory_entries(folder);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(pathFromUtf8(entries[0]), text + ".txt");
        EXPECT_TRUE(os::directory_entries(folder / pathToUtf8("missing")).empty());

        {
            test::CwdGuard cwd(dir);
            EXPECT_EQ(pathFromUtf8(os::getcwd()), pathFromUtf8(fs::current_path().string()));
            EXPECT_EQ(os::getcwd().bytes(), fs::current_path().string());
            EXPECT_EQ(os::absolute(pathToUtf8("a.txt")), os::getcwd() / pathToUtf8("a.txt"));
            EXPECT_EQ(os::absolute(pathToUtf8("/b")).bytes(), "/b");
        }
        EXPECT_EQ(os::chdir(folder), 0);
        EXPECT_EQ(os::getcwd(), os::realpath(folder));
        EXPECT_EQ(os::chdir(pathToUtf8(ZORV_SOURCE_DIR)), 0);

        OsPath temp = folder / pathToUtf8("t-XXXXXX");
        const int fd = os::mkstemp(temp);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_TRUE(os::is_regular_file(temp));
        EXPECT_EQ(pathFromUtf8(temp).substr(0, pathFromUtf8(folder).size()), pathFromUtf8(folder));
        OsPath closing = folder / pathToUtf8("c-XXXXXX");
        const int cfd = os::mkostemp(closing, O_CLOEXEC);
        ASSERT_GE(cfd, 0);
        EXPECT_EQ(::fcntl(cfd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        ::close(cfd);
        const OsPath made = os::mkdtemp(folder / pathToUtf8("d-XXXXXX"));
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(os::is_directory(made));
        EXPECT_EQ(onDisk(dir).size(), 4u);  // the file, the two fresh files and the folder
        // A template in a folder that is not there: nothing made, the reason kept.
        EXPECT_TRUE(os::mkdtemp(folder / pathToUtf8("no/d-XXXXXX")).empty());
        EXPECT_EQ(errno, ENOENT);
        OsPath missing = folder / pathToUtf8("no/t-XXXXXX");
        EXPECT_LT(os::mkstemp(missing), 0);
        EXPECT_EQ(missing, folder / pathToUtf8("no/t-XXXXXX"));

        ::setenv("ZORV_OS_FILES_TEST", dir.c_str(), 1);
        EXPECT_EQ(os::getenv("ZORV_OS_FILES_TEST"), folder);
        ::unsetenv("ZORV_OS_FILES_TEST");
        EXPECT_TRUE(os::getenv("ZORV_OS_FILES_TEST").empty());
        EXPECT_FALSE(os::loaded_file_of(reinterpret_cast<const void*>(&os::getcwd)).empty());
        fs::remove_all(dir);
    }
}

// The std::filesystem stand-ins and the file streams.
TEST(OsFiles, FolderCallsAndStreams) {
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const fs::path dir = test::tempDir() / "tree";
        fs::create_directories(dir);
        const std::string text = pathFromUtf8(dir.string() + "/" + n.utf8);
        const OsPath deep = pathToUtf8(text + "/" + pathFromUtf8(n.utf8) + "/x");
        EXPECT_TRUE(os::create_directories(deep));
        EXPECT_TRUE(fs::is_directory(dir / n.utf8 / n.utf8 / "x"));
        EXPECT_TRUE(os::create_directories(deep));  // already there

        const OsPath file = pathToUtf8(text + "/a.txt");
        {
            auto out = os::ofstream(file, std::ios::binary);
            out << "inhoud";
        }
        EXPECT_EQ(test::readFile(dir / n.utf8 / "a.txt"), "inhoud");
        {
            auto in = os::ifstream(file, std::ios::binary);
            std::string read;
            in >> read;
            EXPECT_EQ(read, "inhoud");
            auto both = os::fstream(file, std::ios::in | std::ios::out | std::ios::binary);
            EXPECT_TRUE(both.is_open());
        }
        EXPECT_TRUE(os::exists(file));
        EXPECT_TRUE(os::is_regular_file(file));
        EXPECT_FALSE(os::is_directory(file));
        EXPECT_TRUE(os::is_directory(pathToUtf8(text)));

        const OsPath copy = pathToUtf8(text + "/" + pathFromUtf8(n.utf8) + ".txt");
        EXPECT_TRUE(os::copy_file(file, copy, false));
        EXPECT_EQ(test::readFile(dir / n.utf8 / (n.utf8 + ".txt")), "inhoud");
        EXPECT_FALSE(os::copy_file(file, copy, false));  // the copy is there
        EXPECT_EQ(errno, EEXIST);
        EXPECT_TRUE(os::copy_file(file, copy, true));
        EXPECT_FALSE(os::equivalent(file, copy));
        EXPECT_TRUE(os::equivalent(file, pathToUtf8(text + "/./a.txt")));
        EXPECT_TRUE(
            os::same_file(pathToUtf8(text + "/new.txt"), pathToUtf8(text + "/x/../new.txt")));
        EXPECT_FALSE(os::same_file(file, copy));
        EXPECT_FALSE(os::same_file(file, OsPath()));
        EXPECT_GE(os::space_free(file), 0);
        EXPECT_EQ(os::space_free(pathToUtf8(text + "/none")), -1);
        EXPECT_EQ(onDisk(dir / n.utf8), (std::set<std::string>{n.utf8, "a.txt", n.utf8 + ".txt"}));

        EXPECT_TRUE(os::remove_all(pathToUtf8(text)));
        EXPECT_TRUE(onDisk(dir).empty());
        fs::remove_all(dir);
    }
}

// Qt's file classes over the name, and the files built into the program.
TEST(OsFiles, QtFileClassesKeepTheName) {
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const fs::path dir = test::tempDir() / "qt";
        fs::create_directories(dir);
        const OsPath folder = pathToUtf8(pathFromUtf8(dir.string()));
        const OsPath file = folder / test::osPath(n.utf8 + ".txt");

        QSaveFile save;
        os::setFileName(save, file);
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        save.write("qt");
        ASSERT_TRUE(save.commit());
        EXPECT_EQ(onDisk(dir), std::set<std::string>{n.utf8 + ".txt"});
        QFile in;
        os::setFileName(in, file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), "qt");
        ASSERT_TRUE(os::qtName(file).has_value());
        EXPECT_EQ(os::fromQtName(*os::qtName(file)), file);
        EXPECT_EQ(os::fromShownQtName(*os::qtName(file)), file);
        fs::remove_all(dir);
    }
    // Only names of the program's own files are read as such.
    EXPECT_FALSE(os::readResource(QStringLiteral("/etc/hostname")).has_value());
    EXPECT_TRUE(os::resourceEntries(QStringLiteral("/etc")).isEmpty());
    EXPECT_FALSE(os::readResource(QStringLiteral(":/no/such/file")).has_value());
}

// A name that is not UTF-8 (Latin-1 bytes left by an old archive) never
// reaches Qt's file classes, which would make its bytes U+FFFD and so name
// the sibling that is really called that: nothing in the folder changes.
TEST(OsFiles, QtFileClassesNeverTakeANameThatIsNotUtf8) {
    const fs::path dir = test::tempDir() / "latin1";
    test::writeFile(dir / "a\xFF", "own");
    test::writeFile(dir / "a\xEF\xBF\xBD", "sibling");
    const std::set<std::string> before = onDisk(dir);
    const OsPath file = pathToUtf8(pathFromUtf8((dir / "a\xFF").string()));
    ASSERT_EQ(file.bytes(), (dir / "a\xFF").string());

    EXPECT_FALSE(os::isQtName(file));
    EXPECT_FALSE(os::qtName(file).has_value());
    QFile in;
    EXPECT_FALSE(os::setFileName(in, file));
    EXPECT_FALSE(in.open(QIODevice::ReadOnly));
    QSaveFile out;
    EXPECT_FALSE(os::setFileName(out, file));
    EXPECT_FALSE(out.open(QIODevice::WriteOnly) && out.commit());

    EXPECT_EQ(onDisk(dir), before);
    EXPECT_EQ(test::readFile(dir / "a\xEF\xBF\xBD"), "sibling");
}

// The trash takes a name Qt cannot take under its own bytes, and records
// where it came from byte for byte; a second file of that name gets a name
// of its own there.  The sibling that Qt would name alike stays.
TEST(OsFiles, TheTrashTakesANameThatIsNotUtf8AsItIs) {
    const fs::path dir = test::tempDir() / "trash-latin1";
    const fs::path data = test::tempDir() / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const fs::path trash = data / "Trash";
    const OsPath file = pathToUtf8(pathFromUtf8((dir / "a\xFF").string()));
    for (const char* contents : {"first", "second"}) {
        SCOPED_TRACE(contents);
        test::writeFile(dir / "a\xFF", contents);
        test::writeFile(dir / "a\xEF\xBF\xBD", "sibling");
        OsPath inTrash;
        ASSERT_TRUE(os::moveToTrash(file, inTrash)) << strerror(errno);
        EXPECT_EQ(onDisk(dir), std::set<std::string>{"a\xEF\xBF\xBD"});
        EXPECT_EQ(test::readFile(dir / "a\xEF\xBF\xBD"), "sibling");
        EXPECT_EQ(test::readFile(fs::path(inTrash.bytes())), contents);
        const std::string entry = fs::path(inTrash.bytes()).filename().string();
        EXPECT_EQ(entry, std::string(contents) == "first" ? "a\xFF" : "a\xFF.2");
        const std::string info = test::readFile(trash / "info" / (entry + ".trashinfo"));
        EXPECT_NE(
            info.find("Path=" +
                      QByteArray::fromStdString(dir.string()).toPercentEncoding("/").toStdString() +
                      "/a%FF\n"),
            std::string::npos)
            << info;
    }

    // A valid name goes to the trash as before.
    const OsPath sibling = pathToUtf8(pathFromUtf8((dir / "a\xEF\xBF\xBD").string()));
    EXPECT_TRUE(os::isQtName(sibling));
    OsPath inTrash;
    ASSERT_TRUE(os::moveToTrash(sibling, inTrash));
    EXPECT_TRUE(onDisk(dir).empty());
    unsetenv("XDG_DATA_HOME");
}

// A name that a Qt dialog shows with U+FFFD is taken only where no name on
// disk that is not UTF-8 shows the same.
TEST(OsFiles, ShownNamesWithReplacementCharacters) {
    const fs::path dir = test::tempDir() / "shown";
    test::writeFile(dir / "old\xE9.DBF", "latin-1");
    test::writeFile(dir / "caf\xE9" / "x.dbf", "in a latin-1 folder");
    test::writeFile(dir / "real" / "x\xEF\xBF\xBD.dbf", "a name that holds U+FFFD");
    const QString shown = QString::fromStdString(dir.string());
    const QString fffd(QChar::ReplacementCharacter);
    struct Case {
        QString name;
        std::optional<std::string> bytes;  // nothing: refused
    } cases[] = {
        {shown + "/old" + fffd + ".DBF", std::nullopt},
        {shown + "/caf" + fffd + "/x.dbf", std::nullopt},
        {shown + "/caf" + fffd + "/new.dbf", std::nullopt},
        {shown + "/real/x" + fffd + ".dbf", (dir / "real" / "x\xEF\xBF\xBD.dbf").string()},
        {shown + "/real/new" + fffd + ".dbf", (dir / "real" / "new\xEF\xBF\xBD.dbf").string()},
        {shown + QString::fromUtf8("/caf\xC3\xA9.dbf"), (dir / "caf\xC3\xA9.dbf").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<OsPath> path = os::fromShownQtName(c.name);
        ASSERT_EQ(path.has_value(), c.bytes.has_value());
        if (path) {
            EXPECT_EQ(path->bytes(), *c.bytes);
        }
    }
    // A name relative to the working folder is looked up there.
    test::CwdGuard here(dir);
    EXPECT_FALSE(os::fromShownQtName("old" + fffd + ".DBF").has_value());
    EXPECT_TRUE(os::fromShownQtName("new" + fffd + ".DBF").has_value());
}

// A file: address holds the name's bytes, whatever they are.
TEST(OsFiles, FileUrlKeepsEveryByte) {
    const struct {
        std::string path;
        const char* url;
    } cases[] = {
        {"/tmp/caf\xC3\xA9.html", "file:///tmp/caf%C3%A9.html"},
        {"/tmp/caf\xE9.html", "file:///tmp/caf%E9.html"},
        {"/tmp/\xD0\xBA\xD0\xBE\xD1\x82/a b#c%.txt",
         "file:///tmp/%D0%BA%D0%BE%D1%82/a%20b%23c%25.txt"},
        {"/a/./b/../c", "file:///a/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::fileUrl(pathToUtf8(pathFromUtf8(c.path))).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.url))
            << c.path;
}

// A program started on its own: its path and arguments reach it byte for
// byte, and a program that cannot start says why.
TEST(OsFiles, SpawnDetachedKeepsNamesAndTellsWhy) {
    const fs::path dir = test::tempDir() / "caf\xE9";
    const fs::path seen = dir / "seen";
    const fs::path program = test::writeFile(
        dir / "prog\xFF", "#!/bin/sh\nprintf '%s' \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"\n");
    fs::permissions(program, fs::perms::owner_all);
    const std::string argument = (dir / "arg\xE9 \xD0\xBA").string();
    ASSERT_EQ(os::spawn_detached({pathToUtf8(pathFromUtf8(program.string())),
                                  pathToUtf8(pathFromUtf8(argument)),
                                  pathToUtf8(pathFromUtf8(seen.string()))}),
              0);
    // The program runs on by itself; bounded, the test fails when it never comes.
    for (int i = 0; i < 600 && !fs::exists(seen); ++i) usleep(50 * 1000);
    EXPECT_EQ(test::readFile(seen), argument);

    const fs::path plain = test::writeFile(dir / "plain", "not a program");
    const struct {
        std::vector<OsPath> argv;
        int error;
    } failures[] = {
        {{}, ENOENT},
        {{pathToUtf8(pathFromUtf8((dir / "none").string()))}, ENOENT},
        {{pathToUtf8("zorv-no-such-program")}, ENOENT},
        {{pathToUtf8(pathFromUtf8(plain.string()))}, EACCES},
    };
    for (const auto& f : failures)
        EXPECT_EQ(os::spawn_detached(f.argv), f.error)
            << (f.argv.empty() ? std::string() : f.argv[0].bytes());
}

}  // namespace
}  // namespace zorv
