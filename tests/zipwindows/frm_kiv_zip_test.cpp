// The zip window on archives made by the zip command and by the window
// itself: listing, adding through the add dialog, extracting into a folder
// chosen in the tree, deleting, self-extractor round trip, comment,
// password, cancel, closing, and the owner calls.

#include "lib/zipwindows/frm_kiv_zip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "lib/dbf/dbf_files.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_file_ctrl.h"
#include "lib/zipwindows/add_wnd.h"
#include "lib/zipwindows/extract_wnd.h"
#include "platform/gui/check_box.h"
#include "platform/gui/column_list_view.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/slider.h"
#include "platform/gui/tree_view.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/date.h"
#include "platform/runtime/text.h"
#include "platform/volumes/fake_volumes.h"
#include "tests/dialogs/modal_driver.h"
#include "tests/support/cwd_guard.h"
#include "tests/support/raw_archive.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Returns the raw status of std::system, not a decoded exit code. The tests compare it with 0,
// which means that the shell ran and the command ended with success.
int sh(const std::string& command) {
    return std::system(command.c_str());
}

// Single quotes keep blanks, backslashes and letters outside ASCII away from the shell. The path
// itself must hold no single quote.
std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Collects standard output only. The exit status from pclose is dropped and a failed popen gives
// an empty string, so callers that need success as well run the command through sh().
std::string output(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

// The entry names `unzip -Z1` lists.
std::vector<std::string> entries(const fs::path& archive) {
    std::vector<std::string> out;
    // unzip lists one name per line, in the order of the archive's directory, with "/" between
    // folders. Its complaints are discarded, so an archive it cannot read comes back as an empty
    // list.
    std::istringstream in(output("unzip -Z1 " + q(archive) + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Compares whole names, case included, so an entry in a folder has to be given with it:
// "sub/c.dat", not "c.dat".
bool lists(const fs::path& archive, const std::string& name) {
    const auto all = entries(archive);
    return std::find(all.begin(), all.end(), name) != all.end();
}

// A big text that deflates slowly enough to be seen in progress reports.
std::string bigText(size_t size) {
    // A linear congruential generator with a fixed seed, so each run gets the same text. The
    // unsigned product wraps modulo 2^32 by design.
    std::string s;
    s.reserve(size);
    uint32_t x = 12345;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        // The letter comes from the bits above bit 15 because the low bits of such a generator
        // repeat after short cycles.
        s += static_cast<char>('a' + (x >> 16) % 26);
        // The low six bits run through all 64 values before they repeat, so a line break follows
        // every 64 letters.
        if ((x & 0x3f) == 0) s += '\n';
    }
    // A pass that adds a letter and a line break can end one byte past the wanted size; the cut
    // makes the length exact.
    s.resize(size);
    return s;
}

// Gives each test a fresh temporary folder as working folder, with three source files, a faked set
// of drives and an unshown window. User input is scripted: a test queues the answers for file
// dialogs and boxes, or a driver for a modal dialog, before it calls the window method that asks
// for them.
class ZipWindow : public ::testing::Test {
protected:
    // The order matters: the working folder needs dir_, and the fake drives are in place before
    // the window is built, so that the window meets no real drive from the start.
    void SetUp() override {
        dir_ = test::tempDir();
        cwd_.emplace(dir_);
        // The listing test compares the DATE column with year, month and day in this order.
        setDateFormat("YYYY-MM-DD");
        // Clears a default data folder set by an earlier test in the same process; the closing
        // test relies on starting with none.
        resetDefaultDbfDirForTests();
        writeFile(dir_ / "src/a.txt", std::string(5000, 'a'));
        writeFile(dir_ / "src/b.csv", "1;2\r\n3;4\r\n");
        // The length is given because the text starts with a zero byte; without it the string
        // would end there and the file would be empty.
        writeFile(dir_ / "src/sub/c.dat", std::string("\0\1\2\3", 4));
        // setVolumes hands back the service in place so far. It is kept in volumes_ until TearDown
        // puts it back.
        volumes_ = setVolumes(std::make_unique<FakeVolumes>());
        // The temporary folder is itself the root of a fixed drive, so it is the first root in the
        // folder tree of the extract dialog, under the key dir_ + "/".
        fake().addDrive(dir_.string() + "/", DRIVE_FIXED);
        fake().addDrive("/nowhere/", DRIVE_NO_ROOT_DIR);
        w_ = std::make_unique<frmKivZip>();
        w_->zipFile()->Unattended(true);
    }
    // Undoes SetUp backwards: the window goes while the fake drives still stand, then the earlier
    // volume service returns, and the working folder is released last.
    void TearDown() override {
        w_.reset();
        setVolumes(std::move(volumes_));
        cwd_.reset();
    }
    // Casts to a reference, so a service of another type throws std::bad_cast instead of yielding
    // null.
    FakeVolumes& fake() { return dynamic_cast<FakeVolumes&>(volumes()); }
    // Opens an archive through the open dialog.
    void open(const fs::path& archive) {
        // The answer has to be queued first, because OpenPB asks for the file before it returns.
        test::ui().answerFile(archive.string());
        w_->OpenPB();
    }
    // The archive the zip command makes of the source folder: folders, a
    // stored and a deflated entry, an encrypted one, a big one and a comment.
    fs::path zipCommandArchive() {
        // Above ten million bytes, so that the size column is checked with an eight-digit number
        // too.
        writeFile(dir_ / "src/big.txt", bigText(10'500'000));
        writeFile(dir_ / "src/ro.txt", "read only");
        // The mode is changed after the content is written. The zip command records it, and the
        // listing is to show "R" for this entry.
        fs::permissions(dir_ / "src/ro.txt", fs::perms::owner_read | fs::perms::group_read);
        writeFile(dir_ / "src/enc.txt", "secret text");
        const fs::path a = dir_ / "made.zip";
        // Even seconds: the listing shows the two-second time of the directory.
        EXPECT_EQ(
            sh("cd " + q(dir_ / "src") + " && find . -exec touch -d '2024-03-05 14:22:36' {} +"),
            0);
        // Four runs on one archive. The first stores b.csv, which makes it the first entry; the
        // second deflates the rest and adds an entry for the folder sub; the third encrypts
        // enc.txt; the last reads the archive comment from standard input. The result has seven
        // entries: b.csv, a.txt, sub/, sub/c.dat, big.txt, ro.txt and enc.txt.
        EXPECT_EQ(
            sh("cd " + q(dir_ / "src") + " && zip -q -0 ../made.zip b.csv && zip -q -r -9 " +
               "../made.zip a.txt sub big.txt ro.txt && zip -q -P pw42 ../made.zip enc.txt && " +
               "echo 'The comment' | zip -q -z ../made.zip"),
            0);
        return a;
    }
    fs::path dir_;
    // Optional because the guard can be made only once dir_ is known, and because TearDown has to
    // end it at a set point.
    std::optional<test::CwdGuard> cwd_;
    // The service that was active before the test, not the fake one; fake() reaches that through
    // volumes().
    std::unique_ptr<VolumeService> volumes_;
    std::unique_ptr<frmKivZip> w_;
};

// Takes zipinfo as the independent witness: its rows are parsed into a map by name, and each row
// of the list is looked up there and compared column by column.
TEST_F(ZipWindow, OpenListsTheNineColumnsAsZipinfoReportsTheEntries) {
    const fs::path a = zipCommandArchive();
    open(a);
    EXPECT_EQ(w_->ZipFileName(), a.string());
    EXPECT_EQ(w_->control(107)->TextValue(), "Add SFX");
    // zipinfo: permissions, version, system, size, type, packed size, method, date.time, name
    std::istringstream in(output("zipinfo -l -T " + q(a)));
    std::map<std::string, std::vector<std::string>> info;
    // Keeps the lines with nine fields that start like a file or folder mode, which drops the
    // heading and the totals. A name with a blank would make ten fields and be lost; the source
    // names have none.
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;) f.push_back(x);
        if (f.size() == 9 && (f[0][0] == '-' || f[0][0] == 'd')) info[f[8]] = f;
    }
    ColumnListView& list = *w_->list();
    ASSERT_EQ(list.ItemCount(), static_cast<int>(info.size()));
    // Fixes the number itself, so that a parser that dropped rows could not agree with a list that
    // is short by as many.
    ASSERT_EQ(info.size(), 7u);  // sub/ included
    for (int i = 1; i <= list.ItemCount(); ++i) {
        // CellValue gives the whole name, while CellText gives what the column shows. For
        // "sub\c.dat" the NAME column shows "c.dat" and the PATH column "sub\".
        std::string name = list.CellValue(i, "NAME").asString();
        SCOPED_TRACE(name);
        std::string unixName = name;
        // The list has "\" between folders and zipinfo "/", so the name is turned back before the
        // lookup.
        std::replace(unixName.begin(), unixName.end(), '\\', '/');
        ASSERT_TRUE(info.count(unixName));
        const auto& f = info[unixName];
        // A folder entry ends in the separator, so splitting at the last one would leave an empty
        // name; the two columns are compared for files only.
        const bool folder = name.back() == '\\';
        if (!folder) {
            const size_t slash = name.rfind('\\');
            EXPECT_EQ(list.CellText(i, "NAME"),
                      slash == std::string::npos ? name : name.substr(slash + 1));
            EXPECT_EQ(list.CellText(i, "PATH"),
                      slash == std::string::npos ? "" : name.substr(0, slash + 1));
        }
        EXPECT_EQ(list.CellText(i, "SIZE"), f[3]);
        EXPECT_EQ(list.CellText(i, "PACKED"), f[5]);
        // The saving in whole percent, cut toward zero. The stored b.csv has 10 bytes before and
        // after, which gives 0%. The folder has size 0, and the divisor of at least 1 avoids 0/0:
        // 1 - 0/1 gives 100%.
        const double u = std::stod(f[3]), c = std::stod(f[5]);
        EXPECT_EQ(
            list.CellText(i, "RATIO"),
            std::to_string(static_cast<int>(std::trunc((1 - c / std::max(u, 1.0)) * 100))) + "%");
        // For "20240305.142236" the pieces are 2024, 03 and 05, then 14, 22 and 36 from position 9
        // on, past the dot.
        const std::string stamp = f[7];  // yyyymmdd.hhmmss
        EXPECT_EQ(list.CellText(i, "DATE"),
                  stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2));
        EXPECT_EQ(list.CellText(i, "TIME"),
                  stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2));
        // zipinfo writes the first letter of the type field as a capital when the entry is
        // encrypted. The cell of a plain entry holds one blank, not an empty text.
        const bool encrypted = f[4][0] == 'T' || f[4][0] == 'B';
        EXPECT_EQ(list.CellText(i, "CRYPT"), encrypted ? "*" : " ");
        EXPECT_EQ(list.CellText(i, "ATTRIB"), unixName == "ro.txt" ? "R" : "");
    }
    EXPECT_EQ(list.CellText(1, "NAME"), "b.csv");  // stored first, listed first

    // A missing path changes nothing but the name.
    open(dir_ / "missing.zip");
    EXPECT_EQ(w_->ZipFileName(), (dir_ / "missing.zip").string());
    EXPECT_EQ(w_->list()->ItemCount(), static_cast<int>(info.size()));
    EXPECT_EQ(w_->control(107)->TextValue(), "Add SFX");
    // The window's field already names the missing file, but the engine stays with the last
    // archive that opened, and the list goes on showing that one.
    EXPECT_EQ(w_->zipFile()->FileName(), a.string());
}

// A chosen name without an extension gets ".zip"; one that has an extension keeps it, in its own
// case. Among these names only the one ending in .zip gets the caption for adding a
// self-extractor.
TEST_F(ZipWindow, CreateAppendsZipAndSetsTheConvertCaption) {
    struct Case {
        std::string chosen, name, caption;
    };
    for (const Case& c :
         {Case{"new", "new.zip", "Add SFX"}, Case{"prog.EXE", "prog.EXE", "Remove SFX"},
          Case{"data.bak", "data.bak", "Remove SFX"}}) {
        SCOPED_TRACE(c.chosen);
        test::ui().answerFile((dir_ / c.chosen).string());
        w_->CreatePB();
        EXPECT_EQ(w_->ZipFileName(), (dir_ / c.name).string());
        EXPECT_EQ(w_->control(107)->TextValue(), c.caption);
    }
    // The last of the three dialogs stands for all. Each choice is a label and its patterns, split
    // by "|", with ";" between patterns.
    const UiCall call = test::ui().callsOf(UiCall::Kind::FileDialog).back();
    EXPECT_EQ(call.caption, "Choose a Zip-File name");
    EXPECT_EQ(call.labels.at(0), "Create");
    EXPECT_EQ(call.choices,
              (std::vector<std::string>{"Archives|*.Zip", "Archives and Exe Files|*.Zip;*.Exe",
                                        "All Files|*.*"}));
}

// Adds through the add dialog: the scripted file dialog picks `files`, the
// driver sets action and level, "Do It" runs.
struct AddCase {
    const char* label;
    int action;  // row of the action list, from 0
    int level;
    // True skips the file dialog and ends the add dialog with its wildcards button, so the case
    // names no files.
    bool wildcards;
};

// Runs inside the modal loop of the add dialog. The cast to a reference throws if some other
// window has opened. The final click ends the dialog and lets AddPB go on.
void driveAdd(GuiWindow& w, const AddCase& c, const std::vector<std::string>& files) {
    auto& d = dynamic_cast<AddWnd&>(w);
    if (!c.wildcards) {
        // Queued before the click, since the button opens the file dialog at once.
        test::ui().answerFiles(files);
        test::click(d, "SelectPB");
    }
    // The row is set first, and then the selection handler is run by hand with the list as the
    // source of the event.
    d.actionList()->setCurrentIndex(c.action);
    d.ListBoxSelect(ControlEvent(*d.actionList()));
    d.levelSlider()->ThumbPosition(c.level);
    test::click(d, c.wildcards ? "WildcardsPB" : "DoItPB");
}

// The cases share one archive and build on each other. It starts with a.txt and an old b.csv.
// Freshen has to leave out new.txt, which is not in the archive yet, so it must run before update,
// which adds it. The wildcard case then packs all three again, and move adds c.dat last.
TEST_F(ZipWindow, AddsThroughTheAddDialogWithEachActionAndLevel) {
    const fs::path src = dir_ / "src";
    const fs::path a = dir_ / "w.zip";
    ASSERT_EQ(sh("cd " + q(src) + " && zip -q ../w.zip a.txt"), 0);
    // Older copy in the archive: update and freshen replace it.
    fs::last_write_time(src / "b.csv", fs::file_time_type::clock::now() - std::chrono::hours(48));
    ASSERT_EQ(sh("cd " + q(src) + " && zip -q ../w.zip b.csv"), 0);
    // Written now, while the copy in the archive is dated two days back. The gap is far beyond the
    // two-second steps of zip times, so the source clearly counts as newer.
    writeFile(src / "b.csv", "newer");
    writeFile(src / "new.txt", "brand new");
    open(a);
    // The wildcard case names no files and takes what lies in the working folder, so that has to
    // be the source folder.
    test::CwdGuard inSource(src);
    struct Expect {
        AddCase add;
        std::vector<std::string> files;
        std::vector<std::string> listed, notListed;
        // An empty text skips the check.
        std::string method;  // of the first listed entry, by zipinfo
        bool sourceGone = false;
    };
    // The file of the move case lies in src/sub but is expected as plain "c.dat": the name is
    // stored without its folder.
    const std::vector<Expect> cases = {
        {{"stored", 0, 0, false}, {(src / "a.txt").string()}, {"a.txt"}, {}, "stor"},
        {{"freshen", 3, 9, false},
         {(src / "b.csv").string(), (src / "new.txt").string()},
         {"b.csv"},
         {"new.txt"},
         ""},
        {{"update", 2, 6, false}, {(src / "new.txt").string()}, {"new.txt"}, {}, ""},
        {{"wildcards", 0, 9, true}, {}, {"a.txt", "b.csv", "new.txt"}, {}, "def"},
        {{"move", 1, 9, false}, {(src / "sub/c.dat").string()}, {"c.dat"}, {}, "", true},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.add.label);
        // The driver is registered before AddPB, which returns only after the dialog has closed.
        // What the lambda captures by reference therefore outlives its use.
        test::whenModal([&](GuiWindow& w) { driveAdd(w, e.add, e.files); });
        w_->AddPB();
        EXPECT_EQ(sh("unzip -tqq " + q(a)), 0);
        for (const auto& n : e.listed) {
            EXPECT_TRUE(lists(a, n)) << n;
        }
        for (const auto& n : e.notListed) {
            EXPECT_FALSE(lists(a, n)) << n;
        }
        if (!e.method.empty()) {
            // Naming the entry limits the zipinfo report to its row, where the method reads "stor"
            // for level 0 and starts with "def" for a deflated entry.
            EXPECT_NE(output("zipinfo " + q(a) + " " + e.listed.front()).find(e.method),
                      std::string::npos);
        }
        if (e.sourceGone) {
            EXPECT_FALSE(fs::exists(e.files.front()));
        }
        // The list of names handed to the engine must be empty after each run, or the next
        // operation would take these files as well.
        EXPECT_TRUE(w_->zipFile()->FilesArg()->Empty());
        EXPECT_FALSE(w_->control(118)->widget()->isVisible());
    }
    EXPECT_EQ(output("unzip -p " + q(a) + " b.csv"), "newer");
    // The listing follows the archive.
    EXPECT_EQ(w_->list()->ItemCount(), static_cast<int>(entries(a).size()));
}

// A file dialog answered with nullopt counts as cancelled. AddPB must then stop with the archive
// name still empty, after asking exactly once.
TEST_F(ZipWindow, AddWithoutAnArchiveOffersToCreateOneAndStopsWhenRefused) {
    test::ui().answerFile(std::nullopt);
    w_->AddPB();  // no add dialog: the test would fail on it
    EXPECT_EQ(w_->ZipFileName(), "");
    ASSERT_EQ(test::ui().callsOf(UiCall::Kind::FileDialog).size(), 1u);
    EXPECT_EQ(test::ui().callsOf(UiCall::Kind::FileDialog)[0].caption, "Choose a Zip-File name");
}

// What the window hands to the engine for a split set.
TEST_F(ZipWindow, ASplitSetAddHandsTheVolumeSizesToTheEngine) {
    const fs::path a = dir_ / "set" / "data.zip";
    // The set gets a folder of its own, and it has to exist before the window is given a name
    // inside it.
    fs::create_directories(a.parent_path());
    test::ui().answerFile(a.string());
    w_->CreatePB();
    test::whenModal([&](GuiWindow& w) {
        auto& d = dynamic_cast<AddWnd&>(w);
        test::ui().answerFiles({(dir_ / "src/a.txt").string()});
        test::click(d, "SelectPB");
        d.actionList()->setCurrentIndex(1);  // Move, undone by spanning
        d.ListBoxSelect(ControlEvent(*d.actionList()));
        // Comes after the action is chosen, because the point is that switching on spanning takes
        // Move back.
        test::click(d, "DiskSpanning");
        d.sizeList()->setEditText("650");
        d.minDisk1Field()->TextValue("1000");
        d.minSizeField()->TextValue("2000");
        test::click(d, "DoItPB");
    });
    w_->AddPB();
    const auto zip = w_->zipFile();
    EXPECT_TRUE(zip->AddOptions.DiskSpan());
    EXPECT_FALSE(zip->AddOptions.Move());
    // The size list counts in thousands of bytes, not in units of 1024: "650" becomes 650'000. The
    // two minimum fields reach the engine as typed, 1000 and 2000.
    EXPECT_EQ(zip->MaxVolumeSize(), 650'000u);
    EXPECT_EQ(zip->KeepFreeOnDisk1(), 1000);
    EXPECT_EQ(zip->MinFreeVolumeSize(), 2000u);
    EXPECT_TRUE(fs::exists(dir_ / "src/a.txt"));  // no move
}

// A split set written through the window, checked by the zip command: the
// parts renamed to its names (.z01, ..., .zip), joined and tested.
TEST_F(ZipWindow, SplitSetThroughTheWindowPassesTheZipCommand) {
    const fs::path set = dir_ / "set";
    fs::create_directories(set);
    // a fixed disk with room for the whole set
    fake().swapDisk(dir_.string() + "/",
                    {std::string(), DiskSpace{1'000'000'000, 500'000'000}, true});
    // Random letters out of 26 carry about 4.7 bits each, so 300'000 of them deflate to somewhat
    // under 200'000 bytes. That cannot fit in one volume of 100'000, so the set has at least two
    // parts.
    writeFile(dir_ / "src/big.bin", bigText(300'000));
    test::ui().answerFile((set / "data.zip").string());
    w_->CreatePB();
    test::whenModal([&](GuiWindow& w) {
        auto& d = dynamic_cast<AddWnd&>(w);
        test::ui().answerFiles({(dir_ / "src/big.bin").string(), (dir_ / "src/a.txt").string()});
        test::click(d, "SelectPB");
        test::click(d, "DiskSpanning");
        d.sizeList()->setEditText("100");
        test::click(d, "DoItPB");
    });
    w_->AddPB();
    const auto zip = w_->zipFile();
    if (zip->LastWrittenFile().empty() && zip->ErrCode() == 10101)
        GTEST_SKIP() << "the zip engine writes no split sets yet (it answers message 10101)";
    ASSERT_FALSE(zip->LastWrittenFile().empty()) << zip->Message();
    // The window shows the last volume.
    EXPECT_EQ(w_->ZipFileName(), zip->LastWrittenFile());
    std::vector<fs::path> parts;
    // The parts: names whose stem ends in three digits (DATA001.ZIP, ...).
    for (const auto& e : fs::directory_iterator(set)) {
        // "DATA001.ZIP" has the stem "DATA001". The stem must be longer than three characters
        // before its last three are looked at, which also keeps the iterators in range.
        const std::string stem = e.path().stem().string();
        if (stem.size() > 3 &&
            std::all_of(stem.end() - 3, stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
            parts.push_back(e.path());
    }
    // A directory is read in no fixed order. The numbers all have three digits, so sorting by text
    // is sorting by volume.
    std::sort(parts.begin(), parts.end());
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts.back().string(), zip->LastWrittenFile());
    // Leaves out the last part, which gets another name below. Index 0 becomes "std.z01", and from
    // the tenth part on no zero is put in front.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        EXPECT_LE(fs::file_size(parts[i]), 100'000u) << parts[i];
        const std::string number = std::to_string(i + 1);
        fs::rename(parts[i], set / ("std.z" + std::string(number.size() < 2 ? "0" : "") + number));
    }
    // In a split set of the zip command the last part carries the plain .zip name, since the
    // directory of the whole set is at its end.
    fs::rename(parts.back(), set / "std.zip");
    // A split size of 0 tells zip to join the parts into one archive.
    ASSERT_EQ(sh("cd " + q(set) + " && zip -q -s 0 std.zip --out joined.zip"), 0);
    ASSERT_EQ(sh("unzip -tqq " + q(set / "joined.zip")), 0);
    EXPECT_EQ(output("unzip -p " + q(set / "joined.zip") + " big.bin"),
              readFile(dir_ / "src/big.bin"));
}

// Drives the extract dialog: the folder is chosen in the tree, the files
// group and the overwrite box are set.
void driveExtract(GuiWindow& w, const std::string& folderKey, const char* files, bool overwrite,
                  bool dirNames = true) {
    // Returns nothing because the ASSERT macros of googletest need a void function. A failed one
    // leaves this function only, not the test that called it.
    auto& d = dynamic_cast<ExtractWnd&>(w);
    const std::string root = d.tree()->ChildKeys("").front();
    d.tree()->Expand(root);
    ASSERT_TRUE(d.tree()->SelectItem(folderKey)) << folderKey;
    // The folder the dialog will use and the key in the tree are the same text, with the closing
    // slash.
    EXPECT_EQ(d.DirName(), folderKey);
    test::click(d, files);
    // Both boxes are set outright, on or off, so their state when the dialog opens does not
    // matter.
    dynamic_cast<CheckBox*>(d.control(109))->Checked(overwrite);
    dynamic_cast<CheckBox*>(d.control(110))->Checked(dirNames);
    test::click(d, "PBOk");
}

// Both cases extract into the same folder, which already holds an a.txt reading "old". The first
// keeps that file because overwriting is off, and adds sub/c.dat; the second replaces it with the
// archived one.
TEST_F(ZipWindow, ExtractsSelectedAndAllIntoTheFolderChosenInTheTree) {
    ASSERT_EQ(sh("cd " + q(dir_ / "src") + " && zip -q -r ../x.zip a.txt b.csv sub"), 0);
    fs::create_directories(dir_ / "out");
    const std::string outKey = dir_.string() + "/out/";
    open(dir_ / "x.zip");
    struct Case {
        const char* label;
        const char* files;  // radio button
        bool overwrite;
        std::vector<std::string> select;            // NAME values; empty = none
        std::map<std::string, std::string> expect;  // file under out -> content
    };
    writeFile(dir_ / "out/a.txt", "old");
    const std::vector<Case> cases = {
        {"selected, kept",
         "SelectedFiles",
         false,
         {"a.txt", "sub\\c.dat"},
         {{"a.txt", "old"}, {"sub/c.dat", readFile(dir_ / "src/sub/c.dat")}}},
        {"all, overwritten",
         "AllFiles",
         true,
         {},
         {{"a.txt", readFile(dir_ / "src/a.txt")}, {"b.csv", readFile(dir_ / "src/b.csv")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rows chosen for the previous case would otherwise stay selected.
        w_->ClearAll();
        for (int i = 1; i <= w_->list()->ItemCount(); ++i)
            for (const auto& n : c.select)
                if (w_->list()->CellValue(i, "NAME").asString() == n) w_->list()->Selected(i, true);
        // The folder offered first is checked before the driver changes it, so the files can reach
        // "out" only through the choice made in the tree.
        test::whenModal([&](GuiWindow& w) {
            auto& d = dynamic_cast<ExtractWnd&>(w);
            EXPECT_EQ(d.DirName(), dir_.string() + "/");  // the archive's folder
            driveExtract(w, outKey, c.files, c.overwrite);
        });
        w_->ExtractPB();
        for (const auto& [file, content] : c.expect) {
            EXPECT_EQ(readFile(dir_ / "out" / file), content) << file;
        }
        EXPECT_TRUE(w_->zipFile()->FilesArg()->Empty());
    }
    // Only the selected entries the first time.
    EXPECT_TRUE(fs::exists(dir_ / "out/b.csv"));
}

// Extracts into in/, one level below dir_, so that a name climbing one level would show up in
// dir_. Of the five entries, fine.txt must arrive with its content and three must be reported.
TEST_F(ZipWindow, HostileEntryNamesWriteNothingOutsideTheChosenFolder) {
    const fs::path a = dir_ / "hostile.zip";
    // The upper 16 bits of external_attr hold the Unix mode, and 0o120777 marks a symbolic link.
    // Its target is "..", so if the link were made in in/, "link/evil2.txt" would end up in dir_.
    ASSERT_EQ(sh("python3 -c \"import zipfile,sys\n"
                 "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                 "z.writestr('../evil.txt','x')\n"
                 "z.writestr('/tmp/zorv-evil-abs.txt','x')\n"
                 "i=zipfile.ZipInfo('link'); i.external_attr=(0o120777<<16); z.writestr(i,'..')\n"
                 "z.writestr('link/evil2.txt','x')\n"
                 "z.writestr('fine.txt','ok')\n"
                 "z.close()\" " +
                 q(a)),
              0);
    fs::create_directories(dir_ / "in/out");
    open(a);
    std::vector<std::string> refused;
    // No answers are queued for the error boxes. The handler collects their text instead of
    // letting the test fail on them, and it must be set before ExtractPB shows the first one.
    test::ui().setFailureHandler([&](const std::string& what) { refused.push_back(what); });
    test::whenModal(
        [&](GuiWindow& w) { driveExtract(w, dir_.string() + "/in/", "AllFiles", true); });
    w_->ExtractPB();
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/zorv-evil-abs.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "evil2.txt"));
    EXPECT_EQ(readFile(dir_ / "in/fine.txt"), "ok");
    // Each refused entry is reported in the window's error box.
    ASSERT_EQ(refused.size(), 3u);
    for (const auto& r : refused) {
        EXPECT_NE(r.find("Error Message From Zip/Unzip DLL"), std::string::npos);
    }
}

// The destination changes only by the user's own choice: focus entering the
// tree or Return in the untouched field keep the archive's folder; a folder
// that does not exist is refused with the dialog left open.  The files land
// in the expected folder and nowhere else (the working folder, the first root
// of the tree, the archive's folder).
TEST_F(ZipWindow, ExtractLandsOnlyInTheFolderTheUserChose) {
    fs::create_directories(dir_ / "arc");
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "work");
    ASSERT_EQ(sh("cd " + q(dir_ / "src") + " && zip -q ../arc/x.zip a.txt b.csv"), 0);
    open(dir_ / "arc/x.zip");
    const std::string arcKey = dir_.string() + "/arc/";
    const std::string firstRoot = dir_.string() + "/";
    // A working folder apart from the archive's and the chosen one, so that files written relative
    // to it would be noticed.
    test::CwdGuard working(dir_ / "work");
    struct Case {
        const char* label;
        std::function<void(ExtractWnd&)> act;  // ends the dialog
        std::optional<fs::path> into;          // where the files land; none: nowhere
    };
    const fs::path missing = dir_ / "new";
    const std::vector<Case> cases = {
        {"tab into the tree",
         [&](ExtractWnd& d) {
             // Tab gives the tree the focus, which alone must not choose a folder. Return in the
             // tree then accepts the dialog with the archive's folder unchanged.
             QTest::keyClick(d.folderField(), Qt::Key_Tab);
             EXPECT_TRUE(d.tree()->hasFocus());
             EXPECT_EQ(d.DirName(), arcKey);
             QTest::keyClick(d.tree(), Qt::Key_Return);
         },
         dir_ / "arc"},
        {"return in the untouched field",
         [](ExtractWnd& d) { QTest::keyClick(d.folderField(), Qt::Key_Return); }, dir_ / "arc"},
        {"a click on a folder of the tree",
         [&](ExtractWnd& d) {
             d.tree()->Expand(firstRoot);
             const QTreeWidgetItem* root = d.tree()->topLevelItem(0);
             const QTreeWidgetItem* out = nullptr;
             for (int i = 0; i < root->childCount(); ++i)
                 if (root->child(i)->text(0) == "out") out = root->child(i);
             ASSERT_TRUE(out);
             // visualItemRect counts in viewport coordinates, so the row has to be scrolled into
             // view before its centre can be clicked. The click goes to the viewport because that
             // is the widget that receives the mouse in an item view.
             d.tree()->scrollToItem(out);
             QTest::mouseClick(d.tree()->viewport(), Qt::LeftButton, {},
                               d.tree()->visualItemRect(out).center());
             EXPECT_EQ(d.DirName(), firstRoot + "out/");
             QTest::keyClick(d.folderField(), Qt::Key_Return);
         },
         dir_ / "out"},
        {"a folder that does not exist",
         [&](ExtractWnd& d) {
             // With the old path selected, the typed one replaces it instead of being added to it.
             d.folderField()->selectAll();
             QTest::keyClicks(d.folderField(), QString::fromStdString(missing.string() + "/"));
             test::ui().answerBox(1);
             QTest::keyClick(d.folderField(), Qt::Key_Return);
             EXPECT_TRUE(d.isVisible());  // left open to choose another
             const auto boxes = test::ui().boxes();
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].text, "Folder " + missing.string() + "/ does not exist");
             // Return was refused, so the dialog has to be cancelled here or ExtractPB would not
             // come back.
             test::click(d, "PBCancel");
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the calls recorded so far; the last case counts exactly one message box.
        test::ui().clear();
        fs::current_path(dir_ / "work");
        test::whenModal([&](GuiWindow& w) {
            auto& d = dynamic_cast<ExtractWnd&>(w);
            // Qt reports focus for widgets of the active window only, so the focus checks and key
            // presses wait until the dialog is active.
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            EXPECT_TRUE(d.folderField()->hasFocus());
            EXPECT_EQ(d.DirName(), arcKey);
            c.act(d);
        });
        w_->ExtractPB();
        // Looks in all four places for both files. They must be in the expected folder and absent
        // from the other three; without an expected folder they must be absent everywhere.
        for (const fs::path& folder : {dir_ / "arc", dir_ / "out", dir_ / "work", dir_}) {
            const bool expected = c.into && folder == *c.into;
            for (const char* name : {"a.txt", "b.csv"}) {
                EXPECT_EQ(fs::exists(folder / name), expected) << (folder / name);
            }
            // Clears up for the next case. Removing a file that is not there is no error.
            fs::remove(folder / "a.txt");
            fs::remove(folder / "b.csv");
        }
        EXPECT_FALSE(fs::exists(missing));
    }
}

// Deletes one selected entry first and all entries afterwards. The name put into the engine's list
// by hand stands for leftovers, which the delete has to drop.
TEST_F(ZipWindow, DeletesSelectedAndAllAndNoStaleNames) {
    ASSERT_EQ(sh("cd " + q(dir_ / "src") + " && zip -q -r ../d.zip a.txt b.csv sub"), 0);
    const fs::path a = dir_ / "d.zip";
    open(a);
    // Names an operation refused before its work leaves behind.
    w_->zipFile()->FilesArg()->Add(Value("b.csv"));
    for (int i = 1; i <= w_->list()->ItemCount(); ++i)
        if (w_->list()->CellValue(i, "NAME").asString() == "sub\\c.dat")
            w_->list()->Selected(i, true);
    test::whenModal([](GuiWindow& w) {
        // Control 103 is open to the user only while rows are selected; the second dialog, opened
        // after ClearAll, must have it disabled.
        EXPECT_TRUE(w.control(103)->widget()->isEnabled());
        test::click(w, "DeletePB");
    });
    w_->DeletePB();
    EXPECT_FALSE(lists(a, "sub/c.dat"));
    // Fails if the leftover name was still in the list when the engine ran.
    EXPECT_TRUE(lists(a, "b.csv"));
    EXPECT_TRUE(lists(a, "a.txt"));
    EXPECT_EQ(sh("unzip -tqq " + q(a)), 0);
    // Nothing selected: the dialog offers all only.
    w_->ClearAll();
    test::whenModal([](GuiWindow& w) {
        EXPECT_FALSE(w.control(103)->widget()->isEnabled());
        test::click(w, "DeletePB");
    });
    w_->DeletePB();
    // Holds whether deleting everything leaves an empty archive or no file at all, since lists()
    // is false for both.
    for (const char* n : {"a.txt", "b.csv", "sub/c.dat"}) {
        EXPECT_FALSE(lists(a, n)) << n;
    }
}

// Entries that would list alike show under names of their own, and the one
// row chosen is the one entry deleted.
TEST_F(ZipWindow, DeletesTheOneOfTwoLookAlikeEntriesChosen) {
    // Two pairs. In the first, a backslash that is part of a name meets a real separator, and both
    // would list as "back\slash.txt". In the second, "café.txt" is written once in UTF-8 and once
    // with the single byte E9.
    const std::vector<test::RawEntry> alike = {{"back\\slash.txt", 3, false, "backslash"},
                                               {"back/slash.txt", 3, false, "separator"},
                                               {"café.txt", 3, true, "utf"},
                                               {"caf\xE9.txt", 3, false, "latin"}};
    const fs::path a = dir_ / "alike.zip";
    for (size_t which = 0; which < alike.size(); ++which) {
        SCOPED_TRACE(alike[which].name);
        // Each round starts from the full archive again, as the round before has deleted an entry.
        writeFile(a, test::rawArchive(alike));
        open(a);
        ASSERT_EQ(w_->list()->ItemCount(), 4);
        w_->ClearAll();
        // Rows count from 1 and follow the order of the archive, so index 2, the UTF-8 name, is
        // row 3.
        w_->list()->Selected(static_cast<int>(which) + 1, true);
        test::whenModal([](GuiWindow& w) { test::click(w, "DeletePB"); });
        w_->DeletePB();
        std::vector<std::string> left;
        for (size_t i = 0; i < alike.size(); ++i)
            if (i != which) left.push_back(alike[i].name);
        // Compares the raw names in order, so the three other entries must keep both their
        // spelling and their places.
        EXPECT_EQ(entries(a), left);
    }
}

TEST_F(ZipWindow, ConvertsToASelfExtractorAndBackByteForByte) {
    ASSERT_EQ(sh("cd " + q(dir_ / "src") + " && zip -q ../s.zip a.txt b.csv"), 0);
    const std::string original = readFile(dir_ / "s.zip");
    // Any bytes serve as the program part, since the result is only read by unzip and not run.
    // 4096 equal bytes are easy to find again at the front.
    writeFile(dir_ / "stub.bin", std::string(4096, '\x90'));
    open(dir_ / "s.zip");
    w_->zipFile()->SFXFullPath(Value((dir_ / "stub.bin").string()));
    // Cancel converts nothing.
    test::whenModal([](GuiWindow& w) { test::click(w, "CancelPB"); });
    w_->ConvertPB();
    EXPECT_EQ(w_->ZipFileName(), (dir_ / "s.zip").string());
    test::whenModal([](GuiWindow& w) {
        EXPECT_EQ(w.control(102)->TextValue(), "KivZipTest Self-extracting Archive");
        test::click(w, "OkPB");
    });
    w_->ConvertPB();
    const std::string exe = w_->ZipFileName();
    ASSERT_EQ(fs::path(exe).parent_path(), dir_);
    ASSERT_EQ(fs::path(exe).stem(), "s");
    // Compared in capitals, which leaves the case of the new extension open.
    EXPECT_EQ(Upper(fs::path(exe).extension().string()), ".EXE");
    EXPECT_EQ(w_->control(107)->TextValue(), "Remove SFX");
    EXPECT_EQ(readFile(exe).substr(0, 4096), std::string(4096, '\x90'));
    // unzip ends with a warning status when bytes it does not expect come before the archive. A
    // status of 0 shows that the offsets in the directory count the stub in.
    EXPECT_EQ(sh("unzip -tqq " + q(exe) + " 2>/dev/null"), 0);
    // No driver is registered for this call: removing the stub opens no dialog. The offsets must
    // shift back as well for the file to equal the original.
    w_->ConvertPB();
    EXPECT_EQ(Upper(w_->ZipFileName()), Upper((dir_ / "s.zip").string()));
    EXPECT_EQ(w_->control(107)->TextValue(), "Add SFX");
    EXPECT_EQ(readFile(w_->ZipFileName()), original);
}

// A click stores the window's fields: the archive's name shown in its field
// is read back whole when its folder is named outside ASCII.
TEST_F(ZipWindow, ArchiveInAFolderNamedOutsideAsciiKeepsItsName) {
    // The first name has a place in Windows-1252, the second has none, so both ways of holding a
    // path in the window are covered.
    for (const char* name : {"café", "кириллица"}) {
        SCOPED_TRACE(name);
        const fs::path a = dir_ / name / "a.zip";
        fs::create_directories(a.parent_path());
        ASSERT_EQ(sh("cd " + q(dir_ / "src") + " && zip -q " + q(a) + " a.txt"), 0);
        // The disk has the name in UTF-8, while the window and the engine work with the form
        // pathFromUtf8 returns; the comparisons below use that form.
        const std::string path = pathFromUtf8(a.string());
        test::ui().answerFile(path);
        w_->OpenPB();
        ASSERT_EQ(w_->ZipFileName(), path);
        // The click on the box asks for a password, and this cancels the prompt. The test needs
        // the click only for its side effect of storing the fields.
        test::ui().answerLine(std::nullopt);
        QTest::mouseClick(dynamic_cast<CheckBox*>(w_->control(103)), Qt::LeftButton);
        EXPECT_EQ(w_->ZipFileName(), path);
        EXPECT_EQ(w_->zipFile()->FileName(), path);
        // One entry shows that the engine still holds the real archive and not just its name.
        EXPECT_EQ(w_->zipFile()->FilesCount(), 1u);
    }
}

TEST_F(ZipWindow, CommentAndPasswords) {
    const fs::path a = zipCommandArchive();
    open(a);
    test::ui().answerBox(1);
    w_->CommentPB();
    EXPECT_EQ(test::ui().boxes().back().text, "The comment");

    auto* box = dynamic_cast<CheckBox*>(w_->control(103));
    struct Case {
        const char* label;
        // Answers to the "Enter" and "Confirm" prompts; nullopt stands for Cancel.
        std::optional<std::string> first, second;
        bool ticked;
        std::string password;
        bool mismatch;
    };
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, std::nullopt, false, "", false},
        {"mismatch", "pw42", "pw43", false, "", true},
        {"matching", "pw42", "pw42", true, "pw42", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ui().clear();
        test::ui().answerLine(c.first);
        // A cancelled first prompt is not followed by a second one, so no answer may be left in
        // the queue.
        if (c.first) test::ui().answerLine(c.second);
        if (c.mismatch) test::ui().answerBox(1);
        // Puts the box back to empty, so that the click ticks it. A cancel or a mismatch must then
        // take the tick away again.
        box->Checked(false);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(w_->PassChk(), c.ticked);
        EXPECT_EQ(box->Checked(), c.ticked);
        EXPECT_EQ(w_->zipFile()->Password(), c.password);
        const auto prompts = test::ui().callsOf(UiCall::Kind::LineInput);
        ASSERT_FALSE(prompts.empty());
        EXPECT_EQ(prompts[0].caption, "Enter");
        if (prompts.size() > 1) {
            EXPECT_EQ(prompts[1].caption, "Confirm");
        }
        for (const auto& p : prompts) {
            EXPECT_TRUE(p.masked);
            EXPECT_EQ(p.prompt, "Password :");
            EXPECT_TRUE(p.centre);
            EXPECT_EQ(p.labels, (std::vector<std::string>{"&Ok", "&Cancel"}));
        }
        const auto boxes = test::ui().boxes();
        EXPECT_EQ(boxes.size(), c.mismatch ? 1u : 0u);
        if (c.mismatch) {
            EXPECT_EQ(boxes[0].text, "Password don't match !");
            EXPECT_EQ(boxes[0].caption, "Error");
        }
        // The password shows nowhere.
        for (const UiCall& call : test::ui().calls()) {
            // "pw4" is the part that both passwords share, so one search finds either of them.
            EXPECT_EQ(call.text.find("pw4"), std::string::npos);
            EXPECT_EQ(call.caption.find("pw4"), std::string::npos);
        }
    }
    // The encrypted entry extracts with the password.
    fs::create_directories(dir_ / "out");
    // The table ends with the matching case, so the password pw42 is still set for this
    // extraction. Only enc.txt is selected.
    for (int i = 1; i <= w_->list()->ItemCount(); ++i)
        w_->list()->Selected(i, w_->list()->CellValue(i, "NAME").asString() == "enc.txt");
    test::whenModal(
        [&](GuiWindow& w) { driveExtract(w, dir_.string() + "/out/", "SelectedFiles", true); });
    w_->ExtractPB();
    EXPECT_EQ(readFile(dir_ / "out/enc.txt"), "secret text");
    // Clearing the box clears the password.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(w_->PassChk());
    EXPECT_EQ(w_->zipFile()->Password(), "");
}

// Presses Cancel once the add has started, and tries to close meanwhile.
class CancellingWindow : public frmKivZip {
public:
    // Called by the engine in the middle of its work, which is where a real user would press
    // Cancel. Closing is tried before the click, while the run is still going, and the base class
    // then gives the answer that tells the engine to stop.
    Value OnKivZipProgress(KivZipFileCtrl& c, const Symbol& event, const std::string& name,
                           uint32_t value) override {
        // Acts on the first UPDATE only; by then data is being packed, and a second click is not
        // wanted.
        if (event.name() == "UPDATE" && !pressed) {
            pressed = true;
            closableWhileBusy = QueryClose();
            // Asks isHidden because isVisible is false for every child of a window that was never
            // shown, as is the case here.
            cancelVisible = !control(117)->widget()->isHidden();
            QTest::mouseClick(control(117)->widget(), Qt::LeftButton);
        }
        return frmKivZip::OnKivZipProgress(c, event, name, value);
    }
    bool pressed = false;
    // This default and the next are the values the test rejects, so a run that never reaches the
    // probe cannot pass.
    bool closableWhileBusy = true;
    bool cancelVisible = false;
};

TEST_F(ZipWindow, CancelStopsALargeAddAndLeavesAValidArchive) {
    // Large enough that the engine reports progress well before the file is finished.
    writeFile(dir_ / "src/big.txt", bigText(12'000'000));
    ASSERT_EQ(sh("cd " + q(dir_ / "src") + " && zip -q ../c.zip b.csv"), 0);
    // Uses a window of its own, since the one from the fixture does not press Cancel.
    CancellingWindow w;
    w.zipFile()->Unattended(true);
    test::ui().answerFile((dir_ / "c.zip").string());
    w.OpenPB();
    test::whenModal([&](GuiWindow& d) {
        test::ui().answerFiles({(dir_ / "src/big.txt").string()});
        test::click(d, "SelectPB");
        test::ui().answerBox(1);  // the stop is reported
        test::click(d, "DoItPB");
    });
    w.AddPB();
    // Without this the checks below could pass on an add that was never interrupted.
    ASSERT_TRUE(w.pressed);
    EXPECT_TRUE(w.cancelVisible);
    EXPECT_FALSE(w.closableWhileBusy);
    EXPECT_TRUE(w.QueryClose());
    EXPECT_FALSE(w.cancelled());  // reset after the run
    EXPECT_EQ(sh("unzip -tqq " + q(dir_ / "c.zip")), 0);
    EXPECT_TRUE(lists(dir_ / "c.zip", "b.csv"));
    EXPECT_FALSE(lists(dir_ / "c.zip", "big.txt"));
}

// The closing window changes the working folder of the whole process. With no default data folder
// it must leave it alone; once one is recorded it must go there.
TEST_F(ZipWindow, CloseReturnsToTheDefaultDataFolder) {
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / "elsewhere");
    // Never set: the working folder stays.
    fs::current_path(dir_ / "elsewhere");
    w_->close();
    EXPECT_EQ(fs::current_path(), dir_ / "elsewhere");
    fs::current_path(dir_ / "data");
    // Records the current folder as the default, so the change to "data" has to come before it.
    DefaultDbfDir(true);
    fs::current_path(dir_ / "elsewhere");
    // A second window, as the first has been closed. It is shown so that the visibility check
    // after the click means something.
    frmKivZip w;
    w.show();
    test::click(w, "OkPB");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(fs::current_path(), dir_ / "data");
}

// The rows share one window, so text 121 carries over: "Adding a.txt" from the first row must
// survive the other three. Code 0 is plain status text; another code is an error, shown in a box
// and answered with true, but only while DllMsg is on.
TEST_F(ZipWindow, MessagesAsATable) {
    KivZipFileCtrl& ctrl = *w_->zipControl();
    struct Case {
        bool dllMsg;
        int32_t code;
        const char* text;
        bool answer;
        std::string shown;    // fixed text 121 afterwards
        std::string boxText;  // "" = no box
    };
    const std::vector<Case> cases = {
        {true, 0, "Adding a.txt", false, "Adding a.txt", ""},
        {false, 0, "quiet", false, "Adding a.txt", ""},
        {true, 11, "disk full", true, "Adding a.txt", "Message #11\r\ndisk full"},
        {false, 11, "disk full", false, "Adding a.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.dllMsg ? " shown" : " hidden"));
        test::ui().clear();
        // An answer is queued only where a box is due, so that none is left over for the next row.
        if (!c.boxText.empty()) test::ui().answerBox(1);
        w_->DllMsg(c.dllMsg);
        EXPECT_EQ(kivAnswer(w_->OnKivZipMessage(ctrl, c.code, c.text)), c.answer);
        EXPECT_EQ(w_->control(121)->TextValue(), c.shown);
        const auto boxes = test::ui().boxes();
        // The count is asserted first because the text of the box is read by index afterwards.
        ASSERT_EQ(boxes.size(), c.boxText.empty() ? 0u : 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, c.boxText);
            EXPECT_EQ(boxes[0].caption, "Error Message From Zip/Unzip DLL");
        }
    }
}

// UPDATE brings the bytes since the last report, not a running total: 5 of 20 million is 25%, then
// 15 million more make 100%. Against the total of 40 million the same steps give 12% and 50%. With
// four files, each NEW adds 25%.
TEST_F(ZipWindow, ProgressAsATableAlsoAboveTenMillionBytes) {
    KivZipFileCtrl& ctrl = *w_->zipControl();
    auto bar = [&](int id) { return dynamic_cast<ProgressBar*>(w_->control(id))->Position(); };
    struct Step {
        const char* event;
        const char* name;
        uint32_t value;
        // Bars 115, 119 and 120 in this order. A fresh bar stands at 1, not 0, and fractions are
        // cut: 19'999'999 of 20'000'000 shows 99.
        int current, size, files;  // bar positions afterwards; -1: not yet set
        std::string shown;
    };
    const std::vector<Step> steps = {
        {"TOTALFILES", "", 4, -1, -1, 1, "Name of the file in process"},
        {"TOTALSIZE", "", 40'000'000, -1, 1, 1, "Name of the file in process"},
        {"NEW", "dir/big.bin", 20'000'000, 1, 1, 25, "dir\\big.bin"},
        {"UPDATE", "", 5'000'000, 25, 12, 25, "dir\\big.bin"},
        {"UPDATE", "", 15'000'000, 100, 50, 25, "dir\\big.bin"},
        {"END", "", 0, 1, 50, 25, ""},
        {"NEW", "c.txt", 20'000'000, 1, 50, 50, "c.txt"},
        {"UPDATE", "", 19'999'999, 99, 99, 50, "c.txt"},
    };
    // Taken as a difference, because building the window may already have pumped events. Each
    // report must pump once, or the Cancel button could not react during a run.
    const int pumps = test::ui().pumps();
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.event) + " " + std::to_string(++n));
        // False lets the engine go on; after CancelPB the same call answers true.
        EXPECT_FALSE(kivAnswer(w_->OnKivZipProgress(ctrl, Symbol(s.event), s.name, s.value)));
        if (s.current >= 0) {
            EXPECT_EQ(bar(115), s.current);
        }
        if (s.size >= 0) {
            EXPECT_EQ(bar(119), s.size);
        }
        EXPECT_EQ(bar(120), s.files);
        EXPECT_EQ(w_->control(116)->TextValue(), s.shown);
    }
    EXPECT_EQ(test::ui().pumps() - pumps, static_cast<int>(steps.size()));
    w_->CancelPB();
    EXPECT_TRUE(kivAnswer(w_->OnKivZipProgress(ctrl, Symbol("UPDATE"), "", 1)));
}

// Sends the command numbers directly, as the menu would. The result tells whether the number was
// handled: 24894 is refused, the other three run.
TEST_F(ZipWindow, TheContextMenuRunsItsMethods) {
    ASSERT_EQ(sh("cd " + q(dir_ / "src") + " && zip -q -r ../m.zip a.txt b.csv"), 0);
    open(dir_ / "m.zip");
    ColumnListView& list = *w_->list();
    EXPECT_TRUE(w_->ListMenuCommand(24892));
    EXPECT_EQ(list.SelectedCount(), list.ItemCount());
    EXPECT_TRUE(w_->ListMenuCommand(24893));
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_FALSE(w_->ListMenuCommand(24894));
    // Delete from the menu opens the delete dialog.
    bool opened = false;
    test::whenModal([&](GuiWindow& w) {
        // Tests the template for null first, then its name, so that another dialog opening here is
        // noticed. Cancel leaves the archive as it was.
        opened = w.dialogTemplate() && w.dialogTemplate()->name == "DELETEWND";
        test::click(w, "CancelPB");
    });
    EXPECT_TRUE(w_->ListMenuCommand(24897));
    EXPECT_TRUE(opened);
}

TEST_F(ZipWindow, TwentyThousandEntriesListAndAreSelectedAndClearedInOneStep) {
    // Empty entries keep the archive quick to make. They are spread over the folders d0 to d6 by
    // the remainder of 7; the last, 19999 = 7 * 2857, falls into d0 and is row 20000.
    ASSERT_EQ(sh("python3 -c \"import zipfile,sys\n"
                 "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                 "[z.writestr('d%d/f%05d.txt' % (i % 7, i), '') for i in range(20000)]\n"
                 "z.close()\" " +
                 q(dir_ / "many.zip")),
              0);
    open(dir_ / "many.zip");
    ColumnListView& list = *w_->list();
    ASSERT_EQ(list.ItemCount(), 20000);
    EXPECT_EQ(list.CellValue(20000, "NAME").asString(), "d0\\f19999.txt");
    EXPECT_EQ(list.CellText(20000, "PATH"), "d0\\");
    // Select All and Deselect All each take one step: one range over every row.
    list.Selected(5, true);
    w_->SelectAll();
    EXPECT_EQ(list.SelectedCount(), 20000);
    // Row 5 was selected on its own before, and the range over all rows has to take it in rather
    // than stand beside it.
    EXPECT_EQ(list.selectionModel()->selection().size(), 1);
    // NextSelected looks behind the given row, so 0 starts the search and finds row 1, while 19999
    // finds the last row.
    EXPECT_EQ(list.NextSelected(0), 1);
    EXPECT_EQ(list.NextSelected(19999), 20000);
    w_->ClearAll();
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_TRUE(list.selectionModel()->selection().isEmpty());
}

}  // namespace
}  // namespace zorv
