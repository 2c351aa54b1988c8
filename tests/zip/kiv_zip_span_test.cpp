// Split and spanned sets: laying an archive out over numbered volume files or
// removable disks, joining a set back, and the volume rules, checked against
// the zip and unzip commands and a walk of the volumes' own structures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/runtime/cp1252.h"
#include "platform/volumes/fake_volumes.h"
#include "platform/volumes/linux_volumes.h"
#include "platform/volumes/volume_service.h"
#include "tests/support/zorv_test.h"
#include "tests/zip/other_file_system.h"
#include "tests/zip/zip_reference.h"

namespace zorv {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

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
    Value OnKivZipProgress(const Symbol& event, const std::string& text, uint32_t value) override {
        events.push_back(event.name() + (text.empty() ? "" : " " + text));
        if (event.name() == "UPDATE") updated += value;
        return Value(stopWhen && stopWhen(events.back()));
    }
    /// Answers TRUE (stop) to the report it holds for.
    std::function<bool(const std::string& event)> stopWhen;
    std::vector<std::pair<int32_t, std::string>> messages;
    std::vector<std::string> events;
    uint64_t updated = 0;
    int dirUpdates = 0;
};

// A recording UI service that lets the test act after each box.
class PromptUi : public RecordingUi {
public:
    std::function<void(int)> afterBox;
    int messageBox(const MessageBoxRequest& request) override {
        const int answer = RecordingUi::messageBox(request);
        if (afterBox) afterBox(static_cast<int>(boxes().size()));
        return answer;
    }
};

int sh(const std::string& c) {
    return std::system(c.c_str());
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

uint32_t get16(const std::string& b, size_t at) {
    return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t get32(const std::string& b, size_t at) {
    return get16(b, at) | get16(b, at + 2) << 16;
}

std::vector<fs::path> volumesOf(const fs::path& dir, const std::string& stem) {
    std::vector<fs::path> volumes;
    for (int n = 1; n < 1000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%03d.ZIP", stem.c_str(), n);
        if (!fs::exists(dir / name)) break;
        volumes.push_back(dir / name);
    }
    return volumes;
}

// Walks a set as a reader would: the end record on the last volume, the central
// directory from the disk it names, every local header where its central
// header says.  Fails the test on any structure cut by a volume's end or
// pointing at no local header; returns the number of entries walked.
int walkSet(const std::vector<std::string>& volumes) {
    std::string all;
    std::vector<size_t> start;
    for (const std::string& p : volumes) {
        start.push_back(all.size());
        all += p;
    }
    const auto volumeOf = [&](size_t pos) {
        size_t i = 0;
        while (i + 1 < start.size() && start[i + 1] <= pos) ++i;
        return i;
    };
    const auto whole = [&](size_t pos, size_t len) {
        const size_t i = volumeOf(pos);
        return pos + len <= start[i] + volumes[i].size();
    };
    EXPECT_EQ(get32(volumes[0], 0), 0x08074b50u) << "marker";
    const std::string& last = volumes.back();
    const size_t endPos = last.rfind(std::string("PK\5\6", 4));
    EXPECT_NE(endPos, std::string::npos);
    if (endPos == std::string::npos) return -1;
    const size_t endAt = start.back() + endPos;
    EXPECT_EQ(get16(all, endAt + 4), volumes.size() - 1);
    const uint32_t total = get16(all, endAt + 10);
    size_t pos = start.at(get16(all, endAt + 6)) + get32(all, endAt + 16);
    uint32_t onLastDisk = 0;
    for (uint32_t i = 0; i < total; ++i) {
        EXPECT_EQ(get32(all, pos), 0x02014b50u) << "central header " << i;
        const size_t len = 46 + get16(all, pos + 28) + get16(all, pos + 30) + get16(all, pos + 32);
        EXPECT_TRUE(whole(pos, len)) << "central header " << i << " cut by a volume's end";
        if (volumeOf(pos) == volumes.size() - 1) ++onLastDisk;
        const size_t local = start.at(get16(all, pos + 34)) + get32(all, pos + 42);
        EXPECT_EQ(get32(all, local), 0x04034b50u) << "local header " << i;
        EXPECT_TRUE(whole(local, 30 + get16(all, local + 26) + get16(all, local + 28)))
            << "local header " << i << " cut by a volume's end";
        EXPECT_EQ(all.substr(local + 30, get16(all, local + 26)),
                  all.substr(pos + 46, get16(all, pos + 28)));
        pos += len;
    }
    EXPECT_EQ(pos, endAt) << "directory ends at the end record";
    EXPECT_EQ(get16(all, endAt + 8), onLastDisk);
    return static_cast<int>(total);
}

class ZipSpan : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir();
        previous_ = fs::current_path();
        fs::current_path(dir_);
        fs::create_directories(dir_ / "tmp");
        owner_ = std::make_shared<Owner>();
        auto prompts = std::make_unique<PromptUi>();
        prompts->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        ui_ = prompts.get();
        previousUi_ = setUi(std::move(prompts));
    }
    void TearDown() override {
        fs::current_path(previous_);
        setUi(std::move(previousUi_));
        if (previousVolumes_) setVolumes(std::move(previousVolumes_));
    }
    std::shared_ptr<KivZipFile> open(const fs::path& archive) {
        auto zip = KivZipFile::create(Value(), Value(std::static_pointer_cast<Window>(owner_)));
        zip->Unattended(true);
        zip->TempDir((dir_ / "tmp").string());
        zip->FileName(Value(archive.string()));
        return zip;
    }
    static void files(KivZipFile& zip, std::initializer_list<std::string> list) {
        auto a = std::make_shared<KivArray>();
        for (const std::string& n : list) a->Add(Value(n));
        zip.FilesArg(Value(a));
    }
    // An ordinary archive written by python's zipfile from (name, bytes) pairs.
    fs::path pythonArchive(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<std::string> args{(dir_ / name).string()};
        for (size_t i = 0; i < entries.size(); ++i) {
            const fs::path data = dir_ / ("data" + std::to_string(i));
            writeFile(data, entries[i].second);
            args.push_back(entries[i].first);
            args.push_back(data.string());
        }
        const char* script =
            "import sys, zipfile, warnings\n"
            "warnings.simplefilter('ignore')\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
            "    for n, p in zip(sys.argv[2::2], sys.argv[3::2]):\n"
            "        z.writestr(zipfile.ZipInfo(n, (2020, 1, 2, 3, 4, 6)), open(p, 'rb').read())\n";
        EXPECT_TRUE(test::runPython(script, args));
        return dir_ / name;
    }
    // A set of three split volumes out/J001.ZIP to J003.ZIP of two stored
    // files, opened at its last volume to extract everything into got/; null
    // when the set is not as planned.
    std::shared_ptr<KivZipFile> splitSetToExtract() {
        writeFile(dir_ / "src/a.bin", randomBytes(120000, 1));
        writeFile(dir_ / "src/b.bin", randomBytes(90000, 2));
        fs::create_directories(dir_ / "out");
        auto zip = open(dir_ / "out/J.ZIP");
        zip->CompressionLevel(Value(0));
        zip->AddOptions.DiskSpan(true);
        zip->MaxVolumeSize(100000);
        files(*zip, {(dir_ / "src/a.bin").string(), (dir_ / "src/b.bin").string()});
        const bool added = zip->Add();
        const auto volumes = volumesOf(dir_ / "out", "J");
        if (!added || volumes.size() != 3) return nullptr;
        auto set = open(volumes.back());
        if (set->FilesCount() != 2) return nullptr;
        fs::create_directories(dir_ / "got");
        set->ExtractDir(Value((dir_ / "got").string()));
        files(*set, {"*.*"});
        return set;
    }
    // Leaves TempDir checked empty.
    void expectTempEmpty() { EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "temporary files left"; }
    // Installs a fake volume service whose one drive is the folder `root`.
    FakeVolumes* fakeDrive(const fs::path& root, uint32_t type, uint64_t free) {
        auto fake = std::make_unique<FakeVolumes>();
        FakeVolumes* raw = fake.get();
        fs::create_directories(root);
        fake->addDrive(root.string() + "/", type, {std::string(), DiskSpace{free * 4, free}, true});
        previousVolumes_ = setVolumes(std::move(fake));
        return raw;
    }

    fs::path dir_, previous_;
    std::shared_ptr<Owner> owner_;
    PromptUi* ui_ = nullptr;
    std::unique_ptr<UiService> previousUi_;
    std::unique_ptr<VolumeService> previousVolumes_;
};

// Add with spanning and Extract from the last volume, on the file system as it
// is; the volumes are checked by walking them and by the zip and unzip commands.
TEST_F(ZipSpan, AddSplitsAndExtractJoins) {
    writeFile(dir_ / "src/a.bin", randomBytes(120000, 1));
    writeFile(dir_ / "src/b.bin", randomBytes(90000, 2));
    writeFile(dir_ / "src/c.txt", randomBytes(39000, 3));
    auto zip = open(dir_ / "out/DATA.ZIP");
    fs::create_directories(dir_ / "out");
    zip->CompressionLevel(Value(0));
    zip->AddOptions.DiskSpan(true);
    zip->AddOptions.RecurseDirs(true);
    zip->AddOptions.DirNames(true);
    zip->MaxVolumeSize(100000);
    files(*zip, {"src"});
    ASSERT_TRUE(zip->Add());
    EXPECT_EQ(zip->FilesOperated(), 3u);
    expectTempEmpty();
    const auto volumes = volumesOf(dir_ / "out", "DATA");
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(zip->LastWrittenFile(), volumes[2].string());
    std::vector<std::string> bytes;
    for (const auto& p : volumes) bytes.push_back(readFile(p));
    EXPECT_EQ(bytes[0].size(), 100000u);
    EXPECT_LE(bytes[1].size(), 100000u);
    EXPECT_EQ(walkSet(bytes), 3);
    // The span writer's events follow the backend's: totals, one entry each, the
    // directory, the end; the blocks add up to the set's bytes after the marker.
    const auto first = std::find(owner_->events.rbegin(), owner_->events.rend(), "TOTALFILES");
    ASSERT_NE(first, owner_->events.rend());
    ASSERT_NE(first + 1, owner_->events.rend());
    EXPECT_EQ(*(first + 1), "END");  // the backend's last
    std::vector<std::string> span;
    for (auto it = first.base() - 1; it != owner_->events.end(); ++it)
        if (*it != "UPDATE") span.push_back(*it);
    EXPECT_EQ(span, (std::vector<std::string>{"TOTALFILES", "TOTALSIZE", "NEW src\\a.bin",
                                              "NEW src\\b.bin", "NEW src\\c.txt",
                                              "NEW Central directory", "END"}));

    // The standard names: joined by zip -s 0, tested by unzip.
    fs::create_directories(dir_ / "std");
    fs::copy_file(volumes[0], dir_ / "std/DATA.z01");
    fs::copy_file(volumes[1], dir_ / "std/DATA.z02");
    fs::copy_file(volumes[2], dir_ / "std/DATA.zip");
    ASSERT_EQ(sh("cd std && zip -q -s 0 DATA.zip --out joined.zip && unzip -tq joined.zip "
                 "> /dev/null && unzip -q joined.zip -d x"),
              0);
    EXPECT_EQ(readFile(dir_ / "std/x/src/b.bin"), readFile(dir_ / "src/b.bin"));

    // Extract on the last volume.
    auto set = open(volumes[2]);
    EXPECT_EQ(set->FilesCount(), 3u);
    fs::create_directories(dir_ / "got");
    set->ExtractDir(Value((dir_ / "got").string()));
    set->ExtractOptions.DirNames(true);
    files(*set, {"*.*"});
    ASSERT_TRUE(set->Extract());
    EXPECT_EQ(set->FilesOperated(), 3u);
    for (const char* f : {"src/a.bin", "src/b.bin", "src/c.txt"})
        EXPECT_EQ(readFile(dir_ / "got" / f), readFile(dir_ / f)) << f;
    expectTempEmpty();
    EXPECT_EQ(fs::path(set->LastWrittenFile()).parent_path().parent_path(), dir_ / "tmp");
    EXPECT_EQ(fs::path(set->LastWrittenFile()).extension(), ".zip");
}

// Sets written by the zip command are extracted to their sources.
TEST_F(ZipSpan, ExtractsSetsOfTheZipCommand) {
    writeFile(dir_ / "src/big.bin", randomBytes(300000, 4));
    writeFile(dir_ / "src/text.txt", std::string(200000, 'x') + "end");
    writeFile(dir_ / "src/small.csv", "1;2\n");
    for (const char* size : {"64k", "1m"}) {
        SCOPED_TRACE(size);
        const fs::path set = dir_ / (std::string("set") + size);
        fs::create_directories(set);
        ASSERT_EQ(sh("zip -q -r -s " + std::string(size) + " " + (set / "S.zip").string() + " src"),
                  0);
        auto zip = open(set / "S.zip");
        ASSERT_EQ(zip->FilesCount(), 4u) << zip->Message();
        const fs::path out = set / "out";
        fs::create_directories(out);
        zip->ExtractDir(Value(out.string()));
        zip->ExtractOptions.DirNames(true);
        files(*zip, {"*.*"});
        ASSERT_TRUE(zip->Extract()) << zip->Message();
        EXPECT_EQ(zip->FilesOperated(), 4u);  // with the folder
        for (const char* f : {"src/big.bin", "src/text.txt", "src/small.csv"})
            EXPECT_EQ(readFile(out / f), readFile(dir_ / f)) << f;
        expectTempEmpty();
    }
}

// The writer and the joiner over archives of every shape: each set walks
// whole, and joining it gives back the ordinary archive byte for byte.
TEST_F(ZipSpan, WriteThenJoinGivesTheArchiveBack) {
    const std::string longName = std::string(296, 'n') + ".txt";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        uint32_t maxVolume;
        size_t volumes;
        bool relativeNames = false;  // set and joined archive named from the working folder
    };
    const std::vector<Case> cases = {
        {"one volume", {{"a", "1"}, {"b", "22"}, {"c", "333"}}, 100000, 1},
        {"relative names", {{"r", randomBytes(2500, 12)}}, 1000, 3, true},
        // 4 + 35 + 40 = 79 bytes: the second header (30 + 5) does not fit the 21 left.
        {"header moves on whole", {{"a.txt", std::string(40, 'a')}, {"b.txt", "b"}}, 100, 3},
        {"data split anywhere", {{"r", randomBytes(250000, 5)}}, 100000, 3},
        {"case only", {{"Readme.TXT", "upper"}, {"readme.txt", "lower"}}, 100, 0},
        {"one name twice", {{"twice.txt", "first"}, {"twice.txt", "second one"}}, 100, 0},
        {"300-byte name", {{longName, randomBytes(700, 6)}}, 1000, 0},
        {"directory over two volumes",
         {{"d1.txt", std::string(10, '1')},
          {"d2.txt", std::string(10, '2')},
          {"d3.txt", std::string(10, '3')},
          {"d4.txt", std::string(10, '4')}},
         320,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path archive = pythonArchive("in.zip", c.entries);
        const std::string original = readFile(archive);
        fs::remove_all(dir_ / "set");
        fs::create_directories(dir_ / "set");
        auto zip = open(fs::path());
        zip->MaxVolumeSize(c.maxVolume);
        zip->MinFreeVolumeSize(0);
        const fs::path setDir = c.relativeNames ? fs::path("set") : dir_ / "set";
        ASSERT_EQ(zip->WriteSpan(archive.string(), (setDir / "P.ZIP").string()), 0)
            << zip->Message();
        const auto volumes = volumesOf(setDir, "P");
        if (c.volumes) {
            EXPECT_EQ(volumes.size(), c.volumes);
        }
        std::vector<std::string> bytes;
        for (const auto& p : volumes) {
            bytes.push_back(readFile(p));
            if (p != volumes.back()) {
                EXPECT_LE(bytes.back().size(), c.maxVolume);
            }
        }
        EXPECT_EQ(walkSet(bytes), static_cast<int>(c.entries.size()));
        std::string joined = c.relativeNames ? "joined.zip" : (dir_ / "joined.zip").string();
        ASSERT_EQ(zip->ReadSpan(volumes.back().string(), joined), 0) << zip->Message();
        EXPECT_EQ(fs::path(joined), fs::current_path() / "joined.zip");
        EXPECT_EQ(zip->LastWrittenFile(), joined);
        EXPECT_TRUE(readFile(joined) == original) << "joined archive differs";
    }
}

// A local header that does not fit the rest of a volume starts the next whole,
// and the central directory may run over two volumes.
TEST_F(ZipSpan, StructuresAreNeverCut) {
    const fs::path archive =
        pythonArchive("in.zip", {{"a.txt", std::string(15, 'a')}, {"b.txt", std::string(60, 'b')}});
    auto zip = open(fs::path());
    zip->MaxVolumeSize(100);
    zip->MinFreeVolumeSize(0);
    ASSERT_EQ(zip->WriteSpan(archive.string(), (dir_ / "H.ZIP").string()), 0);
    const auto volumes = volumesOf(dir_, "H");
    ASSERT_GE(volumes.size(), 3u);
    // marker 4 + a.txt 30 + 5 + 15 = 54; b.txt's 35-byte header fits the 46 left.
    // Then 60 bytes of data: 11 here, 49 on volume 2.
    EXPECT_EQ(readFile(volumes[0]).size(), 100u);
    const std::string second = readFile(volumes[1]);
    EXPECT_EQ(second.substr(0, 49), std::string(49, 'b'));
    // The first central header (46 + 5) follows on volume 2 (51 left): whole.
    EXPECT_EQ(second.substr(49, 4), std::string("PK\1\2", 4));
    // The second (51 bytes) does not fit the 0 left: volume 3 starts with it.
    EXPECT_EQ(readFile(volumes[2]).substr(0, 4), std::string("PK\1\2", 4));
    std::vector<std::string> bytes;
    for (const auto& p : volumes) bytes.push_back(readFile(p));
    EXPECT_EQ(walkSet(bytes), 2);
    const std::string& last = bytes.back();
    const size_t end = last.rfind(std::string("PK\5\6", 4));
    EXPECT_EQ(get16(last, end + 6), 1u);  // the directory starts on volume 2
}

// An entry with a data descriptor, written by the zip command from a pipe.
TEST_F(ZipSpan, DataDescriptorFollowsItsData) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
    writeFile(dir_ / "piped.txt", text);
    // Neither end seekable: sizes follow the data.
    ASSERT_EQ(sh("cat piped.txt | zip -q -fz- - - | cat > pipe.zip"), 0);
    const std::string original = readFile(dir_ / "pipe.zip");
    ASSERT_TRUE(get16(original, 6) & 8) << "no data descriptor";
    ASSERT_EQ(get32(original, 18), 0u) << "the local header gives the size";
    auto zip = open(fs::path());
    zip->MaxVolumeSize(static_cast<uint32_t>(original.size() / 2));
    zip->MinFreeVolumeSize(0);
    ASSERT_EQ(zip->WriteSpan((dir_ / "pipe.zip").string(), (dir_ / "D.ZIP").string()), 0)
        << zip->Message();
    const auto volumes = volumesOf(dir_, "D");
    std::vector<std::string> bytes;
    for (const auto& p : volumes) bytes.push_back(readFile(p));
    EXPECT_EQ(walkSet(bytes), 1);
    std::string joined = (dir_ / "J.zip").string();
    ASSERT_EQ(zip->ReadSpan(volumes.back().string(), joined), 0) << zip->Message();
    EXPECT_TRUE(readFile(joined) == original);
    EXPECT_EQ(sh("unzip -tq J.zip > /dev/null"), 0);
}

// The joiner opened at a volume that is not the last, and the listing of those volumes.
TEST_F(ZipSpan, NotTheLastVolume) {
    const fs::path archive = pythonArchive("in.zip", {{"r", randomBytes(250000, 8)}});
    auto zip = open(fs::path());
    zip->MaxVolumeSize(100000);
    ASSERT_EQ(zip->WriteSpan(archive.string(), (dir_ / "S.ZIP").string()), 0);
    struct Case {
        const char* volume;
        int32_t joinCode;
        int32_t listCode;
    };
    for (const Case& c : {Case{"S001.ZIP", 11037, 11045}, Case{"S002.ZIP", 11038, 11036}}) {
        SCOPED_TRACE(c.volume);
        std::string out = (dir_ / "joined.zip").string();
        EXPECT_EQ(zip->ReadSpan((dir_ / c.volume).string(), out), -7);
        EXPECT_EQ(zip->ErrCode(), c.joinCode);
        if (c.joinCode == 11038) {
            EXPECT_NE(zip->Message().find("2th disk"), std::string::npos);
        }
        EXPECT_EQ(out, "");
        EXPECT_FALSE(fs::exists(dir_ / "joined.zip"));
        auto listed = open(dir_ / c.volume);
        EXPECT_EQ(listed->ErrCode(), c.listCode);
        EXPECT_EQ(listed->FilesCount(), 0u);
    }
}

// Damaged and hostile sets end in a read error: no loop, no joined file.
TEST_F(ZipSpan, DamagedSetsAreRefused) {
    const fs::path archive =
        pythonArchive("in.zip", {{"a", randomBytes(150000, 9)}, {"b", randomBytes(100000, 10)}});
    auto writer = open(fs::path());
    writer->MaxVolumeSize(100000);
    ASSERT_EQ(writer->WriteSpan(archive.string(), (dir_ / "good/S.ZIP").string()), -7);
    fs::create_directories(dir_ / "good");
    ASSERT_EQ(writer->WriteSpan(archive.string(), (dir_ / "good/S.ZIP").string()), 0);
    const auto good = volumesOf(dir_ / "good", "S");
    ASSERT_EQ(good.size(), 3u);
    std::vector<std::string> g;
    for (const auto& p : good) g.push_back(readFile(p));
    const size_t end = g[2].rfind(std::string("PK\5\6", 4));
    const auto patched = [](std::string s, size_t at, uint32_t v, int width) {
        for (int i = 0; i < width; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    struct Case {
        const char* what;
        std::vector<std::string> volumes;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"middle volume missing", {g[0], "", g[2]}, 11001},
        {"middle volume cut short", {g[0], g[1].substr(0, 5000), g[2]}, 11014},
        {"first volume without marker", {g[0].substr(4), g[1], g[2]}, 11031},
        {"directory past its volume", {g[0], g[1], patched(g[2], end + 16, 0x7fffff00, 4)}, 11008},
        {"directory on a disk after the last", {g[0], g[1], patched(g[2], end + 6, 7, 2)}, 11013},
        {"more entries than headers",
         {g[0], g[1], patched(patched(g[2], end + 10, 40, 2), end + 8, 40, 2)},
         11013},
        {"local header not where the directory says",
         {patched(g[0], 4 + 1, 0, 1), g[1], g[2]},
         11014},
        {"last volume says it is the only one",
         {g[0], g[1], patched(patched(g[2], end + 4, 0, 2), end + 6, 0, 2)},
         11021},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "bad");
        for (size_t i = 0; i < c.volumes.size(); ++i)
            if (!c.volumes[i].empty() || i == 0)
                writeFile(dir_ / "bad" / ("S00" + std::to_string(i + 1) + ".ZIP"), c.volumes[i]);
        std::string out = (dir_ / "tmp").string() + "/";
        auto zip = open(fs::path());
        EXPECT_EQ(zip->ReadSpan((dir_ / "bad/S003.ZIP").string(), out), -7);
        EXPECT_EQ(zip->ErrCode(), c.code) << zip->Message();
        EXPECT_EQ(out, "");
        expectTempEmpty();
    }
}

// The volume rules through the fake volume service's free space, on a
// fixed drive that is a folder of the test.
TEST_F(ZipSpan, VolumeBudgetsAndQuestions) {
    const fs::path archive = pythonArchive("in.zip", {{"r", randomBytes(250000, 11)}});
    const fs::path drive = dir_ / "drive";
    FakeVolumes* volumes = fakeDrive(drive, DRIVE_FIXED, 200000);
    const std::string target = (drive / "V.ZIP").string();
    const auto sizes = [&] {
        std::vector<size_t> out;
        for (const auto& p : volumesOf(drive, "V")) out.push_back(fs::file_size(p));
        return out;
    };

    // KeepFreeOnDisk1: the first volume is 50,000 short of the free space.
    auto zip = open(fs::path());
    zip->KeepFreeOnDisk1(50000);
    ASSERT_EQ(zip->WriteSpan(archive.string(), target), 0) << zip->Message();
    auto got = sizes();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], 150000u);

    // An existing volume: Yes overwrites, No asks again, Cancel ends quietly.
    struct Question {
        std::vector<int> answers;
        int32_t result;
        size_t boxes;
    };
    for (const Question& q : {Question{{IDYES, IDYES}, 0, 2}, Question{{IDNO, IDCANCEL}, -7, 2},
                              Question{{IDCANCEL}, -7, 1}}) {
        ui_->clear();
        zip->Unattended(false);
        for (int a : q.answers) ui_->answerBox(a);
        EXPECT_EQ(zip->WriteSpan(archive.string(), target), q.result);
        const auto boxes = ui_->boxes();
        ASSERT_EQ(boxes.size(), q.boxes);
        EXPECT_EQ(boxes[0].text, "There is already a file " + (drive / "V001.ZIP").string() +
                                     "\nDo you want to overwrite this file");
        EXPECT_EQ(boxes[0].style & MB_TYPEMASK, MB_YESNOCANCEL);
        if (q.result != 0) {
            EXPECT_EQ(zip->ErrCode(), 11007);
        }
    }
    // Unattended: an existing volume stops the run.
    zip->Unattended(true);
    EXPECT_EQ(zip->WriteSpan(archive.string(), target), -7);
    EXPECT_EQ(zip->ErrCode(), 11025);

    // Too little room: the new volume is removed and the question asked.
    for (const auto& p : volumesOf(drive, "V")) fs::remove(p);
    volumes->swapDisk(drive.string() + "/", {std::string(), DiskSpace{1u << 20, 30000}, true});
    zip->Unattended(false);
    ui_->clear();
    ui_->answerBox(IDRETRY);
    ui_->answerBox(IDCANCEL);
    EXPECT_EQ(zip->WriteSpan(archive.string(), target), -7);
    EXPECT_EQ(zip->ErrCode(), 11007);
    const auto boxes = ui_->boxes();
    ASSERT_EQ(boxes.size(), 2u);  // Retry asked again; no stop box after Cancel
    EXPECT_EQ(boxes[1].text, "This disk has not enough free space available");
    EXPECT_TRUE(sizes().empty());

    // A budget of 0 counts as too small, whatever MinFreeVolumeSize says; the
    // unattended stop names the missing room.
    volumes->swapDisk(drive.string() + "/", {std::string(), DiskSpace{1u << 20, 0}, true});
    zip->MinFreeVolumeSize(0);
    zip->Unattended(true);
    EXPECT_EQ(zip->WriteSpan(archive.string(), target), -7);
    EXPECT_EQ(zip->ErrCode(), 11032);
    EXPECT_EQ(zip->Message(), "This disk has not enough free space available");
    EXPECT_TRUE(sizes().empty());

    // A thousandth volume is never made; the 999 written go with the set.
    volumes->swapDisk(drive.string() + "/", {std::string(), DiskSpace{1u << 30, 1u << 29}, true});
    zip->MaxVolumeSize(100);
    zip->KeepFreeOnDisk1(0);
    EXPECT_EQ(zip->WriteSpan(archive.string(), target), -7);
    EXPECT_EQ(zip->ErrCode(), 11009);
    EXPECT_EQ(zip->state().nCurrentDisk, 999);
    EXPECT_TRUE(sizes().empty());
}

// Add with spanning: refusals, an unattended stop and a cancel at the first
// volume leave nothing in TempDir and do not list the archive again.
TEST_F(ZipSpan, SpannedAddFailures) {
    writeFile(dir_ / "src/a.bin", randomBytes(100000, 12));
    const fs::path drive = dir_ / "drive";
    fakeDrive(drive, DRIVE_FIXED, 1u << 20);
    struct Case {
        const char* what;
        const char* target;
        bool update;
        bool existing;
        bool unattended;
        bool added;
        int32_t code;
    };
    const Case cases[] = {
        {"update", "A.ZIP", true, false, true, false, 10303},
        {"program", "SETUP.EXE", false, false, true, false, 11041},
        {"unattended over a volume", "A.ZIP", false, true, true, true, 11025},
        {"cancel at the first volume", "A.ZIP", false, true, false, true, 11007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_->clear();
        owner_->events.clear();
        if (c.existing) writeFile(drive / "A001.ZIP", "old");
        auto zip = open(drive / c.target);
        zip->Unattended(c.unattended);
        if (!c.unattended) ui_->answerBox(IDCANCEL);
        zip->AddOptions.DiskSpan(true);
        zip->AddOptions.Update(c.update);
        files(*zip, {(dir_ / "src/a.bin").string()});
        const int updates = owner_->dirUpdates;
        EXPECT_EQ(zip->Add(), c.added);
        EXPECT_EQ(zip->ErrCode(), c.code);
        EXPECT_EQ(zip->FilesOperated(), 0u);
        EXPECT_EQ(owner_->dirUpdates, updates);
        expectTempEmpty();
        if (c.existing) {
            EXPECT_EQ(readFile(drive / "A001.ZIP"), "old");
        }
        if (c.added) {
            ASSERT_FALSE(owner_->events.empty());
            EXPECT_EQ(owner_->events.back(), "END");
        }
        EXPECT_TRUE(ui_->boxes().size() == (c.unattended ? 0u : 1u));
    }
    // No private folder can be made in TempDir: 11027.
    auto zip = open(drive / "B.ZIP");
    writeFile(dir_ / "file", "x");
    zip->TempDir((dir_ / "file").string());
    zip->AddOptions.DiskSpan(true);
    files(*zip, {(dir_ / "src/a.bin").string()});
    EXPECT_FALSE(zip->Add());
    EXPECT_EQ(zip->ErrCode(), 11027);
    // Properties keep their range.
    EXPECT_EQ(zip->MaxVolumeSize(3000000000LL), 3000000000u);
    EXPECT_EQ(zip->MaxVolumeSize(), 3000000000u);
}

// A mount table with no entry on "/" or above the archive's folder (as in a
// chroot): the folder is on the file system of "/" and the set is written.
TEST_F(ZipSpan, AddSplitsWhereNoMountPointIsListedAbove) {
    const std::string table =
        "20 1 0:20 / /proc rw,nosuid - proc proc rw\n"
        "21 1 0:5 / /dev rw,nosuid - devtmpfs udev rw\n"
        "22 21 0:21 / /dev/pts rw - devpts devpts rw\n"
        "23 1 254:0 /work/shared/fixtures /work/shared/fixtures ro - ext4 /dev/vda rw\n";
    const fs::path info = writeFile(dir_ / "mountinfo", table);
    previousVolumes_ =
        setVolumes(std::make_unique<LinuxVolumes>(test::osPath(info), pathToUtf8("/nonexistent")));
    writeFile(dir_ / "src/a.bin", randomBytes(150000, 21));
    fs::create_directories(dir_ / "out");
    auto zip = open(dir_ / "out/SET.ZIP");
    zip->CompressionLevel(Value(0));
    zip->AddOptions.DiskSpan(true);
    zip->MaxVolumeSize(100000);
    files(*zip, {(dir_ / "src/a.bin").string()});
    ASSERT_TRUE(zip->Add()) << zip->ErrCode() << " " << zip->Message();
    const auto volumes = volumesOf(dir_ / "out", "SET");
    ASSERT_EQ(volumes.size(), 2u);
    std::vector<std::string> bytes;
    for (const auto& p : volumes) bytes.push_back(readFile(p));
    EXPECT_EQ(bytes[0].size(), 100000u);
    EXPECT_EQ(walkSet(bytes), 1);
    expectTempEmpty();
}

// A spanned move deletes its sources once the set is written; one whose set
// cannot be written keeps every source: against a first volume already there,
// and on a file system that fills up (the drive claims more free space than
// the tmpfs behind it has).  No volume is left that holds an end record, and
// LastWrittenFile names no missing file.
TEST_F(ZipSpan, SpannedMoveDeletesSourcesOnlyWithTheSetWritten) {
    const fs::path drive = dir_ / "drive";
    fakeDrive(drive, DRIVE_FIXED, 1u << 20);
    struct Case {
        const char* what;
        const char* folder;
        bool taken;
        bool full;
        int32_t code;
    };
    const Case cases[] = {
        {"set written", "ok", false, false, 0},
        {"first volume already there", "taken", true, false, 11025},
        {"file system full", "full", false, true, 11010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = drive / c.folder;
        std::optional<test::OtherFileSystem> small;
        if (c.full) {
            small.emplace(out, 64 * 1024, true);
            if (small->path().empty()) GTEST_SKIP() << small->reason();
        }
        fs::create_directories(out);
        if (c.taken) writeFile(out / "DATA001.ZIP", "old");
        const fs::path src = dir_ / "src" / c.folder;
        const std::map<std::string, std::string> sources = {{"one.bin", randomBytes(150000, 21)},
                                                            {"two.txt", "two"}};
        for (const auto& [name, bytes] : sources) writeFile(src / name, bytes);
        auto zip = open(out / "DATA.ZIP");
        zip->AddOptions.DiskSpan(true);
        zip->AddOptions.Move(true);
        files(*zip, {(src / "*.*").string()});
        EXPECT_TRUE(zip->Add());
        EXPECT_EQ(zip->ErrCode(), c.code);
        if (c.code == 0) {
            EXPECT_EQ(zip->FilesOperated(), 2u);
            for (const auto& [name, bytes] : sources)
                EXPECT_FALSE(fs::exists(src / name)) << name << " left after the move";
            EXPECT_EQ(zip->LastWrittenFile(), (out / "DATA001.ZIP").string());
            EXPECT_EQ(walkSet({readFile(out / "DATA001.ZIP")}), 2);
            expectTempEmpty();
            continue;
        }
        EXPECT_EQ(zip->FilesOperated(), 0u);
        for (const auto& [name, bytes] : sources)
            EXPECT_TRUE(readFile(src / name) == bytes) << name << " lost or changed";
        for (const auto& volume : fs::directory_iterator(out))
            EXPECT_EQ(readFile(volume.path()).find(std::string("PK\5\6", 4)), std::string::npos)
                << volume.path() << " claims to end a set";
        if (c.taken) {
            EXPECT_EQ(readFile(out / "DATA001.ZIP"), "old");
        }
        const std::string last = zip->LastWrittenFile();
        EXPECT_TRUE(last.empty() || fs::exists(last)) << last;
        expectTempEmpty();
    }
}

// A spanned move with the set, the sources and the temporary folder in folders
// named outside ASCII: the archive already in the selection is no source, the
// moved files go once the set is written, and the temporary folder is left
// empty.
TEST_F(ZipSpan, SpannedMoveInFoldersNamedOutsideAscii) {
    const fs::path drive = dir_ / "drive";
    fakeDrive(drive, DRIVE_FIXED, 1u << 20);
    const fs::path out = drive / "кириллица";
    const fs::path temp = dir_ / "café" / "tmp";
    fs::create_directories(out);
    fs::create_directories(temp);
    const std::string old = readFile(pythonArchive("old.zip", {{"x.txt", "x"}}));
    writeFile(out / "DATA.ZIP", old);
    writeFile(out / "one.bin", randomBytes(150000, 22));
    writeFile(out / "отчёт.txt", "two");
    auto zip = open(pathFromUtf8((out / "DATA.ZIP").string()));
    zip->TempDir(pathFromUtf8(temp.string()));
    zip->AddOptions.DiskSpan(true);
    zip->AddOptions.Move(true);
    files(*zip, {pathFromUtf8((out / "*.*").string())});
    EXPECT_TRUE(zip->Add());
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    EXPECT_EQ(zip->FilesOperated(), 2u);
    EXPECT_TRUE(readFile(out / "DATA.ZIP") == old) << "the archive was taken as a source";
    EXPECT_FALSE(fs::exists(out / "one.bin"));
    EXPECT_FALSE(fs::exists(out / "отчёт.txt"));
    EXPECT_EQ(walkSet({readFile(out / "DATA001.ZIP")}), 2);
    EXPECT_TRUE(fs::is_empty(temp));
    expectTempEmpty();
}

// A stop of a spanned move, while the archive is compressed or while its
// volumes are written: no volume is left, every source stays, the stop is
// reported, and messages name the user's archive, never a private file.
TEST_F(ZipSpan, AStoppedSpannedMoveKeepsItsSources) {
    const fs::path drive = dir_ / "drive";
    fakeDrive(drive, DRIVE_FIXED, 1u << 20);
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> stopWhen;
        int32_t code;
    };
    // The span writer announces its files a second time.
    int totals = 0;
    const auto inVolumes = [&totals](const std::string& event) {
        if (event == "TOTALFILES") ++totals;
        return totals == 2 && event == "UPDATE";
    };
    const Case cases[] = {
        {"while compressing", [](const std::string& e) { return e.rfind("NEW", 0) == 0; }, 9},
        {"while writing the volumes", inVolumes, 11007},
        {"at the central directory",
         [](const std::string& e) { return e == "NEW Central directory"; }, 11007},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        totals = 0;
        const fs::path out = drive / ("s" + std::to_string(++n));
        fs::create_directories(out);
        const fs::path src = dir_ / "src" / out.filename();
        const std::map<std::string, std::string> sources = {{"one.bin", randomBytes(150000, 5)},
                                                            {"two.txt", "two"}};
        for (const auto& [name, bytes] : sources) writeFile(src / name, bytes);
        auto zip = open(out / "DATA.ZIP");
        zip->AddOptions.DiskSpan(true);
        zip->AddOptions.Move(true);
        zip->MaxVolumeSize(100000);
        files(*zip, {(src / "*.*").string()});
        owner_->messages.clear();
        owner_->stopWhen = c.stopWhen;
        EXPECT_TRUE(zip->Add());
        owner_->stopWhen = nullptr;
        EXPECT_EQ(zip->FilesOperated(), 0u);
        EXPECT_EQ(zip->ErrCode(), c.code) << zip->Message();
        for (const auto& [name, bytes] : sources)
            EXPECT_TRUE(readFile(src / name) == bytes) << name << " lost or changed";
        EXPECT_TRUE(fs::is_empty(out)) << "volumes left";
        EXPECT_TRUE(zip->LastWrittenFile().empty() || fs::exists(zip->LastWrittenFile()));
        for (const auto& [code, text] : owner_->messages)
            EXPECT_EQ(text.find((dir_ / "tmp").string()), std::string::npos) << text;
        if (c.code == 9) {
            EXPECT_EQ(zip->Message(),
                      (out / "DATA.ZIP").string() + ": stopped, the archive is unchanged");
        }
        expectTempEmpty();
    }
}

// A spanned move whose source cannot be deleted once the set is written (a
// file mounted over): that source is not counted as moved and is named.
TEST_F(ZipSpan, ASpannedMoveCountsOnlyTheSourcesItDeleted) {
    const fs::path drive = dir_ / "drive";
    fakeDrive(drive, DRIVE_FIXED, 1u << 20);
    const fs::path held = dir_ / "src/held.txt";
    writeFile(held, "held");
    writeFile(dir_ / "src/free.txt", "free");
    writeFile(dir_ / "cover.txt", "cover");
    test::HeldFile hold(held, dir_ / "cover.txt");
    if (!hold.held()) GTEST_SKIP() << hold.reason();
    auto zip = open(drive / "M.ZIP");
    zip->AddOptions.DiskSpan(true);
    zip->AddOptions.Move(true);
    files(*zip, {held.string(), (dir_ / "src/free.txt").string()});
    EXPECT_TRUE(zip->Add());
    const bool heldStays = fs::exists(held);
    hold.release();
    EXPECT_TRUE(heldStays);
    EXPECT_FALSE(fs::exists(dir_ / "src/free.txt"));
    EXPECT_EQ(zip->FilesOperated(), 1u);
    const std::string text =
        held.string() + ": added, but not deleted (" + std::strerror(EBUSY) + ")";
    EXPECT_EQ(zip->Message(), text);
    // the same code as a move without spanning, also to the owner, and no box
    EXPECT_EQ(zip->ErrCode(), 3);
    EXPECT_TRUE(std::any_of(owner_->messages.begin(), owner_->messages.end(), [&](const auto& m) {
        return m == std::pair{3, text};
    }));
    EXPECT_EQ(walkSet({readFile(drive / "M001.ZIP")}), 2);
    expectTempEmpty();
}

// A spanned move keeps, without a failure, a folder that still holds files it
// did not take, and keeps and names a source that changed after it was read.
TEST_F(ZipSpan, ASpannedMoveDeletesOnlyWhatItStoredUnchanged) {
    const fs::path drive = dir_ / "drive";
    fakeDrive(drive, DRIVE_FIXED, 1u << 20);
    writeFile(dir_ / "src/d/a.txt", "a");
    writeFile(dir_ / "src/d/.keep", "");
    writeFile(dir_ / "src/app.log", "line 1\n");
    auto zip = open(drive / "M.ZIP");
    zip->Unattended(false);  // a failure would show a box
    zip->AddOptions.DiskSpan(true);
    zip->AddOptions.Move(true);
    zip->AddOptions.RecurseDirs(true);
    zip->AddOptions.SeparateDirs(true);
    files(*zip, {"src/d", "src/app.log"});
    std::string lastNew;
    bool appended = false;
    owner_->stopWhen = [&](const std::string& event) {
        if (event.rfind("NEW ", 0) == 0) lastNew = event;
        if (event == "END" && lastNew == "NEW src\\app.log" && !appended) {
            std::ofstream(dir_ / "src/app.log", std::ios::app) << "line 2\n";
            appended = true;
        }
        return false;
    };
    EXPECT_TRUE(zip->Add());
    owner_->stopWhen = nullptr;
    EXPECT_EQ(zip->FilesOperated(), 2u);
    EXPECT_FALSE(fs::exists(dir_ / "src/d/a.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "src/d/.keep"));
    EXPECT_EQ(readFile(dir_ / "src/app.log"), "line 1\nline 2\n");
    const std::string text = "src/app.log: added, but not deleted (it changed after it was read)";
    EXPECT_EQ(zip->ErrCode(), 3);
    EXPECT_EQ(zip->Message(), text);
    std::vector<std::pair<int32_t, std::string>> failures;
    for (const auto& m : owner_->messages)
        if (m.first != 0) failures.push_back(m);
    EXPECT_EQ(failures, (std::vector<std::pair<int32_t, std::string>>{{3, text}}));
    EXPECT_TRUE(ui_->boxes().empty());
    EXPECT_EQ(walkSet({readFile(drive / "M001.ZIP")}), 3);
    expectTempEmpty();
}

// A stop answered while the set is joined for an extraction ends it there:
// nothing is extracted, the joined archive goes, the stop is reported.
TEST_F(ZipSpan, AStopWhileJoiningExtractsNothing) {
    auto set = splitSetToExtract();
    ASSERT_TRUE(set);
    owner_->events.clear();
    owner_->stopWhen = [](const std::string& event) { return event == "UPDATE"; };
    EXPECT_FALSE(set->Extract());
    owner_->stopWhen = nullptr;
    EXPECT_EQ(set->FilesOperated(), 0u);
    EXPECT_EQ(set->ErrCode(), 11007);
    EXPECT_TRUE(fs::is_empty(dir_ / "got"));
    // the extraction itself never started
    EXPECT_EQ(std::count(owner_->events.begin(), owner_->events.end(), "TOTALFILES"), 1);
    expectTempEmpty();
}

// An extraction from a set that fails once the set is joined names the
// user's archive, never the private joined one, and returns FALSE.
TEST_F(ZipSpan, AFailedExtractFromASetNamesTheUsersArchive) {
    auto set = splitSetToExtract();
    ASSERT_TRUE(set);
    owner_->messages.clear();
    // the joiner announces its files first, then the extraction
    int totals = 0;
    owner_->stopWhen = [&totals](const std::string& event) {
        if (event == "TOTALFILES") ++totals;
        return totals == 2 && event.rfind("NEW", 0) == 0;
    };
    EXPECT_FALSE(set->Extract());
    owner_->stopWhen = nullptr;
    EXPECT_EQ(set->ErrCode(), 9);
    EXPECT_EQ(set->Message(), (dir_ / "out/J003.ZIP").string() + ": stopped after 0 files");
    for (const auto& [code, text] : owner_->messages)
        EXPECT_EQ(text.find((dir_ / "tmp").string()), std::string::npos) << text;
    EXPECT_TRUE(fs::is_empty(dir_ / "got"));
    expectTempEmpty();
}

// The removable branch: disks are folders behind the drive's path, swapped
// at each prompt.
class RemovableSpan : public ZipSpan {
protected:
    void SetUp() override {
        ZipSpan::SetUp();
        for (int i = 1; i <= 3; ++i) fs::create_directories(dir_ / ("disk" + std::to_string(i)));
        fs::create_directories(dir_ / "mnt");
        volumes_ = fakeDrive(dir_ / "mnt/a", DRIVE_REMOVABLE, 100000);
        fs::remove(dir_ / "mnt/a");
        insert(1);
    }
    void insert(int disk) {
        fs::remove(dir_ / "mnt/a");
        fs::create_directory_symlink(dir_ / ("disk" + std::to_string(disk)), dir_ / "mnt/a");
        volumes_->swapDisk(root(), {labels_[disk], DiskSpace{100000, 100000}, true});
        inDrive_ = disk;
    }
    std::string root() const { return (dir_ / "mnt/a").string() + "/"; }
    FakeVolumes* volumes_ = nullptr;
    std::map<int, std::optional<std::string>> labels_;
    int inDrive_ = 1;
};

TEST_F(RemovableSpan, ThreeDisksWrittenAndJoined) {
    // The data ends on disk 2, where the directory starts; it ends on disk 3.
    std::vector<std::pair<std::string, std::string>> entries{{"r", randomBytes(197000, 13)}};
    for (int i = 0; i < 20; ++i) entries.emplace_back(std::string(99, 'a') + char('a' + i), "s");
    const fs::path archive = pythonArchive("in.zip", entries);
    const std::string target = root() + "BACKUP.ZIP";
    auto zip = open(fs::path());
    zip->Unattended(false);
    for (int i = 0; i < 3; ++i) ui_->answerBox(IDOK);
    ui_->afterBox = [&](int box) {
        labels_[inDrive_] = volumes_->label(root());
        insert(box);
    };
    ASSERT_EQ(zip->WriteSpan(archive.string(), target), 0) << zip->Message();
    labels_[inDrive_] = volumes_->label(root());
    auto boxes = ui_->boxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes[i].text, "Please insert disk volume " + std::to_string(i + 1) +
                                     " of 3\r\n\nin drive: " + root());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(labels_[i].value_or(""), "PKBACK# 00" + std::to_string(i));
        EXPECT_TRUE(fs::exists(dir_ / ("disk" + std::to_string(i)) / "BACKUP.ZIP"));
    }
    EXPECT_EQ(fs::file_size(dir_ / "disk1/BACKUP.ZIP"), 100000u);

    // Joining asks for the last disk, the disk where the directory starts and
    // the next, then the disks from 1 on.
    ui_->clear();
    const int order[] = {3, 2, 3, 1, 2, 3};
    for (size_t i = 0; i < std::size(order); ++i) ui_->answerBox(IDOK);
    ui_->afterBox = [&](int box) { insert(order[box - 1]); };
    insert(2);
    std::string joined = (dir_ / "joined.zip").string();
    ASSERT_EQ(zip->ReadSpan(target, joined), 0) << zip->Message();
    boxes = ui_->boxes();
    ASSERT_EQ(boxes.size(), std::size(order));
    EXPECT_EQ(boxes[0].text, "Please insert last disk\r\n\nin drive: " + root());
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONSTOP);
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(boxes[i].text, "Please insert disk volume " + std::to_string(order[i]) +
                                     " of 3\r\n\nin drive: " + root());
    EXPECT_TRUE(readFile(joined) == readFile(archive));
}

TEST_F(RemovableSpan, DiskOfThisRunAndFormatAnswers) {
    const fs::path archive = pythonArchive("in.zip", {{"r", randomBytes(150000, 14)}});
    const std::string target = root() + "BACKUP.ZIP";
    auto zip = open(fs::path());
    zip->Unattended(false);
    // The first disk comes back for volume 2: question 11040, No asks for another disk.
    ui_->answerBox(IDOK);
    ui_->answerBox(IDOK);
    ui_->answerBox(IDNO);
    ui_->answerBox(IDOK);
    ui_->afterBox = [&](int box) {
        if (box == 4) insert(2);
    };
    ASSERT_EQ(zip->WriteSpan(archive.string(), target), 0) << zip->Message();
    auto boxes = ui_->boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[2].text,
              "ATTENTION: This is previous disk no 1!!!\nAre you sure you want to overwrite the "
              "contents");
    EXPECT_EQ(fs::file_size(dir_ / "disk1/BACKUP.ZIP"), 100000u);

    // With erasing: -1 stops with a box, -2 quietly, -3 goes on.
    struct Case {
        int32_t answer;
        int32_t result;
        size_t boxes;
    };
    for (const Case& c :
         {Case{FORMAT_ERROR, -7, 2}, Case{FORMAT_CANCELLED, -7, 1}, Case{FORMAT_NOFORMAT, 0, 2}}) {
        SCOPED_TRACE(c.answer);
        for (int i = 1; i <= 3; ++i) fs::remove(dir_ / ("disk" + std::to_string(i)) / "BACKUP.ZIP");
        insert(1);
        ui_->clear();
        ui_->afterBox = [&](int box) {
            if (box >= 2) insert(box);
        };
        for (int i = 0; i < 3; ++i) ui_->answerBox(IDOK);
        volumes_->answerFormat(c.answer);  // later requests: cannot format
        zip->AddOptions.DiskSpanErase(true);
        EXPECT_EQ(zip->WriteSpan(archive.string(), target), c.result);
        EXPECT_EQ(ui_->boxes().size(), c.boxes);
        if (c.result != 0) {
            EXPECT_EQ(zip->ErrCode(), 11007);
        }
        ui_->clear();
    }
}

}  // namespace
}  // namespace zorv
