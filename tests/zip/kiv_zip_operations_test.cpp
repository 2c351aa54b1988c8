// Adding, extracting, deleting, copying and self-extractor conversion on the
// archive object, checked with the zip and unzip commands and python's
// zipfile; the record filling and the central directory copy.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "lib/zip/kiv_zip_dir_entry.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/runtime/cp1252.h"
#include "platform/zipdll/zip_records.h"
#include "tests/support/forged_archive.h"
#include "tests/support/raw_archive.h"
#include "tests/support/zorv_test.h"
#include "tests/zip/other_file_system.h"
#include "tests/zip/zip_reference.h"

// The folder whose entering fails, as when it was replaced by a file between
// the check and the use; empty: every chdir of the program goes through.
static std::string chdirFailsFor;

// Defined in the test program itself, so calls to chdir from the code under test and from
// std::filesystem::current_path resolve to this function instead of the C library's. The path is
// compared as text, so chdirFailsFor must hold exactly the string the caller passes; a trailing
// slash would already make it miss. errno is set because the failure path of a real chdir sets it
// too.
extern "C" int chdir(const char* path) noexcept {
    if (!chdirFailsFor.empty() && chdirFailsFor == path) {
        errno = ENOTDIR;
        return -1;
    }
    // The system call is made directly, since a call to chdir here would come back to this
    // function without end. syscall returns -1 and sets errno on failure, which keeps the contract
    // for paths that are not intercepted.
    return static_cast<int>(::syscall(SYS_chdir, path));
}

namespace zorv {
namespace {
namespace fs = std::filesystem;
using test::RawEntry;
using test::readFile;
using test::tempDir;
using test::writeFile;

// Stands in for the window that owns an archive object and receives its three kinds of callback.
// It only records what it is told, apart from two switches a test can set: onEnd runs code in the
// middle of an operation, and stopAt makes the answer to one progress event a request to stop.
struct Owner : Window, KivZipMessageOwner, KivZipDirUpdateOwner, KivZipProgressOwner {
    QWidget* widget() const override { return nullptr; }
    Value OnKivZipMessage(int32_t code, const std::string& text) override {
        messages.emplace_back(code, text);
        return Value();
    }
    Value OnKivZipDirUpdate() override {
        ++dirUpdates;
        return Value();
    }
    // The event, text and value are joined with single spaces, so an event without text shows two
    // in a row: "TOTALFILES  3", but "NEW src\a.txt 3000". The event is recorded before onEnd
    // runs, so the hook can look back through progress and find out which file has just ended. The
    // return value is true only for the event named in stopAt.
    Value OnKivZipProgress(const Symbol& event, const std::string& text, uint32_t value) override {
        progress.push_back(event.name() + " " + text + " " + std::to_string(value));
        if (event.name() == "END" && onEnd) onEnd();
        return Value(stopAt == event.name());
    }
    /// Runs at each end of a file's progress.
    std::function<void()> onEnd;
    /// The progress event answered with a stop; empty: none.
    std::string stopAt;
    // Pairs of code and text in order of arrival. A test that is interested in one operation
    // clears the list just before it, because opening the archive may already have reported
    // something.
    std::vector<std::pair<int32_t, std::string>> messages;
    std::vector<std::string> progress;
    // A running count that is not reset between operations; a test notes it first and compares the
    // difference.
    int dirUpdates = 0;
};

int sh(const std::string& c) {
    return std::system(c.c_str());
}

// Reads four bytes, lowest first, as the zip format stores its numbers. The uint8_t casts keep a
// byte above 0x7F from being sign-extended over the others, and the top byte is widened to
// uint32_t before the shift by 24 so that it cannot overflow an int. The caller must make sure
// that at + 3 lies inside the string.
uint32_t get32(const std::string& b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The entry names exactly as stored, read by python's zipfile.
std::vector<std::string> storedNames(const fs::path& archive) {
    const fs::path list = tempDir() / "stored-names.txt";
    // The names go through a file instead of the standard output, one per line, in the order of
    // the central directory. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value; if python fails, the comparison in the calling test is likely to fail
    // as well.
    EXPECT_TRUE(
        test::runPython("import sys, zipfile\n"
                        "names = zipfile.ZipFile(sys.argv[1]).namelist()\n"
                        "open(sys.argv[2], 'w').write(''.join(n + '\\n' for n in names))\n",
                        {pathFromUtf8(archive.string()), list.string()}));
    std::vector<std::string> out;
    std::istringstream lines(readFile(list));
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
}

// Sorted because a directory iterator gives no fixed order. Dot files and subfolders are included,
// so a temporary file left behind by an operation shows up as an extra name in the comparisons.
std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

bool unzipPresent() {
    return sh("command -v unzip > /dev/null") == 0;
}

// Gives the names as the library lists them, in contrast to storedNames, which reads them from the
// file by other means. The contents are counted from 1 to FilesCount inclusive, not from 0. An
// archive without entries gives an empty vector.
std::vector<std::string> names(const KivZipFile& zip) {
    std::vector<std::string> out;
    for (uint32_t i = 1; i <= zip.FilesCount(); ++i)
        out.push_back(zip.Contents()->Get(i).as<KivZipDirEntry>()->FileName());
    return out;
}

// Gives each test its own temporary folder as the current one, with three small source files below
// src, and a recording owner that the archive objects opened in the test share. Tests can
// therefore name sources as "src/a.txt" and run zip and unzip with relative paths.
class ZipOperations : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tempDir();
        // Taken before the change of folder so that TearDown can go back; extractions and tests
        // move the current folder around, and the next test should not start inside this one's
        // folder.
        previous_ = fs::current_path();
        fs::current_path(dir_);
        owner_ = std::make_shared<Owner>();
        // The sizes matter to the tests: 3000, 8 and 1 bytes, which is the total of 3009 that the
        // progress of an Add of src must report.
        writeFile(dir_ / "src/a.txt", std::string(3000, 'a'));
        writeFile(dir_ / "src/b.csv", "1;2\n3;4\n");
        writeFile(dir_ / "src/c.txt", "c");
    }
    void TearDown() override { fs::current_path(previous_); }
    // Makes an archive object reporting to owner_. The file need not exist: tests open a name that
    // is still free and then create the archive with Add.
    std::shared_ptr<KivZipFile> open(const fs::path& archive) {
        auto zip = KivZipFile::create(Value(), Value(std::static_pointer_cast<Window>(owner_)));
        zip->Unattended(true);
        // Set last, because naming the archive also lists it: tests read ErrCode, names and the
        // owner's messages straight after open. The owner and the unattended mode must be in place
        // by then.
        zip->FileName(Value(archive.string()));
        return zip;
    }
    // Fills the selection for the next operation. The names are copied into std::string values, so
    // c_str() of a temporary is fine as an argument: it lives until the end of the calling
    // statement. An operation may empty the selection, so it is set again before each one.
    static void files(KivZipFile& zip, std::initializer_list<const char*> list) {
        auto a = std::make_shared<KivArray>();
        for (const char* n : list) a->Add(Value(std::string(n)));
        zip.FilesArg(Value(a));
    }
    fs::path dir_, previous_;
    std::shared_ptr<Owner> owner_;
};

TEST_F(ZipOperations, RecordsAreFilledRowByRow) {
    auto zip = open(dir_ / "r.zip");
    zipdll::ZipCmd z;
    zip->SetZipParams(z, "arc.zip");
    EXPECT_EQ(z.version, 154u);
    EXPECT_EQ(z.word56, 1u);
    EXPECT_EQ(z.add, 1u);
    EXPECT_FALSE(z.password);
    EXPECT_EQ(z.encrypt, 0u);
    EXPECT_EQ(z.level, 9u);
    EXPECT_EQ(z.noDirEntries, 1u);
    EXPECT_EQ(z.junkDirNames, 1u);
    EXPECT_EQ(z.archive, pathToUtf8("arc.zip"));
    EXPECT_NE(z.handle, 0u);
    // Freshen and Update are both switched on to see which one wins: the record must come out with
    // update 1 and freshen 0. The other options flip fields that were 1 in the first filling.
    zip->AddOptions.Freshen(true);
    zip->AddOptions.Update(true);
    zip->AddOptions.DirNames(true);
    zip->AddOptions.SeparateDirs(true);
    zip->Trace(Value(true));
    zip->Password("pw");
    // A level of 12 lies above the highest one, 9, and the record must still say 9.
    zip->CompressionLevel(Value(12));
    // The same record is filled a second time on purpose. Fields such as noDirEntries and
    // junkDirNames held 1 from the first filling, so they only become 0 if SetZipParams writes
    // them in both cases instead of only when an option is on.
    zip->SetZipParams(z, "arc.zip");
    EXPECT_EQ(z.update, 1u);
    EXPECT_EQ(z.freshen, 0u);
    EXPECT_EQ(z.verbose, 1u);
    EXPECT_EQ(z.trace, 1u);
    EXPECT_EQ(z.password.value_or(""), "pw");
    EXPECT_EQ(z.encrypt, 1u);
    EXPECT_EQ(z.level, 9u);
    EXPECT_EQ(z.noDirEntries, 0u);
    EXPECT_EQ(z.junkDirNames, 0u);

    zipdll::UnzipCmd u;
    zip->ExtractOptions.Freshen(true);
    zip->ExtractOptions.Update(true);
    zip->ExtractOptions.Test(true);
    zip->SetUnZipParams(u, "arc.zip");
    EXPECT_EQ(u.version, 152u);
    EXPECT_EQ(u.word40, 1u);
    EXPECT_EQ(u.word144, 7u);
    EXPECT_EQ(u.test, 1u);
    EXPECT_EQ(u.verbose, 1u);
    EXPECT_EQ(u.password.value_or(""), "pw");
    zip->Password("");
    // u still holds the password from the filling before, so this shows that SetUnZipParams also
    // takes a value out of the record, not only puts one in.
    zip->SetUnZipParams(u, "arc.zip");
    EXPECT_FALSE(u.password);
}

TEST_F(ZipOperations, AddExtractDeleteAndCopy) {
    auto zip = open(dir_ / "new.zip");
    // An operation with nothing selected is refused with a code of its own, 10301 for Add and
    // 10401 for Delete further down. That differs from a selection that matches nothing, which
    // counts as a run that handled 0 files.
    files(*zip, {});
    EXPECT_FALSE(zip->Add());
    EXPECT_EQ(zip->ErrCode(), 10301);
    zip->AddOptions.DirNames(true);
    zip->AddOptions.RecurseDirs(true);
    files(*zip, {"src"});
    EXPECT_TRUE(zip->Add());
    EXPECT_EQ(zip->FilesOperated(), 3u);
    // The object lists the names with "\" between folder and file, although the sources lie on a
    // file system that uses "/". The pattern for Delete below is written the same way.
    EXPECT_EQ(names(*zip), (std::vector<std::string>{"src\\a.txt", "src\\b.csv", "src\\c.txt"}));
    EXPECT_EQ(sh("unzip -tq new.zip > /dev/null"), 0);
    // progress in order, sizes adding up
    ASSERT_GE(owner_->progress.size(), 2u);
    // Two spaces, since this event carries no text. The totals come before the first file: 3
    // files, then 3000 + 8 + 1 = 3009 bytes, then the first NEW with that file's own size.
    EXPECT_EQ(owner_->progress[0], "TOTALFILES  3");
    EXPECT_EQ(owner_->progress[1], "TOTALSIZE  3009");
    EXPECT_EQ(owner_->progress[2], "NEW src\\a.txt 3000");

    fs::create_directories(dir_ / "out");
    zip->ExtractDir(Value((dir_ / "out").string()));
    zip->ExtractOptions.DirNames(true);
    files(*zip, {"*.*"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(zip->FilesOperated(), 3u);
    EXPECT_EQ(readFile(dir_ / "out/src/b.csv"), "1;2\n3;4\n");
    EXPECT_FALSE(zip->Extract());  // FilesArg was emptied

    // Add and Extract may have caused updates already, so the count is kept as a base. The delete
    // of two files must raise it by exactly one, and the delete that matches nothing must leave it
    // there, as the directory did not change.
    const int updates = owner_->dirUpdates;
    files(*zip, {"src\\*.txt"});
    EXPECT_TRUE(zip->Delete());
    EXPECT_EQ(zip->FilesOperated(), 2u);
    EXPECT_EQ(names(*zip), std::vector<std::string>{"src\\b.csv"});
    EXPECT_EQ(owner_->dirUpdates, updates + 1);
    // A pattern without a match is no failure: Delete returns true, and only FilesOperated, now 0,
    // tells that nothing was removed.
    files(*zip, {"nothing"});
    EXPECT_TRUE(zip->Delete());
    EXPECT_EQ(zip->FilesOperated(), 0u);
    EXPECT_EQ(owner_->dirUpdates, updates + 1);
    files(*zip, {});
    EXPECT_FALSE(zip->Delete());
    EXPECT_EQ(zip->ErrCode(), 10401);

    EXPECT_TRUE(zip->Copy(FileSpec((dir_ / "copy.zip").string())));
    EXPECT_EQ(readFile(dir_ / "copy.zip"), readFile(dir_ / "new.zip"));
}

// `printf x | zip stdin.zip -`: the sizes were unknown while zip wrote, so a
// 64-bit end record and its locator stand between the directory and the
// plain end record, whose fields are all valid.
TEST_F(ZipOperations, ArchiveOfTheZipCommandFromStandardInput) {
    const char* hex =
        "504b03042d0000000000378f915d8316dc8cffffffffffffffff010014002d01001000010000000000000001"
        "000000000000007850"
        "4b01021e032d0000000000378f915d8316dc8c01000000010000000100000000000000010000008011000000"
        "002d504b06062c000000000000001e032d00000000000000000001000000000000000100000000000000"
        "2f000000000000003400000000000000504b06070000000063000000000000000100000050"
        "4b050600000000010001002f000000340000000000";
    // Two digits make one byte, so the 394 digits give the 197 bytes checked next. That check
    // makes a slip in the text above show up as such, and not as a puzzling error of the reader.
    std::string bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes += char(std::stoi(std::string(p, 2), nullptr, 16));
    ASSERT_EQ(bytes.size(), 197u);
    auto zip = open(writeFile(dir_ / "stdin.zip", bytes));
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    // The extra records between directory and end must not be taken for a sign of damage. Opening
    // gives no message, and the state below says neither that the directory was moved nor that
    // anything stands in front of the archive.
    EXPECT_TRUE(owner_->messages.empty());
    EXPECT_EQ(names(*zip), std::vector<std::string>{"-"});
    EXPECT_FALSE(zip->state().lCentralDirMoved);
    EXPECT_EQ(zip->state().nSFXOffset, 0u);

    fs::create_directories(dir_ / "out");
    zip->ExtractDir(Value((dir_ / "out").string()));
    files(*zip, {"-"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(zip->FilesOperated(), 1u);
    EXPECT_EQ(readFile(dir_ / "out/-"), "x");
    EXPECT_TRUE(owner_->messages.empty());
}

TEST_F(ZipOperations, ExtractEntersTheExtractFolderOrStops) {
    ASSERT_EQ(sh("cd src && zip -q ../arc.zip b.csv"), 0);
    // An ANSI folder name: entered as the folder the check found.
    fs::create_directories(dir_ / "uit\u00e9");
    auto zip = open(dir_ / "arc.zip");
    // The library's text has one byte, E9, for the letter that the folder's name on disk holds in
    // UTF-8 as two. The extraction works only if the name is converted before the folder is
    // checked and entered.
    zip->ExtractDir(Value((dir_ / "uit").string() + "\xE9"));
    files(*zip, {"*.*"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(zip->FilesOperated(), 1u);
    EXPECT_EQ(readFile(dir_ / "uit\u00e9/b.csv"), "1;2\n3;4\n");

    // No folder named: the current one.
    fs::create_directories(dir_ / "here");
    // Changed before ExtractDir is set to nothing, so that the current folder is one where no
    // b.csv exists yet and the file found there can only come from this extraction.
    fs::current_path(dir_ / "here");
    zip->ExtractDir(Value(std::string()));
    files(*zip, {"*.*"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(zip->FilesOperated(), 1u);
    EXPECT_EQ(readFile(dir_ / "here/b.csv"), "1;2\n3;4\n");

    // A folder named but not there when the extraction starts: an error,
    // nothing extracted anywhere.
    writeFile(dir_ / "a-file", "x");
    fs::create_directories(dir_ / "removed");
    fs::create_directories(dir_ / "replaced");
    fs::create_directories(dir_ / "cwd");
    // One way in which a folder that was named cannot be entered. enteringFails is for a folder
    // that still exists, where only the chdir made by the extraction is to fail.
    struct Case {
        const char* what;
        fs::path folder;
        bool enteringFails;
    };
    const Case cases[] = {
        {"never made", dir_ / "never", false},
        {"removed after the check", dir_ / "removed", false},
        {"a file", dir_ / "a-file", false},
        {"replaced after the check", dir_ / "replaced", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty folder as the current one: if the extraction went on after the failure, b.csv
        // would land here and be found by the walk at the end.
        fs::current_path(dir_ / "cwd");
        zip->ExtractDir(Value(c.folder.string()));
        // The order is the point of these cases. ExtractDir is given the folder while it still
        // exists, and only afterwards is it removed or made impossible to enter, so Extract itself
        // has to notice.
        if (c.folder.filename() == "removed") fs::remove(c.folder);
        if (c.enteringFails) chdirFailsFor = c.folder.string();
        files(*zip, {"*.*"});
        owner_->messages.clear();
        const bool extracted = zip->Extract();
        // Cleared before any expectation, because the hook acts on the whole process and later
        // changes of folder in the test must go through.
        chdirFailsFor.clear();
        EXPECT_FALSE(extracted);
        EXPECT_EQ(zip->FilesOperated(), 0u);
        EXPECT_FALSE(zip->Processing());
        const std::string text = "Error - cannot enter " + c.folder.string();
        EXPECT_NE(zip->ErrCode(), 0);
        EXPECT_EQ(zip->Message(), text);
        // Exactly one message, with code 0, although ErrCode is not 0: for this failure the owner
        // gets the text but not the object's code.
        EXPECT_EQ(owner_->messages, (std::vector<std::pair<int32_t, std::string>>{{0, text}}));
    }
    // b.csv only where it was extracted before
    std::vector<fs::path> extracted;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        if (e.path().filename() == "b.csv") extracted.push_back(e.path());
    std::sort(extracted.begin(), extracted.end());
    // here and the folder with the accent come from the two good extractions and src holds the
    // original. A fourth path would mean that one of the failing cases wrote something. The list
    // is sorted because the walk has no fixed order.
    EXPECT_EQ(extracted, (std::vector<fs::path>{dir_ / "here/b.csv", dir_ / "src/b.csv",
                                                dir_ / "uit\u00e9/b.csv"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "replaced"));
}

// The target archive and the backend's own temporary file are never taken
// as sources, however the selection reads; with Move they stay too.
TEST_F(ZipOperations, TheArchiveIsNeverItsOwnSource) {
    struct Case {
        const char* what;
        bool move;
        bool tempInFolder;
    };
    const Case cases[] = {
        {"add", false, false},
        {"move", true, false},
        {"move with the temporary folder in the selection", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, since a move empties it and its files would be missing
        // from the next one.
        const fs::path folder = dir_ / ("sel" + std::to_string(++n));
        fs::create_directories(folder);
        // The archive starts with one entry, c.txt, which must survive the Add. It lies in the
        // very folder that is selected, so the mask below matches the archive too.
        ASSERT_EQ(sh("cd src && zip -q -X " + (folder / "arc.zip").string() + " c.txt"), 0);
        writeFile(folder / "one.txt", "one");
        writeFile(folder / "two.txt", "two");
        auto zip = open(folder / "arc.zip");
        zip->AddOptions.Move(c.move);
        // With System the walk takes dot files too, as the temporary file is.
        zip->AddOptions.System(true);
        // Puts the temporary file where the mask looks for sources. If it were taken,
        // FilesOperated would be above 2 or a strange name would be stored; if it were left over,
        // folderNames would show it.
        if (c.tempInFolder) zip->TempDir(folder.string());
        files(*zip, {(folder / "*.*").string().c_str()});
        EXPECT_TRUE(zip->Add());
        EXPECT_EQ(zip->FilesOperated(), 2u);
        EXPECT_EQ(storedNames(folder / "arc.zip"),
                  (std::vector<std::string>{"c.txt", "one.txt", "two.txt"}));
        EXPECT_EQ(sh("unzip -tq " + (folder / "arc.zip").string() + " > /dev/null"), 0);
        // After a move the archive stands alone, as both sources are stored and deleted; without
        // the move they stay beside it. The archive must be there either way: had it been treated
        // as a source, the move would have deleted it.
        const std::vector<std::string> left =
            c.move ? std::vector<std::string>{"arc.zip"}
                   : std::vector<std::string>{"arc.zip", "one.txt", "two.txt"};
        EXPECT_EQ(folderNames(folder), left);
    }
}

// A temporary folder on another file system: Add and Delete still replace
// the archive, and no temporary file is left on either side.
TEST_F(ZipOperations, TempDirOnAnotherFileSystem) {
    test::OtherFileSystem other(dir_ / "othertmp", 4u << 20, false);
    // The second file system cannot be set up on every machine. An empty path says so, and the
    // test is then skipped with the reason instead of failing.
    if (other.path().empty()) GTEST_SKIP() << other.reason();
    fs::create_directories(dir_ / "arcs");
    const fs::path archive = dir_ / "arcs/t.zip";
    auto zip = open(archive);
    zip->TempDir(other.path().string());
    files(*zip, {"src/a.txt", "src/b.csv", "src/c.txt"});
    EXPECT_TRUE(zip->Add());
    EXPECT_EQ(zip->FilesOperated(), 3u) << zip->Message();
    // Read through a second object, so that the names come from the file on disk and not from what
    // the first object remembers. A plain rename cannot cross file systems, so this shows that the
    // new archive really arrived.
    EXPECT_EQ(names(*open(archive)), (std::vector<std::string>{"a.txt", "b.csv", "c.txt"}));
    files(*zip, {"b.csv"});
    EXPECT_TRUE(zip->Delete());
    EXPECT_EQ(zip->FilesOperated(), 1u) << zip->Message();
    EXPECT_EQ(names(*open(archive)), (std::vector<std::string>{"a.txt", "c.txt"}));
    if (unzipPresent()) {
        EXPECT_EQ(sh("unzip -tq " + archive.string() + " > /dev/null"), 0);
    }
    EXPECT_EQ(folderNames(dir_ / "arcs"), std::vector<std::string>{"t.zip"});
    EXPECT_TRUE(fs::is_empty(other.path()));
}

// A full file system, whether the new archive is written beside the old one
// or copied there from another file system: the old archive stays as it
// was, no temporary file is left on either side, and the failure is the
// object's ErrCode and Message.
TEST_F(ZipOperations, AFullFileSystemKeepsTheOldArchive) {
    test::OtherFileSystem small(dir_ / "small", 64 * 1024, true);
    if (small.path().empty()) GTEST_SKIP() << small.reason();
    std::string noise(200000, '\0');
    uint32_t x = 12345;
    // Noise that hardly compresses: the 200,000 bytes must stay larger than the 64 KiB file system
    // after deflating, or nothing would fill up. The unsigned product wraps, and the top byte is
    // taken because the low bits of such a generator repeat quickly. The fixed start value gives
    // the same bytes in each run.
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    writeFile(dir_ / "src/noise.bin", noise);
    fs::create_directories(dir_ / "tmp");
    for (const bool tempElsewhere : {false, true}) {
        SCOPED_TRACE(tempElsewhere ? "copied from another file system" : "written beside");
        const fs::path archive = small.path() / "arc.zip";
        // Clears away the archive of the round before; in the first round there is none, and
        // remove then just returns false.
        fs::remove(archive);
        ASSERT_EQ(sh("cd src && zip -q -X " + archive.string() + " c.txt"), 0);
        const std::string before = readFile(archive);
        auto zip = open(archive);
        if (tempElsewhere) zip->TempDir((dir_ / "tmp").string());
        files(*zip, {"src/noise.bin"});
        owner_->messages.clear();
        // True although nothing was added: Add tells that it ran, and the failure has to be read
        // from FilesOperated, ErrCode and Message.
        EXPECT_TRUE(zip->Add());
        EXPECT_EQ(zip->FilesOperated(), 0u);
        // Compared inside EXPECT_TRUE so that a failure does not print the two archives' binary
        // contents.
        EXPECT_TRUE(readFile(archive) == before) << "the old archive changed";
        const std::string full = archive.string() + ": " + std::strerror(ENOSPC);
        EXPECT_EQ(zip->ErrCode(), 3);
        EXPECT_EQ(zip->Message(), full);
        EXPECT_TRUE(std::any_of(owner_->messages.begin(), owner_->messages.end(),
                                [&](const auto& m) { return m.second == full; }))
            << (owner_->messages.empty() ? std::string("no message")
                                         : owner_->messages.back().second);
        EXPECT_EQ(folderNames(small.path()), std::vector<std::string>{"arc.zip"});
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    }
}

// Every failure of Add, Delete and Extract is the object's ErrCode and
// Message (the backend's code and text), besides the owner's message.
TEST_F(ZipOperations, EveryFailureSetsErrCodeAndMessage) {
    writeFile(dir_ / "a-file", "x");
    const std::string archive = (dir_ / "arc.zip").string();
    // A path below a plain file can never be a folder, whoever runs the test. Creating a file
    // there fails with ENOTDIR, which is the reason the first of these messages ends with.
    const std::string noTemp = (dir_ / "a-file/tmp").string();
    // One failing operation. operation is a pointer to the member to call, tempDir, extractDir and
    // stopAt stay empty where the case does not use them, and operated is what FilesOperated must
    // say in spite of the failure: 1 for the case with a missing source, since the other source is
    // still added.
    struct Case {
        const char* what;
        bool (KivZipFile::*operation)();
        std::vector<const char*> names;
        std::string tempDir, extractDir, stopAt;
        int32_t code;
        std::string message;  // a prefix of it
        uint32_t operated;
    };
    const Case cases[] = {
        {"add, a source gone",
         &KivZipFile::Add,
         {"src/c.txt", "src/gone.txt"},
         "",
         "",
         "",
         1,
         "File not found: src/gone.txt",
         1},
        {"add, no temporary file",
         &KivZipFile::Add,
         {"src/c.txt"},
         noTemp,
         "",
         "",
         3,
         noTemp + ": cannot create a temporary file: " + std::strerror(ENOTDIR),
         0},
        {"add, stopped",
         &KivZipFile::Add,
         {"src/c.txt"},
         "",
         "",
         "NEW",
         9,
         archive + ": stopped, the archive is unchanged",
         0},
        {"delete, no temporary file",
         &KivZipFile::Delete,
         {"a.txt"},
         noTemp,
         "",
         "",
         3,
         noTemp + ": cannot create a temporary file",
         0},
        {"delete, stopped",
         &KivZipFile::Delete,
         {"a.txt"},
         "",
         "",
         "NEW",
         9,
         archive + ": stopped, the archive is unchanged",
         0},
        {"extract, stopped",
         &KivZipFile::Extract,
         {"*.*"},
         "",
         "out",
         "NEW",
         9,
         archive + ": stopped after 0 files",
         0},
        {"extract, a file where its folder goes",
         &KivZipFile::Extract,
         {"src/a.txt"},
         "",
         "blocked",
         "",
         3,
         "src/a.txt: cannot enter its folder",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::current_path(dir_);
        fs::remove(archive);
        // Two runs of zip give three entries: src/a.txt and src/b.csv with their folder, then
        // a.txt without it, because -j drops the path. The delete cases use the bare a.txt and the
        // blocked extraction uses src/a.txt.
        ASSERT_EQ(sh("zip -q -X arc.zip src/a.txt src/b.csv && zip -q -X -j arc.zip src/a.txt"), 0);
        // Must come before the next two lines. Removing the folder afterwards would also remove
        // the plain file blocked/src, which keeps src/a.txt from getting its folder in the last
        // case.
        if (!c.extractDir.empty()) fs::remove_all(dir_ / c.extractDir);
        fs::create_directories(dir_ / "out");
        writeFile(dir_ / "blocked/src", "a file, not a folder");
        auto zip = open(archive);
        zip->TempDir(c.tempDir);
        zip->ExtractOptions.DirNames(true);
        if (!c.extractDir.empty()) zip->ExtractDir(Value((dir_ / c.extractDir).string()));
        std::vector<std::string> list(c.names.begin(), c.names.end());
        auto a = std::make_shared<KivArray>();
        for (const auto& n : list) a->Add(Value(n));
        zip->FilesArg(Value(a));
        owner_->messages.clear();
        // Set only around the call and cleared right after it. The event NEW comes at the start of
        // a file, so a stop there ends the operation before any file is done, hence "stopped after
        // 0 files".
        owner_->stopAt = c.stopAt;
        // Add and Delete tell that they ran; an extraction that failed is FALSE.
        EXPECT_EQ(((*zip).*c.operation)(), c.operation != &KivZipFile::Extract);
        owner_->stopAt.clear();
        EXPECT_EQ(zip->FilesOperated(), c.operated);
        EXPECT_EQ(zip->ErrCode(), c.code) << zip->Message();
        // Only the beginning is compared, because some cases leave out the end of the text, such
        // as the system's own reason.
        EXPECT_EQ(zip->Message().substr(0, c.message.size()), c.message);
        EXPECT_TRUE(std::any_of(
            owner_->messages.begin(), owner_->messages.end(),
            [&](const auto& m) { return m.first == zip->ErrCode() && m.second == zip->Message(); }))
            << "the owner was told otherwise";
    }
}

// A move deletes what it added; a source that cannot be deleted (a file
// mounted over) is not counted as moved and is named in a message.
TEST_F(ZipOperations, AMoveCountsOnlyTheSourcesItDeleted) {
    const fs::path held = dir_ / "held.txt";
    writeFile(held, "held");
    writeFile(dir_ / "free.txt", "free");
    writeFile(dir_ / "cover.txt", "cover");
    // Keeps held.txt from being deleted by mounting cover.txt over it. Deleting it then fails with
    // EBUSY, while the rest of the move goes on as usual.
    test::HeldFile hold(held, dir_ / "cover.txt");
    if (!hold.held()) GTEST_SKIP() << hold.reason();
    auto zip = open(dir_ / "mv.zip");
    zip->AddOptions.Move(true);
    files(*zip, {held.c_str(), (dir_ / "free.txt").c_str()});
    EXPECT_TRUE(zip->Add());
    // Looked at while the file is still held, then the hold is released before the expectations.
    // Both sources are in the archive, but only free.txt was also deleted, so FilesOperated is 1
    // and not 2.
    const bool heldStays = fs::exists(held);
    hold.release();
    EXPECT_TRUE(heldStays);
    EXPECT_FALSE(fs::exists(dir_ / "free.txt"));
    EXPECT_EQ(storedNames(dir_ / "mv.zip"), (std::vector<std::string>{"held.txt", "free.txt"}));
    EXPECT_EQ(zip->FilesOperated(), 1u);
    const std::string text =
        held.string() + ": added, but not deleted (" + std::strerror(EBUSY) + ")";
    EXPECT_EQ(zip->ErrCode(), 3);
    EXPECT_EQ(zip->Message(), text);
    EXPECT_TRUE(std::any_of(owner_->messages.begin(), owner_->messages.end(),
                            [&](const auto& m) { return m.second == text; }));
}

// An archive reached through symbolic links: Add and Delete replace the
// file the links lead to, and the links stay, as zip does.
TEST_F(ZipOperations, AnArchiveReachedThroughALink) {
    fs::create_directories(dir_ / "real");
    fs::create_directories(dir_ / "links");
    ASSERT_EQ(sh("zip -q -X -j real/arc.zip src/c.txt"), 0);
    // A relative target is resolved from the folder of the link, so this leads from links to real.
    // again.zip points to this link by its full path, which makes a chain of two with both kinds
    // of target.
    fs::create_symlink("../real/arc.zip", dir_ / "links/arc.zip");
    fs::create_symlink(dir_ / "links/arc.zip", dir_ / "links/again.zip");
    auto zip = open(dir_ / "links/again.zip");
    files(*zip, {"src/a.txt"});
    EXPECT_TRUE(zip->Add());
    EXPECT_EQ(zip->FilesOperated(), 1u) << zip->Message();
    EXPECT_EQ(storedNames(dir_ / "real/arc.zip"), (std::vector<std::string>{"c.txt", "a.txt"}));
    zip = open(dir_ / "links/arc.zip");
    files(*zip, {"c.txt"});
    EXPECT_TRUE(zip->Delete());
    EXPECT_EQ(zip->FilesOperated(), 1u) << zip->Message();
    EXPECT_EQ(storedNames(dir_ / "real/arc.zip"), std::vector<std::string>{"a.txt"});
    // A new archive renamed onto the name that was opened would have replaced the link by a plain
    // file and left real/arc.zip unchanged. Both links still being links, together with the names
    // read from real, shows that this did not happen.
    EXPECT_TRUE(fs::is_symlink(dir_ / "links/arc.zip"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "links/again.zip"));
    EXPECT_EQ(folderNames(dir_ / "links"), (std::vector<std::string>{"again.zip", "arc.zip"}));
    EXPECT_EQ(folderNames(dir_ / "real"), std::vector<std::string>{"arc.zip"});
}

// ".." in a source name is resolved against the folder in front of it, so
// that the name stored is the file's own: "sub/../a.txt" is "a.txt".
TEST_F(ZipOperations, DotDotInASourceNameIsResolved) {
    writeFile(dir_ / "top/a.txt", "top");
    writeFile(dir_ / "top/sub/a.txt", "sub");
    fs::current_path(dir_ / "top");
    struct Case {
        std::vector<const char*> sources;
        std::vector<std::string> stored;
    };
    // In the first case "sub/.." cancels out and leaves a.txt beside sub/a.txt. In the second "."
    // is dropped and "x/.." cancels out. In the third the leading ".." has no folder in front of
    // it to cancel, so it is left out of the stored name and the rest becomes top/a.txt.
    const Case cases[] = {
        {{"sub/../a.txt", "sub/a.txt"}, {"a.txt", "sub/a.txt"}},
        {{"sub/./x/../a.txt"}, {"sub/a.txt"}},
        {{"../top/sub/../a.txt"}, {"top/a.txt"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sources[0]);
        // The path "sub/./x/../a.txt" passes through x, which has to exist for the file system to
        // follow it.
        fs::create_directories(dir_ / "top/sub/x");
        const fs::path archive = dir_ / ("dd" + std::to_string(++n) + ".zip");
        auto zip = open(archive);
        zip->AddOptions.DirNames(true);
        auto a = std::make_shared<KivArray>();
        for (const char* s : c.sources) a->Add(Value(std::string(s)));
        zip->FilesArg(Value(a));
        EXPECT_TRUE(zip->Add());
        EXPECT_EQ(storedNames(archive), c.stored);
    }
    // A move of both takes both, and each comes back to its own place.
    auto zip = open(dir_ / "move.zip");
    zip->AddOptions.DirNames(true);
    zip->AddOptions.Move(true);
    // Two different files with the same last name. Were ".." just dropped from the first, both
    // would be stored as sub/a.txt, and the move would delete a file whose content could not be
    // brought back. The contents "top" and "sub" checked at the end tell them apart.
    files(*zip, {"sub/../a.txt", "sub/a.txt"});
    EXPECT_TRUE(zip->Add());
    EXPECT_EQ(zip->FilesOperated(), 2u);
    EXPECT_FALSE(fs::exists(dir_ / "top/a.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "top/sub/a.txt"));
    zip->ExtractOptions.DirNames(true);
    files(*zip, {"*.*"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(readFile(dir_ / "top/a.txt"), "top");
    EXPECT_EQ(readFile(dir_ / "top/sub/a.txt"), "sub");
}

// A plain archive of 65,535 entries (no 64-bit records: the count fits) lists
// and extracts.
TEST_F(ZipOperations, AnArchiveOf65535Entries) {
    ASSERT_TRUE(
        test::runPython("import sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                        "    for i in range(65535):\n"
                        "        z.writestr('e%05d' % i, str(i))\n",
                        {(dir_ / "full.zip").string()}));
    auto zip = open(dir_ / "full.zip");
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    ASSERT_EQ(zip->FilesCount(), 65535u);
    // The numbering starts at 0, so the last of the 65,535 entries is e65534. Reaching it shows
    // that the listing did not stop early or treat the count as the 0xFFFF marker for a 64-bit
    // record.
    EXPECT_EQ(names(*zip).back(), "e65534");
    fs::create_directories(dir_ / "out");
    zip->ExtractDir(Value((dir_ / "out").string()));
    // One entry from the far end and one from near the start, asked for in the opposite of their
    // stored order. Each holds its own number as text, so "7" in e00007 also proves that the data
    // belongs to the name.
    files(*zip, {"e65534", "e00007"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(zip->FilesOperated(), 2u) << zip->Message();
    EXPECT_EQ(readFile(dir_ / "out/e65534"), "65534");
    EXPECT_EQ(readFile(dir_ / "out/e00007"), "7");
}

// 2,000 entries with as many forged end records in the comment as it holds,
// each naming the real directory: extracting and testing take every entry.
TEST_F(ZipOperations, ExtractAndTestPastForgedEndRecords) {
    // An archive comment can hold 65,535 bytes, and an end record takes 22, so the division puts
    // 2978 forged ones into it. A reader that searches backwards for the end record meets these
    // before the real one.
    const test::ForgedArchive a =
        test::archiveWithForgedEndRecords(2000, 0xFFFF / zipdll::kEndRecordSize);
    auto zip = open(writeFile(dir_ / "forged.zip", a.bytes));
    ASSERT_EQ(zip->FilesCount(), 2000u) << zip->Message();
    fs::create_directories(dir_ / "out");
    zip->ExtractDir(Value((dir_ / "out").string()));
    files(*zip, {"*.*"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(zip->FilesOperated(), 2000u) << zip->Message();
    EXPECT_EQ(folderNames(dir_ / "out").size(), 2000u);
    EXPECT_TRUE(fs::exists(dir_ / "out/e01999.txt"));
    // A test run reports its entries as an extraction does, so FilesOperated has to reach 2000
    // again.
    zip->ExtractOptions.Test(true);
    files(*zip, {"*.*"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(zip->FilesOperated(), 2000u) << zip->Message();
}

// Names read from the disk keep a "\" as part of the name; the caller's
// patterns read it as a folder separator.  Messages of the backend name files
// with "/" as the file system does.
TEST_F(ZipOperations, BackslashesInNamesAndPathsInMessages) {
    writeFile(dir_ / "bs/a\\b.txt", "ab");
    writeFile(dir_ / "bs/c.txt", "c");
    struct Case {
        std::string pattern;
        bool dirNames;
        std::vector<std::string> stored;
    };
    // The first pattern uses "/" and stores bare names; the others use "\" as the caller's
    // separator. In the stored names the two stay distinct: "bs/a\b.txt" has one folder, bs, and a
    // file whose name contains a backslash.
    const Case cases[] = {
        {(dir_ / "bs/*.txt").string(), false, {"a\\b.txt", "c.txt"}},
        {"bs\\*.txt", true, {"bs/a\\b.txt", "bs/c.txt"}},
        {"bs\\c.txt", true, {"bs/c.txt"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const fs::path archive = dir_ / ("bs" + std::to_string(++n) + ".zip");
        auto zip = open(archive);
        zip->AddOptions.DirNames(c.dirNames);
        files(*zip, {c.pattern.c_str()});
        EXPECT_TRUE(zip->Add());
        EXPECT_EQ(storedNames(archive), c.stored);
    }
    // The engine's own archive gives the "\" back as part of the name; one
    // made on a system whose separator it is gives folders.
    ASSERT_TRUE(
        test::runPython("import sys, zipfile\n"
                        "i = zipfile.ZipInfo('dos\\\\d.txt')\n"
                        "i.create_system = 0\n"
                        "zipfile.ZipFile(sys.argv[1], 'w').writestr(i, 'd')\n",
                        {(dir_ / "dos.zip").string()}));
    // bs2.zip is the result of the second case above, written by the engine. dos.zip has one
    // entry, marked as made on DOS, whose only separator is a backslash. The same character must
    // therefore give a file name in the one and a folder in the other.
    for (const char* archive : {"bs2.zip", "dos.zip"}) {
        SCOPED_TRACE(archive);
        auto zip = open(dir_ / archive);
        fs::create_directories(dir_ / "back");
        zip->ExtractDir(Value((dir_ / "back").string()));
        zip->ExtractOptions.DirNames(true);
        files(*zip, {"*.*"});
        EXPECT_TRUE(zip->Extract());
        EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    }
    // The extractions above entered the folder back; the relative source name used further down
    // needs dir_ again.
    fs::current_path(dir_);
    EXPECT_EQ(readFile(dir_ / "back/bs/a\\b.txt"), "ab");
    EXPECT_EQ(folderNames(dir_ / "back/bs"), (std::vector<std::string>{"a\\b.txt", "c.txt"}));
    EXPECT_EQ(readFile(dir_ / "back/dos/d.txt"), "d");

    auto zip = open(dir_ / "m.zip");
    // The folder does not exist, so no temporary file can be made. As the archive is new, the
    // check below is that no m.zip appears at all.
    zip->TempDir((dir_ / "missing").string());
    files(*zip, {"src/a.txt"});
    owner_->messages.clear();
    EXPECT_TRUE(zip->Add());
    EXPECT_EQ(zip->FilesOperated(), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "m.zip"));
    const std::string expected = (dir_ / "missing").string() + ": cannot create a temporary file";
    EXPECT_TRUE(std::any_of(owner_->messages.begin(), owner_->messages.end(), [&](const auto& m) {
        // rfind with position 0 looks only at the start, so this asks whether the message begins
        // with the expected text; the system's reason may follow.
        return m.second.rfind(expected, 0) == 0;
    })) << (owner_->messages.empty() ? std::string("no message") : owner_->messages[0].second);
}

// A folder or file name outside ASCII as the library holds it.
std::string lib(const fs::path& p) {
    // Turns UTF-8 from the test or the file system into the text the archive object takes and
    // gives. Calls that go to the object or compare with its names use this form, while the file
    // system and python's results are compared with the original bytes.
    return pathFromUtf8(p.string());
}

// An archive written by python's zipfile, names outside ASCII stored in UTF-8.
void pythonArchive(const fs::path& archive, const std::vector<std::string>& entries) {
    std::vector<std::string> args{archive.string()};
    args.insert(args.end(), entries.begin(), entries.end());
    for (std::string& arg : args) arg = pathFromUtf8(arg);  // the process converts them back
    // Each entry's data names the entry, so an extraction that mixes up names and contents is
    // noticed. ASSERT only leaves this function, not the calling test, which then runs into an
    // archive that is missing.
    ASSERT_TRUE(
        test::runPython("import sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                        "    for n in sys.argv[2:]: z.writestr(n, 'data of ' + n)\n",
                        args));
}

// Move into an existing archive in a folder named outside ASCII, sources named
// outside ASCII too: that archive is updated, no second one is written, the
// sources go only once they are stored; a temporary folder so named is used
// and left empty.
TEST_F(ZipOperations, MoveIntoAnArchiveNamedOutsideAscii) {
    struct Case {
        const char* folder;
        const char* source;
        bool tempDir;
    };
    // The first pair can be written in a Western code page, the second is Cyrillic and cannot.
    // Only the second case uses a temporary folder, which lies beside the archive and so appears
    // in the list of what is left.
    const Case cases[] = {{"café", "Ærø.txt", false}, {"кириллица", "отчёт.txt", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dir_ / c.folder;
        const fs::path archive = folder / (std::string(c.folder) + ".zip");
        fs::create_directories(folder);
        pythonArchive(archive, {"c.txt"});
        writeFile(folder / "src.txt", "src");
        writeFile(folder / c.source, "other");
        const fs::path temp = dir_ / c.folder / "tmp";
        if (c.tempDir) fs::create_directories(temp);
        auto zip = open(lib(archive));
        ASSERT_EQ(zip->ErrCode(), 0) << zip->Message();
        zip->AddOptions.Move(true);
        if (c.tempDir) zip->TempDir(lib(temp));
        files(*zip, {lib(folder / "src.txt").c_str(), lib(folder / c.source).c_str()});
        EXPECT_TRUE(zip->Add());
        EXPECT_EQ(zip->FilesOperated(), 2u);
        EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
        EXPECT_EQ(storedNames(archive), (std::vector<std::string>{"c.txt", "src.txt", c.source}));
        std::vector<std::string> left{archive.filename()};
        if (c.tempDir) left.push_back("tmp");
        std::sort(left.begin(), left.end());
        EXPECT_EQ(folderNames(folder), left);
        if (c.tempDir) {
            EXPECT_TRUE(fs::is_empty(temp));
        }
        // The same three entries seen from both sides: storedNames gave the names in UTF-8, here
        // the object lists them in the library's text.
        EXPECT_EQ(names(*zip), (std::vector<std::string>{"c.txt", "src.txt", lib(c.source)}));
        // the backend's reports name the files as the library does
        EXPECT_NE(std::find(owner_->progress.begin(), owner_->progress.end(),
                            "NEW " + lib(c.source) + " 5"),
                  owner_->progress.end());
        owner_->messages.clear();
        // The same object is used again after a good move. The name in the message must be in the
        // form the caller passed, not in the form the file system was asked with.
        const std::string missing = lib(folder / "нет.txt");
        files(*zip, {missing.c_str()});
        EXPECT_TRUE(zip->Add());
        EXPECT_EQ(zip->FilesOperated(), 0u);
        EXPECT_TRUE(
            std::any_of(owner_->messages.begin(), owner_->messages.end(),
                        [&](const auto& m) { return m.second == "File not found: " + missing; }))
            << (owner_->messages.empty() ? "no message" : owner_->messages[0].second);
    }
}

// An archive in a folder named outside ASCII with entries so named: one entry
// is extracted and deleted by the name the listing gives, and only that one
// ("отчёт" has as many letters as "notes" and "plans").
TEST_F(ZipOperations, ArchiveAndEntriesNamedOutsideAscii) {
    const std::pair<const char*, const char*> cases[] = {{"café", "Ærø.txt"},
                                                         {"кириллица", "отчёт.txt"}};
    for (const auto& [name, entry] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = dir_ / name;
        fs::create_directories(folder / "out");
        const fs::path archive = folder / "a.zip";
        pythonArchive(archive, {"notes.txt", entry, "plans.txt"});
        auto zip = open(lib(archive));
        ASSERT_EQ(zip->ErrCode(), 0) << zip->Message();
        ASSERT_EQ(names(*zip), (std::vector<std::string>{"notes.txt", lib(entry), "plans.txt"}));

        zip->ExtractDir(Value(lib(folder / "out")));
        files(*zip, {lib(entry).c_str()});
        EXPECT_TRUE(zip->Extract());
        EXPECT_EQ(zip->FilesOperated(), 1u);
        // Only the chosen entry may be there. A comparison by length or with the letters replaced
        // by a placeholder would also have taken notes.txt or plans.txt.
        EXPECT_EQ(folderNames(folder / "out"), std::vector<std::string>{entry});
        EXPECT_EQ(readFile(folder / "out" / entry), std::string("data of ") + entry);

        files(*zip, {lib(entry).c_str()});
        EXPECT_TRUE(zip->Delete());
        EXPECT_EQ(zip->FilesOperated(), 1u);
        EXPECT_EQ(storedNames(archive), (std::vector<std::string>{"notes.txt", "plans.txt"}));
        EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"a.zip", "out"}));
        // The extraction entered this case's out folder; going back keeps the next round
        // independent of it.
        fs::current_path(dir_);
    }
}

// After a listing that failed, an operation on the archive repeats the
// listing's own message instead of claiming that no archive was named.
TEST_F(ZipOperations, AfterAFailedListingOperationsGiveItsReason) {
    writeFile(dir_ / "bad.zip", "this is no archive, only text of some length");
    const std::string bytes = readFile(dir_ / "bad.zip");
    const std::pair<const char*, bool (KivZipFile::*)()> operations[] = {
        {"extract", &KivZipFile::Extract},
        {"delete", &KivZipFile::Delete},
        {"add", &KivZipFile::Add},
    };
    for (const auto& [what, operation] : operations) {
        SCOPED_TRACE(what);
        auto zip = open(dir_ / "bad.zip");
        // The listing ran when the archive was named, so its failure can be read here. The
        // operation that follows must give back exactly this code and text.
        const int32_t code = zip->ErrCode();
        const std::string message = zip->Message();
        EXPECT_NE(code, 0);
        EXPECT_NE(code, 10102);
        // A source that exists, so that the selection cannot be the reason for the failure. For
        // Add it also means that there would be something to write, and the check of the bytes
        // shows that the file was not overwritten.
        files(*zip, {"src/a.txt"});
        EXPECT_FALSE(((*zip).*operation)());
        EXPECT_EQ(zip->ErrCode(), code);
        EXPECT_EQ(zip->Message(), message);
        EXPECT_EQ(readFile(dir_ / "bad.zip"), bytes);
    }
}

// The names `unzip -Z1` lists, as their bytes.
std::vector<std::string> unzipNames(const fs::path& archive) {
    const fs::path list = tempDir() / "unzip-names.txt";
    // The paths stand in single quotes because folder names may hold characters the shell would
    // read; a path containing a quote itself would break the command.
    EXPECT_EQ(sh("unzip -Z1 '" + archive.string() + "' > '" + list.string() + "'"), 0);
    std::vector<std::string> out;
    std::istringstream lines(readFile(list));
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
}

// Every file under `folder` (its path below it) with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path& folder) {
    // A map, so the order of the walk does not matter and the result can be compared directly with
    // the expected names and contents. Folders are not entered, so an empty one goes unnoticed.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = readFile(e.path());
    return out;
}

// A move of a Latin-1 name, a CJK name and a plain one: only the name that is
// UTF-8 is flagged so, and the archive gives all three back byte for byte, to
// the engine, to unzip and to python's zipfile.
TEST_F(ZipOperations, NamesThatAreNotUtf8AreStoredAsTheirBytes) {
    const std::string latin1 = "caf\xE9.txt";
    const std::map<std::string, std::string> sources = {
        {latin1, "latin one"}, {"日本語.txt", "nihongo"}, {"plain.txt", "plain"}};
    for (const auto& [name, data] : sources) writeFile(dir_ / "mv" / name, data);
    auto zip = open(dir_ / "mv.zip");
    zip->AddOptions.Move(true);
    files(*zip, {lib(dir_ / "mv" / latin1).c_str(), lib(dir_ / "mv/日本語.txt").c_str(),
                 lib(dir_ / "mv/plain.txt").c_str()});
    EXPECT_TRUE(zip->Add());
    EXPECT_EQ(zip->FilesOperated(), 3u);
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    EXPECT_TRUE(fs::is_empty(dir_ / "mv"));
    // python reads the flags (and refuses a flagged name that is not UTF-8)
    const fs::path flags = tempDir() / "flags.txt";
    // Writes one line per entry: the flag bit 0x800, then the name's bytes in hex. zipfile decodes
    // a name without the flag as code page 437, so encoding it the same way brings back the bytes
    // as they are stored.
    ASSERT_TRUE(test::runPython(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "open(sys.argv[2], 'w').write(''.join('%d %s\\n' % (i.flag_bits & 0x800, "
        "i.orig_filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437').hex()) "
        "for i in z.infolist()))\n",
        {(dir_ / "mv.zip").string(), flags.string()}));
    // 2048 is bit 0x800, the format's mark for a UTF-8 name, and only the second name has it. The
    // Latin-1 name must not be marked, since its E9 byte is not valid UTF-8, and the plain name
    // needs no mark.
    EXPECT_EQ(readFile(flags),
              "0 636166e92e747874\n2048 e697a5e69cace8aa9e2e747874\n"
              "0 706c61696e2e747874\n");
    EXPECT_EQ(names(*zip), (std::vector<std::string>{lib(latin1), lib("日本語.txt"), "plain.txt"}));

    fs::create_directories(dir_ / "engine");
    zip->ExtractDir(Value((dir_ / "engine").string()));
    files(*zip, {"*.*"});
    EXPECT_TRUE(zip->Extract());
    EXPECT_EQ(zip->FilesOperated(), 3u);
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    EXPECT_EQ(filesUnder(dir_ / "engine"), sources);
    // Skipped only here, after the engine's own round trip has been checked, so a machine without
    // unzip still runs the larger part of the test.
    if (!unzipPresent()) GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(sh("unzip -q '" + (dir_ / "mv.zip").string() + "' -d '" +
                 (dir_ / "unzipped").string() + "'"),
              0);
    EXPECT_EQ(filesUnder(dir_ / "unzipped"), sources);
}

// Names whose bytes the archive states wrongly or in a DOS code page: each is
// read, listed and written as it lists; the rest of the archive with it.
TEST_F(ZipOperations, NamesAreReadAndWrittenAsTheyList) {
    struct Case {
        const char* what;
        RawEntry entry;
        std::string listed;   // library text
        std::string written;  // the file system's bytes
    };
    // A byte that has no reading lists as 8D followed by its two hex digits, so E9 becomes 8D,
    // "E", "9". The literal is split there because C++ would otherwise read the E9 as part of the
    // escape. In the DOS case 82 is the accented letter of code page 437: it lists as E9 and is
    // written to disk in UTF-8.
    const Case cases[] = {
        {"flagged as UTF-8 but Latin-1",
         {"caf\xE9.txt", 3, true, "latin"},
         "caf\x8D"
         "E9.txt",
         "caf\xE9.txt"},
        {"a DOS name in code page 437",
         {"caf\x82.txt", 0, false, "dos"},
         "caf\xE9.txt",
         "café.txt"},
        {"a Unix name that is not UTF-8",
         {"na\xEFve.txt", 3, false, "unix"},
         "na\x8D"
         "EFve.txt",
         "na\xEFve.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves out before it is removed and made anew; the extraction of the last round may have
        // ended inside it.
        fs::current_path(dir_);
        fs::remove_all(dir_ / "out");
        fs::create_directories(dir_ / "out");
        writeFile(dir_ / "raw.zip", test::rawArchive({c.entry, {"plain.txt", 3, false, "plain"}}));
        auto zip = open(dir_ / "raw.zip");
        EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
        EXPECT_EQ(names(*zip), (std::vector<std::string>{c.listed, "plain.txt"}));
        zip->ExtractDir(Value((dir_ / "out").string()));
        // Extracting by the listed name shows that the listing can be turned back into the right
        // entry. The plain entry beside it shows that an odd name does not spoil the others.
        files(*zip, {c.listed.c_str(), "plain.txt"});
        EXPECT_TRUE(zip->Extract());
        EXPECT_EQ(zip->FilesOperated(), 2u);
        EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
        EXPECT_EQ(filesUnder(dir_ / "out"),
                  (std::map<std::string, std::string>{{c.written, c.entry.data},
                                                      {"plain.txt", "plain"}}));
    }
}

// An extraction that fails or stops returns FALSE, with the reason in ErrCode.
TEST_F(ZipOperations, ExtractReturnsFalseWhenItReportedAFailure) {
    // -X keeps extra fields out of the headers, so the data begins right after the name and the
    // offset used below is correct.
    ASSERT_EQ(sh("cd src && zip -q -X ../arc.zip a.txt c.txt"), 0);
    std::string bytes = readFile(dir_ / "arc.zip");
    // a.txt deflates to a few bytes right after its 30-byte header and name
    bytes[30 + 5 + 2] = static_cast<char>(bytes[30 + 5 + 2] ^ 0x55);
    writeFile(dir_ / "bad.zip", bytes);
    fs::create_directories(dir_ / "out");
    struct Case {
        const char* what;
        const char* archive;
        const char* stopAt;
        bool result;
        int32_t code;
    };
    const Case cases[] = {
        {"whole", "arc.zip", "", true, 0},
        {"corrupt data", "bad.zip", "", false, 6},
        {"stopped", "arc.zip", "NEW", false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto zip = open(dir_ / c.archive);
        zip->ExtractDir(Value((dir_ / "out").string()));
        // The cases share one folder, and the first of them leaves files that the later ones would
        // meet.
        zip->ExtractOptions.OverWrite(true);
        files(*zip, {"*.*"});
        owner_->stopAt = c.stopAt;
        EXPECT_EQ(zip->Extract(), c.result);
        owner_->stopAt.clear();
        EXPECT_EQ(zip->ErrCode(), c.code) << zip->Message();
        fs::current_path(dir_);
    }
}

// Entries that used to list alike: each lists under a name of its own, and
// extracting or deleting by that name touches that entry only; a mask still
// takes both.  A "/" lists as "\" where no "\" of a name could be mistaken
// for it.
TEST_F(ZipOperations, LookAlikeEntriesAreListedApartAndTakenOneAtATime) {
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        std::vector<std::string> listed;
        std::vector<std::string> alone;  // each one's name once the other is gone
        const char* mask;
    };
    // In the first pair the name with the unreadable byte keeps its 8D form even when it is alone.
    // In the second pair the separator lists as "/" only while the look-alike is there; once that
    // is gone, the entry lists as "back\slash.txt". The masks take both of a pair, the "?"
    // standing for either character.
    const Case cases[] = {
        {"UTF-8 and Latin-1",
         {{"café.txt", 3, true, "utf"}, {"caf\xE9.txt", 3, false, "latin"}},
         {"caf\xE9.txt",
          "caf\x8D"
          "E9.txt"},
         {"caf\xE9.txt",
          "caf\x8D"
          "E9.txt"},
         "caf*.txt"},
        {"a backslash and a separator",
         {{"back\\slash.txt", 3, false, "backslash"}, {"back/slash.txt", 3, false, "separator"}},
         {"back\\slash.txt", "back/slash.txt"},
         {"back\\slash.txt", "back\\slash.txt"},
         "back?slash.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t which = 0; which < 2; ++which) {
            SCOPED_TRACE(which);
            const RawEntry& taken = c.entries[which];
            const RawEntry& other = c.entries[1 - which];
            // The extraction entered out, which is removed next, and the archive is written afresh
            // because the delete of the last round took one entry away.
            fs::current_path(dir_);
            fs::remove_all(dir_ / "out");
            fs::create_directories(dir_ / "out");
            writeFile(dir_ / "alike.zip", test::rawArchive(c.entries));
            auto zip = open(dir_ / "alike.zip");
            ASSERT_EQ(names(*zip), c.listed);

            zip->ExtractDir(Value((dir_ / "out").string()));
            // Needed for the second pair: with it the separator makes a folder back holding
            // slash.txt, while the backslash entry is a single file at the top.
            zip->ExtractOptions.DirNames(true);
            files(*zip, {c.listed[which].c_str()});
            EXPECT_TRUE(zip->Extract());
            EXPECT_EQ(zip->FilesOperated(), 1u);
            EXPECT_EQ(filesUnder(dir_ / "out"),
                      (std::map<std::string, std::string>{{taken.name, taken.data}}));

            files(*zip, {c.listed[which].c_str()});
            EXPECT_TRUE(zip->Delete());
            EXPECT_EQ(zip->FilesOperated(), 1u);
            // taken was deleted, so the entry left over is the one at 1 - which, listed under the
            // name it has on its own. unzip then confirms by the stored bytes that the right one
            // went.
            EXPECT_EQ(names(*zip), std::vector<std::string>{c.alone[1 - which]});
            if (unzipPresent()) {
                EXPECT_EQ(unzipNames(dir_ / "alike.zip"), std::vector<std::string>{other.name});
            }
        }
        // The loop above left a single entry in the file, so both are written again for the delete
        // by mask.
        writeFile(dir_ / "alike.zip", test::rawArchive(c.entries));
        auto zip = open(dir_ / "alike.zip");
        files(*zip, {c.mask});
        EXPECT_TRUE(zip->Delete());
        EXPECT_EQ(zip->FilesOperated(), 2u);
    }
}

// A move that leaves files in a folder it moves (dot files not taken, or
// files a mask leaves out): the folder stays, and that is no failure.
TEST_F(ZipOperations, AFolderThatKeepsFilesStaysWithoutAFailure) {
    struct Case {
        const char* what;
        const char* selection;
        const char* stays;
    };
    // Each selection has one file to move and one that stays: .keep is not taken because System is
    // off, and b.dat does not match the mask. The empty content of .keep makes no difference; that
    // it exists is enough to keep the folder.
    const Case cases[] = {
        {"a dot file", "d1", "d1/.keep"},
        {"a file the mask leaves out", "d2/*.txt", "d2/sub/b.dat"},
    };
    writeFile(dir_ / "d1/a.txt", "a");
    writeFile(dir_ / "d1/.keep", "");
    writeFile(dir_ / "d2/sub/a.txt", "a");
    writeFile(dir_ / "d2/sub/b.dat", "b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto zip = open(dir_ / (std::string(c.what) + ".zip"));
        zip->AddOptions.Move(true);
        zip->AddOptions.RecurseDirs(true);
        zip->AddOptions.SeparateDirs(true);
        files(*zip, {c.selection});
        owner_->messages.clear();
        EXPECT_TRUE(zip->Add());
        // One file and one folder entry, the latter because of SeparateDirs. The folder counts as
        // handled even though it stays on disk.
        EXPECT_EQ(zip->FilesOperated(), 2u);
        EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
        // The text after the check is built only if it fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(owner_->messages.empty()) << owner_->messages.front().second;
        EXPECT_TRUE(fs::exists(dir_ / c.stays));
        EXPECT_EQ(storedNames(dir_ / (std::string(c.what) + ".zip")).size(), 2u);
    }
    EXPECT_FALSE(fs::exists(dir_ / "d1/a.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "d2/sub/a.txt"));
}

// A source changed between being read into the archive and its deletion is
// kept whole, named, and not counted as moved.
TEST_F(ZipOperations, ASourceChangedDuringItsMoveIsKept) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::string after;
    };
    // The first change alters size, time and content, the second only the time, set back by an
    // hour. The second shows that a different time alone is enough to keep the source.
    const Case cases[] = {
        {"appended to", [](const fs::path& p) { std::ofstream(p, std::ios::app) << "line 2\n"; },
         "line 1\nline 2\n"},
        {"touched",
         [](const fs::path& p) {
             fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1));
         },
         "line 1\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_ / ("log" + std::to_string(++n));
        writeFile(folder / "app.log", "line 1\n");
        writeFile(folder / "done.txt", "done");
        auto zip = open(folder / "logs.zip");
        zip->AddOptions.Move(true);
        files(*zip, {(folder / "app.log").c_str(), (folder / "done.txt").c_str()});
        owner_->messages.clear();
        // Called at the end of a file, when it has been read but not yet deleted. The progress is
        // searched from the back for the latest NEW; only if that is app.log is the file changed.
        // At the end of done.txt the latest NEW is another one, so the change is made just once.
        owner_->onEnd = [&, this] {
            const auto& p = owner_->progress;
            const auto last = std::find_if(
                p.rbegin(), p.rend(), [](const std::string& e) { return e.rfind("NEW ", 0) == 0; });
            if (last != p.rend() && last->rfind("NEW app.log ", 0) == 0)
                c.change(folder / "app.log");
        };
        EXPECT_TRUE(zip->Add());
        // The function holds references to variables of this round and must not outlive them; the
        // extraction below also sends END events.
        owner_->onEnd = nullptr;
        EXPECT_EQ(readFile(folder / "app.log"), c.after);
        EXPECT_FALSE(fs::exists(folder / "done.txt"));
        EXPECT_EQ(zip->FilesOperated(), 1u);
        const std::string text = (folder / "app.log").string() +
                                 ": added, but not deleted (it changed after it was read)";
        EXPECT_EQ(zip->ErrCode(), 3);
        EXPECT_EQ(zip->Message(), text);
        EXPECT_TRUE(
            std::any_of(owner_->messages.begin(), owner_->messages.end(), [&](const auto& m) {
                // Code and text together: here the owner is told the same code 3 that ErrCode
                // gives.
                return m == std::pair{3, text};
            }));
        // the archive holds the file as it was read
        fs::create_directories(folder / "out");
        zip->ExtractDir(Value((folder / "out").string()));
        files(*zip, {"app.log"});
        EXPECT_TRUE(zip->Extract());
        EXPECT_EQ(readFile(folder / "out/app.log"), "line 1\n");
        fs::current_path(dir_);
    }
}

// Adds to the sources an archive of three files and a made-up stub, the program part that a
// conversion puts in front of the archive. The stub is never run; the tests only compare its bytes
// and count on its length of 30,000.
class SfxConversion : public ZipOperations {
protected:
    void SetUp() override {
        ZipOperations::SetUp();
        std::string stub(30000, '\0');
        // A changing pattern instead of zeros, so that a stub copied from the wrong place or only
        // in part would differ.
        for (size_t i = 0; i < stub.size(); ++i) stub[i] = char(i * 131 >> 3);
        // Kept in a folder of its own and not in the current one, so it is found only through the
        // full path that withStub sets.
        writeFile(dir_ / "stub/ZIPSFX.BIN", stub);
        ASSERT_EQ(sh("cd src && zip -q -X ../arc.zip a.txt b.csv c.txt"), 0);
    }
    std::shared_ptr<KivZipFile> withStub(const fs::path& archive) {
        auto zip = open(archive);
        zip->SFXFullPath(Value((dir_ / "stub/ZIPSFX.BIN").string()));
        return zip;
    }
};

TEST_F(SfxConversion, RoundTripMovesEveryOffset) {
    const std::string original = readFile(dir_ / "arc.zip");
    auto zip = withStub(dir_ / "arc.zip");
    zip->SFXOptions.OverWriteMode(2);
    zip->SFXOptions.CheckSize(false);
    zip->SFXOptions.AutoRun(true);
    EXPECT_TRUE(zip->Convert2SFX().asLogic());
    EXPECT_FALSE(fs::exists(dir_ / "arc.zip"));
    const std::string exe = readFile(dir_ / "arc.EXE");
    // The program is the stub, a block of 256 bytes and then the archive, so everything in the
    // archive moves up by 30,000 + 256 = 30,256. The checks below look for this number in the
    // object's state and in the stored offsets.
    ASSERT_EQ(exe.size(), 30000 + 256 + original.size());
    EXPECT_EQ(exe.substr(30000, 4), std::string("MPU\x70", 4));
    EXPECT_EQ(zip->state().nSFXOffset, 30256u);
    EXPECT_EQ(zip->ErrCode(), 0);
    // The end record has 22 bytes, with the directory's offset at byte 16. With no comment behind
    // it, that is 6 bytes before the end of the file.
    const uint32_t origDir = get32(original, original.size() - 6);
    EXPECT_EQ(get32(exe, exe.size() - 6), origDir + 30256);
    // Byte 42 of a directory record is the offset of the entry's local header. For the first entry
    // it goes from 0 to 30,256. The outer tools can read the program only if this value and the
    // one above were both moved.
    EXPECT_EQ(get32(exe, 30256 + origDir + 42), get32(original, origDir + 42) + 30256);
    EXPECT_EQ(sh("unzip -tq arc.EXE > /dev/null 2>&1"), 0);
    EXPECT_EQ(sh("zip -T arc.EXE > /dev/null 2>&1"), 0);
    // the listing of a program with adjusted offsets
    EXPECT_EQ(zip->FilesCount(), 3u);

    // back: byte for byte
    EXPECT_TRUE(zip->Convert2ZIP().asLogic());
    EXPECT_EQ(readFile(dir_ / "arc.ZIP"), original);
    EXPECT_FALSE(fs::exists(dir_ / "arc.EXE"));
}

TEST_F(SfxConversion, RefusalsAndAFailureKeepTheOldTarget) {
    auto zip = withStub(dir_ / "arc.zip");
    // Caption and folder together are too long for the settings block: 200 + 49 = 249, the number
    // the message must name. The conversion is refused before any program is written.
    zip->SFXOptions.Caption(std::string(200, 'c'));
    zip->SFXOptions.DefaultDir(std::string(49, 'd'));
    EXPECT_EQ(zip->Convert2SFX().asInteger(), -9);
    EXPECT_EQ(zip->ErrCode(), 10801);
    EXPECT_NE(zip->Message().find("= 249"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "arc.EXE"));
    zip->SFXOptions.DefaultDir(std::string(48, 'd'));

    // a target in the way survives a conversion that fails
    writeFile(dir_ / "arc.EXE", "old program");
    writeFile(dir_ / "arc.zip", "PK\x05\x06 damaged");
    auto broken = withStub(dir_ / "arc.zip");
    EXPECT_FALSE(broken->Convert2SFX().asLogic());
    EXPECT_EQ(readFile(dir_ / "arc.EXE"), "old program");
    EXPECT_TRUE(fs::exists(dir_ / "arc.zip"));

    // no stub anywhere: never the current directory
    ASSERT_EQ(sh("cd src && zip -q ../good.zip a.txt && cp ../good.zip ../plain.EXE"), 0);
    // A file with the stub's name in the current folder. SearchSFX must not pick it up, or
    // anyone's file there would become the start of the new program.
    writeFile(dir_ / "ZIPSFX.BIN", "planted");
    auto none = open(dir_ / "good.zip");
    EXPECT_FALSE(none->SearchSFX());
    EXPECT_EQ(none->Convert2SFX().asInteger(), -9);
    EXPECT_EQ(none->ErrCode(), 10802);
    // The refusals differ by cause: here the object is a zip already. The next two are an archive
    // that is only named .EXE, with no program in front, and a file that does not exist.
    EXPECT_EQ(none->Convert2ZIP().asInteger(), -3);
    EXPECT_EQ(none->ErrCode(), 10902);

    auto exe = open(dir_ / "plain.EXE");
    EXPECT_EQ(exe->Convert2ZIP().asInteger(), -9);
    EXPECT_EQ(exe->ErrCode(), 10903);
    auto missing = open(dir_ / "gone.EXE");
    EXPECT_EQ(missing->Convert2ZIP().asInteger(), -3);
    EXPECT_EQ(missing->ErrCode(), 10901);
}

TEST_F(SfxConversion, AddToANewProgramAndToATrashedTarget) {
    // NEW.EXE does not exist yet. Because of its name, Add begins the file with the stub before
    // the entries, which the comparison of the first 30,000 bytes shows.
    auto zip = withStub(dir_ / "NEW.EXE");
    files(*zip, {"src/a.txt"});
    EXPECT_TRUE(zip->Add());
    EXPECT_EQ(zip->FilesOperated(), 1u);
    EXPECT_EQ(readFile(dir_ / "NEW.EXE").substr(0, 30000), readFile(dir_ / "stub/ZIPSFX.BIN"));
    EXPECT_EQ(sh("unzip -tq NEW.EXE > /dev/null 2>&1"), 0);
    EXPECT_EQ(names(*zip), std::vector<std::string>{"a.txt"});

    // with DeleteCanUndo the old target and the archive go to the trash
    const fs::path trash = dir_ / "xdg/Trash/files";
    // The trash is found through this variable, so the test's files go below its own folder and
    // not into the user's trash. It must be set before the first EraseFile.
    setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    writeFile(dir_ / "erase.txt", "erased");
    auto conv = withStub(dir_ / "arc.zip");
    conv->DeleteCanUndo(true);
    EXPECT_EQ(conv->EraseFile((dir_ / "erase.txt").string(), true), 0);
    EXPECT_EQ(conv->EraseFile((dir_ / "missing").string(), true), -1);
    EXPECT_FALSE(fs::exists(dir_ / "erase.txt"));
    EXPECT_EQ(readFile(trash / "erase.txt"), "erased");
    // Read before the conversion, which moves the archive away; the copy in the trash is then
    // compared with it.
    const std::string archive = readFile(dir_ / "arc.zip");
    writeFile(dir_ / "arc.EXE", "old program");
    EXPECT_TRUE(conv->Convert2SFX().asLogic());
    EXPECT_FALSE(fs::exists(dir_ / "arc.zip"));
    EXPECT_EQ(readFile(trash / "arc.EXE"), "old program");
    EXPECT_EQ(readFile(trash / "arc.zip"), archive);
    EXPECT_EQ(sh("unzip -tq arc.EXE > /dev/null 2>&1"), 0);
    unsetenv("XDG_DATA_HOME");
}

// The conversion of an archive named outside ASCII and with a stub in a
// folder so named: the program and the archive back land under those names,
// beside nothing else.
TEST_F(SfxConversion, NamesOutsideAscii) {
    struct Case {
        const char* folder;
        const char* archive;
        const char* stubFolder;
    };
    // Three arrangements: only the archive's name outside ASCII, only the stub's folder, and both
    // at once with the stub lying beside the archive. In the last one the stub has to stay in the
    // folder, so it belongs to the expected names.
    const Case cases[] = {
        {"sfx1", "café", "stub"}, {"sfx2", "arc", "Ærø"}, {"кириллица", "отчёт", "кириллица"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const fs::path folder = dir_ / c.folder;
        const fs::path archive = folder / (std::string(c.archive) + ".zip");
        fs::create_directories(folder);
        fs::copy_file(dir_ / "arc.zip", archive);
        const fs::path stubFolder = dir_ / c.stubFolder;
        fs::create_directories(stubFolder);
        // The folder stub already has the file from SetUp, and copy_file would throw on an
        // existing target.
        if (!fs::exists(stubFolder / "ZIPSFX.BIN"))
            fs::copy_file(dir_ / "stub/ZIPSFX.BIN", stubFolder / "ZIPSFX.BIN");
        const std::string original = readFile(archive);
        auto zip = open(lib(archive));
        zip->SFXFullPath(Value(lib(stubFolder / "ZIPSFX.BIN")));
        EXPECT_TRUE(zip->Convert2SFX().asLogic()) << zip->ErrCode() << " " << zip->Message();
        EXPECT_EQ(zip->ErrCode(), 0);
        const std::string exe = std::string(c.archive) + ".EXE";
        std::vector<std::string> left{exe};
        if (c.stubFolder == std::string(c.folder)) left.push_back("ZIPSFX.BIN");
        std::sort(left.begin(), left.end());
        EXPECT_EQ(folderNames(folder), left);
        EXPECT_EQ(readFile(folder / exe).size(), 30000 + 256 + original.size());
        EXPECT_EQ(zip->FileName(), lib(folder / exe));

        EXPECT_TRUE(zip->Convert2ZIP().asLogic()) << zip->ErrCode() << " " << zip->Message();
        const std::string back = std::string(c.archive) + ".ZIP";
        // After the way back the same files are expected, with the program's name replaced by the
        // archive's. Sorting again is needed because the new name may belong in another place.
        std::replace(left.begin(), left.end(), exe, back);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(folderNames(folder), left);
        EXPECT_TRUE(readFile(folder / back) == original);
    }
}

// Erasing a file named outside ASCII or not in UTF-8, to the trash or for
// good: that file goes, nothing else.
TEST_F(SfxConversion, EraseFileNamedOutsideAscii) {
    setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    const fs::path trash = dir_ / "xdg/Trash/files";
    auto zip = withStub(dir_ / "arc.zip");
    for (const bool canUndo : {true, false}) {
        // The last name is not valid UTF-8, so lib has to keep its byte in a form that leads back
        // to the same file. The content is the name itself, which lets the copy in the trash be
        // checked.
        for (const char* name : {"café.txt", "отчёт.txt", "caf\xE9.txt"}) {
            SCOPED_TRACE(std::string(name) + (canUndo ? " to the trash" : ""));
            const fs::path folder = dir_ / (canUndo ? "erase-undo" : "erase");
            writeFile(folder / name, name);
            // A neighbour that must survive, to show that an unreadable name is not taken as a
            // pattern or cut short to something wider.
            writeFile(folder / "notes.txt", "notes");
            EXPECT_EQ(zip->EraseFile(lib(folder / name), canUndo), 0);
            EXPECT_EQ(folderNames(folder), std::vector<std::string>{"notes.txt"});
            if (canUndo) {
                EXPECT_EQ(readFile(trash / name), name);
            }
        }
    }
    unsetenv("XDG_DATA_HOME");
}

TEST_F(SfxConversion, CentralDirectoryCopy) {
    const std::string original = readFile(dir_ / "arc.zip");
    // shift is added to the stored offsets during the copy. damage breaks the third directory
    // record and must give -2.
    struct Case {
        int32_t shift;
        bool damage;
        int32_t result;
    };
    for (const Case& c :
         {Case{0, false, 0}, Case{1000, false, 0}, Case{-7, false, 0}, Case{0, true, -2}}) {
        SCOPED_TRACE(c.shift);
        std::string bytes = original;
        const uint32_t dirAt = get32(bytes, bytes.size() - 6);
        // A directory record has 46 fixed bytes and then the name, here 5 characters and no extra
        // field. Two of them, a.txt and b.csv, are skipped, so this overwrites the first byte of
        // the third record's signature. Two good records are read before the fault is met.
        if (c.damage) bytes[dirAt + 46 + 5 + 46 + 5] = 'X';
        writeFile(dir_ / "t.zip", bytes);
        auto zip = open(dir_ / "t.zip");
        std::array<uint8_t, zipdll::kEndRecordSize> end{};
        // Fills end with the archive's end record, which RWCentralDir needs to know what to copy
        // and to write the record behind the directory.
        ASSERT_TRUE(zip->CheckIfLastDisk(end.data(), false));
        // The copy reads on from where the reader stands, and the search for the end record has
        // moved it, so it is set to the start of the directory.
        zip->state().oZipReader->Seek(int32_t(dirAt), 0);
        {
            // In a block of its own so that the file is closed, and its bytes are on disk, before
            // it is read back.
            KivFileBin out((dir_ / "o.bin").string());
            ASSERT_GE(out.Create(), 0);
            EXPECT_EQ(zip->RWCentralDir(out, end.data(), c.shift), c.result);
        }
        if (c.damage) continue;
        const std::string tail = readFile(dir_ / "o.bin");
        // The output holds the directory and the end record, the same number of bytes as in the
        // source. Changing offsets must not change any length.
        ASSERT_EQ(tail.size(), bytes.size() - dirAt);
        EXPECT_EQ(get32(tail, tail.size() - 6), dirAt + uint32_t(c.shift));
        // The output begins with the directory, so the first record's offset field is at 42. The
        // first entry starts at 0, so a shift of -7 gives 4294967289 in unsigned arithmetic, on
        // both sides alike.
        EXPECT_EQ(get32(tail, 42), get32(bytes, dirAt + 42) + uint32_t(c.shift));
        if (c.shift == 0) {
            // Without a shift the copy must be identical, which also covers the fields that the
            // two checks above do not look at.
            EXPECT_EQ(tail, bytes.substr(dirAt));
        }
    }
}

}  // namespace
}  // namespace zorv
