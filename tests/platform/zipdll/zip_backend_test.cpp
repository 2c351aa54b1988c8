// The zip and unzip backends against the zip and unzip commands and python's
// zipfile: what one writes the others read, hostile archives are refused
// without touching anything outside the target, and a stop keeps the old
// archive.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/zipdll/zip_commands.h"

namespace fs = std::filesystem;

namespace zorv::zipdll {
namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

int sh(const std::string& command) {
    return std::system(command.c_str());
}

// Every file under `root`, relative name to contents (folders as "/").
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        out[rel] = e.is_symlink()     ? "->" + fs::read_symlink(e.path()).string()
                   : e.is_directory() ? "/"
                                      : readFile(e.path());
    }
    return out;
}

struct Events {
    std::vector<std::string> log;
    std::vector<std::string> messages;
    int stopAfterUpdates = -1;
    ZipCallback callback() {
        return [this](std::span<const uint8_t> r) -> uint32_t {
            auto word = [&](size_t at) {
                return uint32_t(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | r[at + 3] << 24);
            };
            const std::string text(reinterpret_cast<const char*>(r.data()) + 28);
            switch (word(16)) {
                case 1:
                    log.push_back("NEW " + text + " " + std::to_string(word(24)));
                    break;
                case 2:
                    log.push_back("UPDATE " + std::to_string(word(24)));
                    if (stopAfterUpdates >= 0 && stopAfterUpdates-- == 0) return 1;
                    break;
                case 3:
                    log.push_back("END");
                    break;
                case 4:
                    messages.push_back(text);
                    break;
                case 5:
                    log.push_back("TOTALFILES " + std::to_string(word(24)));
                    break;
                case 6:
                    log.push_back("TOTALSIZE " + std::to_string(word(24)));
                    break;
            }
            return 0;
        };
    }
};

class ZipBackend : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zipbackendXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        old_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    ZipCmd add(const fs::path& archive, std::vector<std::string> files, uint32_t level = 6) {
        ZipCmd c;
        c.version = 154;
        c.callback = events_.callback();
        c.handle = 1;
        c.level = level;
        c.add = 1;
        c.recurse = 1;
        c.archive = archive.string();
        c.files = std::move(files);
        c.fileCount = uint32_t(c.files.size());
        return c;
    }
    UnzipCmd extract(const fs::path& archive, std::vector<std::string> files = {"*.*"}) {
        UnzipCmd c;
        c.version = 152;
        c.callback = events_.callback();
        c.handle = 1;
        c.dirNames = 1;
        c.overwrite = 1;
        c.archive = archive.string();
        c.files = std::move(files);
        c.fileCount = uint32_t(c.files.size());
        return c;
    }
    // python's zipfile: name=contents lines, with the password when given.
    std::map<std::string, std::string> pythonRead(const fs::path& archive,
                                                  const std::string& pw = "") {
        const fs::path out = root_ / "py.txt";
        const std::string script =
            "import zipfile,sys\n"
            "z=zipfile.ZipFile(sys.argv[1])\n"
            "pw=sys.argv[3].encode() if len(sys.argv)>3 else None\n"
            "o=open(sys.argv[2],'wb')\n"
            "for i in z.infolist():\n"
            "  d=z.read(i,pwd=pw)\n"
            "  o.write(i.filename.encode()+b'\\0'+str(len(d)).encode()+b'\\0'+d)\n";
        writeFile(root_ / "read.py", script);
        std::map<std::string, std::string> result;
        if (sh("python3 " + (root_ / "read.py").string() + " '" + archive.string() + "' '" +
               out.string() + "'" + (pw.empty() ? "" : " '" + pw + "'")) != 0)
            return {{"python failed", ""}};
        const std::string b = readFile(out);
        for (size_t i = 0; i < b.size();) {
            const size_t z1 = b.find('\0', i), z2 = b.find('\0', z1 + 1);
            const size_t n = std::stoul(b.substr(z1 + 1, z2 - z1 - 1));
            result[b.substr(i, z1 - i)] = b.substr(z2 + 1, n);
            i = z2 + 1 + n;
        }
        return result;
    }
    fs::path root_, old_;
    Events events_;
};

std::string randomBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (auto& c : s) c = char((seed = seed * 1103515245 + 12345) >> 16);
    return s;
}

TEST_F(ZipBackend, WrittenArchivesPassTheToolsAndComeBackEqual) {
    const fs::path src = root_ / "src";
    writeFile(src / "plain.txt", std::string(20000, 'a') + "text\n");
    writeFile(src / "with blank.csv", "1;2;3\n4;5;6\n");
    writeFile(src / "accent\xC3\xA9.txt", "caf\xC3\xA9");
    writeFile(src / "\xD0\xB4\xD0\xB0\xD1\x82\xD0\xB0/\xE6\x96\x87.bin", randomBytes(70000, 7));
    writeFile(src / "empty.txt", "");
    fs::create_directories(src / "emptydir");
    struct Case {
        uint32_t level;
        std::string password;
    };
    for (const Case& c :
         {Case{0, ""}, Case{1, ""}, Case{6, ""}, Case{9, ""}, Case{6, "s3cret pw"}}) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.password);
        const fs::path archive =
            root_ / ("out" + std::to_string(c.level) + c.password.substr(0, 1) + ".zip");
        fs::current_path(root_);
        ZipCmd cmd = add(archive, {"src"}, c.level);
        if (!c.password.empty()) cmd.password = c.password, cmd.encrypt = 1;
        EXPECT_EQ(ZipDllExec(cmd), 8u) << ::testing::PrintToString(events_.messages);
        const std::string pw = c.password.empty() ? "" : " -P '" + c.password + "'";
        EXPECT_EQ(sh("unzip -tq" + pw + " " + archive.string() + " >/dev/null"), 0);
        EXPECT_EQ(sh("zip -T -TT \"unzip -tqq" + pw + "\" " + archive.string() + " >/dev/null"), 0);
        auto py = pythonRead(archive, c.password);
        EXPECT_EQ(py["src/plain.txt"], readFile(src / "plain.txt"));
        EXPECT_EQ(py["src/\xD0\xB4\xD0\xB0\xD1\x82\xD0\xB0/\xE6\x96\x87.bin"],
                  readFile(src / "\xD0\xB4\xD0\xB0\xD1\x82\xD0\xB0/\xE6\x96\x87.bin"));
        EXPECT_TRUE(py.count("src/emptydir/"));
        const fs::path dest = root_ / ("dest" + std::to_string(c.level) + c.password.substr(0, 1));
        fs::create_directories(dest);
        fs::current_path(dest);
        UnzipCmd x = extract(archive);
        if (!c.password.empty()) x.password = c.password;
        EXPECT_EQ(UnzDllExec(x), 8u) << ::testing::PrintToString(events_.messages);
        EXPECT_EQ(tree(dest / "src"), tree(src));
        struct stat a {
        }, b{};
        stat((src / "with blank.csv").c_str(), &a);
        stat((dest / "src/with blank.csv").c_str(), &b);
        EXPECT_LE(std::llabs(a.st_mtime - b.st_mtime), 2);
    }
}

TEST_F(ZipBackend, ReadsArchivesOfTheToolsAndPrefixedOnes) {
    const fs::path src = root_ / "s";
    writeFile(src / "a.txt", std::string(5000, 'x'));
    writeFile(src / "b.bin", randomBytes(30000, 3));
    fs::current_path(root_);
    const std::vector<std::pair<std::string, std::string>> makers = {
        {"zip0.zip", "zip -q -r -0 zip0.zip s"},
        {"zip9.zip", "zip -q -r -9 zip9.zip s"},
        {"bz.zip", "zip -q -r -Z bzip2 bz.zip s"},
        {"pw.zip", "zip -q -r -P pw pw.zip s"},
        {"pipe.zip",
         "cat s/b.bin | zip -q pipe.zip - > /dev/null; printf '@ -\\n@=s/b.bin\\n' | zipnote -w "
         "pipe.zip"},
        {"stub.zip",
         "zip -q -r t.zip s && head -c 3000 /dev/urandom > stub && cat stub t.zip > stub.zip"},
        {"adj.zip", "zip -q -r t2.zip s && cat stub t2.zip > adj.zip && zip -q -A adj.zip"},
    };
    for (const auto& [name, command] : makers) {
        SCOPED_TRACE(name);
        ASSERT_EQ(sh(command), 0);
        const fs::path dest = root_ / ("x_" + name);
        fs::create_directories(dest);
        fs::current_path(dest);
        UnzipCmd x = extract(root_ / name);
        if (name == "pw.zip") x.password = "pw";
        const uint32_t got = UnzDllExec(x);
        if (name == "pipe.zip") {
            EXPECT_EQ(got, 1u) << ::testing::PrintToString(events_.messages);
            EXPECT_EQ(readFile(dest / "s/b.bin"), readFile(src / "b.bin"));
        } else {
            EXPECT_EQ(got, 3u) << ::testing::PrintToString(events_.messages);
            EXPECT_EQ(tree(dest / "s"), tree(src));
        }
        fs::current_path(root_);
    }
}

// Archives written by python's zipfile with hostile entries; the engine
// extracts into root/t/target, nothing may appear elsewhere.
TEST_F(ZipBackend, HostileArchivesTouchNothingOutsideTheTarget) {
    struct Case {
        std::string name;
        std::string python;  // writes z (a ZipFile on sys.argv[1])
        uint32_t safe;
        std::string password;
    };
    const std::vector<Case> cases = {
        {"parent", "z.writestr('../evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"deep parent", "z.writestr('a/../../evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"absolute", "z.writestr('/tmp/evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"backslash", "z.writestr('..\\\\evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"drive", "z.writestr('C:evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"server", "z.writestr('//host/evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"symlink entry",
         "i=zipfile.ZipInfo('link'); i.create_system=3; i.external_attr=(0o120777<<16); "
         "z.writestr(i,'/etc'); "
         "z.writestr('ok.txt','o')",
         1, ""},
        {"symlink in target", "z.writestr('through/evil.txt','x'); z.writestr('ok.txt','o')", 1,
         ""},
        {"symlinked file in target", "z.writestr('victim','x'); z.writestr('ok.txt','o')", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = root_ / "t";
        fs::remove_all(base);
        fs::create_directories(base / "target");
        fs::create_directories(base / "outside");
        writeFile(base / "outside/victim", "keep");
        fs::create_directory_symlink(base / "outside", base / "target/through");
        fs::create_symlink(base / "outside/victim", base / "target/victim");
        writeFile(root_ / "mk.py", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n" +
                                       c.python + "\nz.close()\n");
        ASSERT_EQ(sh("python3 " + (root_ / "mk.py").string() + " " + (root_ / "h.zip").string()),
                  0);
        const auto before = tree(base / "outside");
        const auto beforeRoot = tree(root_ / "t");
        fs::current_path(base / "target");
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(extract(root_ / "h.zip")), c.safe);
        EXPECT_EQ(tree(base / "outside"), before);
        if (c.safe == 1) {
            EXPECT_FALSE(events_.messages.empty());
        }
        EXPECT_EQ(readFile(base / "target/ok.txt"), "o");
        EXPECT_FALSE(fs::exists("/tmp/evil.txt") && fs::file_size("/tmp/evil.txt") == 1 &&
                     readFile("/tmp/evil.txt") == "x");
        EXPECT_FALSE(fs::exists(base / "evil.txt"));
        EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
        for (auto& e : fs::directory_iterator(base / "target"))
            EXPECT_NE(e.path().filename().string().rfind(".zorv", 0), 0u) << "partial file left";
        fs::current_path(root_);
    }
}

TEST_F(ZipBackend, WrongPasswordAndDamageLeaveNoFile) {
    fs::current_path(root_);
    writeFile(root_ / "s/a.txt", randomBytes(40000, 9));
    ASSERT_EQ(sh("zip -q -P right pw.zip s/a.txt"), 0);
    const std::string good = readFile(root_ / "pw.zip");
    fs::create_directories(root_ / "d");
    fs::current_path(root_ / "d");
    // wrong passwords: at the check byte, or (one in 256) passing it and failing later
    for (int i = 0; i < 600; ++i) {
        UnzipCmd x = extract(root_ / "pw.zip");
        x.password = "wrong" + std::to_string(i);
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(x), 0u);
        ASSERT_FALSE(events_.messages.empty());
        EXPECT_FALSE(fs::exists(root_ / "d/s/a.txt"));
    }
    UnzipCmd none = extract(root_ / "pw.zip");
    EXPECT_EQ(UnzDllExec(none), 0u);
    // truncations and a flipped data byte
    for (size_t cut : {good.size() - 1, good.size() - 30, good.size() / 2, size_t(10)}) {
        writeFile(root_ / "cut.zip", good.substr(0, cut));
        UnzipCmd x = extract(root_ / "cut.zip");
        x.password = "right";
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(x), 0u) << cut;
        EXPECT_FALSE(events_.messages.empty());
        EXPECT_FALSE(fs::exists(root_ / "d/s/a.txt"));
    }
    std::string flipped = good;
    flipped[100] ^= 0x55;
    writeFile(root_ / "flip.zip", flipped);
    UnzipCmd x = extract(root_ / "flip.zip");
    x.password = "right";
    EXPECT_EQ(UnzDllExec(x), 0u);
    EXPECT_TRUE(!fs::exists(root_ / "d/s") || fs::is_empty(root_ / "d/s"));
}

TEST_F(ZipBackend, BombsAreRefusedBeforeWriting) {
    fs::current_path(root_);
    // 200 MiB of zeros deflate far beyond 1,000:1
    writeFile(
        root_ / "mk.py",
        "import "
        "zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED,compresslevel=9)\n"
        "w=z.open('zeros','w',force_zip64=False)\nb=bytes(1<<20)\nfor i in range(200): "
        "w.write(b)\nw.close()\nz.close()\n");
    ASSERT_EQ(sh("python3 mk.py bomb.zip"), 0);
    // overlapping entries: the directory lists one local header twice
    writeFile(root_ / "ov.py",
              "import "
              "zipfile,sys,struct\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('a','A'*100)\nz."
              "close()\n"
              "d=open(sys.argv[1],'rb').read()\ncd=d.find(b'PK\\x01\\x02')\nend=d.find(b'"
              "PK\\x05\\x06')\nh=d[cd:end]\n"
              "h2=h.replace(b'a',b'b',1) if False else h[:46]+b'b'+h[47:]\n"
              "e=bytearray(d[end:])\nstruct.pack_into('<HHII',e,8,2,2,2*len(h),cd)\n"
              "open(sys.argv[1],'wb').write(d[:cd]+h+h2+bytes(e))\n");
    ASSERT_EQ(sh("python3 ov.py ov.zip"), 0);
    // a lying size: the directory says 10 bytes, the data gives 100
    writeFile(root_ / "ly.py",
              "import "
              "zipfile,sys,struct\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\nz."
              "writestr('l','L'*100)\nz.close()\n"
              "d=bytearray(open(sys.argv[1],'rb').read())\nstruct.pack_into('<I',d,22,10)\ncd=d."
              "find(b'PK\\x01\\x02')\n"
              "struct.pack_into('<I',d,cd+24,10)\nopen(sys.argv[1],'wb').write(d)\n");
    ASSERT_EQ(sh("python3 ly.py ly.zip"), 0);
    for (const char* name : {"bomb.zip", "ov.zip", "ly.zip"}) {
        SCOPED_TRACE(name);
        const fs::path dest = root_ / (std::string("d_") + name);
        fs::create_directories(dest);
        fs::current_path(dest);
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(extract(root_ / name)), 0u);
        EXPECT_TRUE(fs::is_empty(dest));
        ASSERT_FALSE(events_.messages.empty());
        fs::current_path(root_);
    }
}

TEST_F(ZipBackend, DeleteUpdateFreshenMoveAndPrefix) {
    fs::current_path(root_);
    writeFile(root_ / "w/a.txt", "a");
    writeFile(root_ / "w/b.csv", "b");
    writeFile(root_ / "w/c.txt", "c");
    ASSERT_EQ(sh("head -c 5000 /dev/urandom > stub.exe && cp stub.exe arc.exe && zip -q -r z.zip w "
                 "&& cat z.zip >> arc.exe && zip -q -A arc.exe"),
              0);
    const std::string stub = readFile(root_ / "stub.exe");
    // add to the prefixed program: the prefix stays, offsets are real
    writeFile(root_ / "n/new.txt", "new");
    EXPECT_EQ(ZipDllExec(add(root_ / "arc.exe", {"n/new.txt"})), 1u);
    EXPECT_EQ(readFile(root_ / "arc.exe").substr(0, stub.size()), stub);
    EXPECT_EQ(sh("unzip -tq arc.exe > /dev/null 2>&1"), 0);
    EXPECT_EQ(pythonRead(root_ / "arc.exe")["n/new.txt"], "new");
    // delete with a wildcard
    ZipCmd del = add(root_ / "arc.exe", {"W\\*.TXT"});
    del.deleteEntries = 1;
    EXPECT_EQ(ZipDllExec(del), 2u);
    auto left = pythonRead(root_ / "arc.exe");
    EXPECT_EQ(left.count("w/a.txt") + left.count("w/c.txt"), 0u);
    EXPECT_EQ(left["w/b.csv"], "b");
    EXPECT_EQ(sh("zip -T arc.exe > /dev/null"), 0);
    // freshen replaces only what is there and older; update adds too
    writeFile(root_ / "w/b.csv", "b2");
    struct timespec later[2] = {{time(nullptr) + 10, 0}, {time(nullptr) + 10, 0}};
    utimensat(AT_FDCWD, (root_ / "w/b.csv").c_str(), later, 0);
    ZipCmd fr = add(root_ / "arc.exe", {"w"});
    fr.freshen = 1;
    EXPECT_EQ(ZipDllExec(fr), 1u);
    left = pythonRead(root_ / "arc.exe");
    EXPECT_EQ(left["w/b.csv"], "b2");
    EXPECT_EQ(left.count("w/a.txt"), 0u);
    ZipCmd up = add(root_ / "arc.exe", {"w/*.*"});
    up.update = 1;
    EXPECT_EQ(ZipDllExec(up), 2u);
    EXPECT_EQ(pythonRead(root_ / "arc.exe")["w/a.txt"], "a");
    // move deletes the sources once the archive is in place
    ZipCmd mv = add(root_ / "m.zip", {"n"});
    mv.move = 1;
    EXPECT_EQ(ZipDllExec(mv), 2u);
    EXPECT_FALSE(fs::exists(root_ / "n/new.txt"));
    EXPECT_EQ(pythonRead(root_ / "m.zip")["n/new.txt"], "new");
}

TEST_F(ZipBackend, ProgressAddsUpAndAStopKeepsTheOldArchive) {
    fs::current_path(root_);
    writeFile(root_ / "p/one.bin", randomBytes(600000, 1));
    writeFile(root_ / "p/two.txt", std::string(1000, 'q'));
    ZipCmd cmd = add(root_ / "p.zip", {"p/one.bin", "p/two.txt"});
    EXPECT_EQ(ZipDllExec(cmd), 2u);
    const auto& log = events_.log;
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], "TOTALFILES 2");
    EXPECT_EQ(log[1], "TOTALSIZE 601000");
    EXPECT_EQ(log[2], "NEW p/one.bin 600000");
    uint64_t sum = 0;
    for (const auto& l : log)
        if (l.rfind("UPDATE ", 0) == 0) sum += std::stoull(l.substr(7));
    EXPECT_EQ(sum, 601000u);
    EXPECT_EQ(log.back(), "END");
    const std::string before = readFile(root_ / "p.zip");
    writeFile(root_ / "p/three.bin", randomBytes(900000, 2));
    events_.stopAfterUpdates = 1;
    EXPECT_EQ(ZipDllExec(add(root_ / "p.zip", {"p/three.bin"})), 0u);
    EXPECT_EQ(readFile(root_ / "p.zip"), before);
    EXPECT_EQ(
        std::count_if(fs::directory_iterator(root_), fs::directory_iterator(),
                      [](auto& e) { return e.path().filename().string().rfind(".zorv", 0) == 0; }),
        0);
    // a stop in mid-file while extracting removes the file in progress
    fs::create_directories(root_ / "x");
    fs::current_path(root_ / "x");
    events_.stopAfterUpdates = 0;
    UnzDllExec(extract(root_ / "p.zip", {"p/one.bin"}));
    EXPECT_FALSE(fs::exists(root_ / "x/p/one.bin"));
    EXPECT_TRUE(!fs::exists(root_ / "x/p") || fs::is_empty(root_ / "x/p"));
}

TEST_F(ZipBackend, PasswordsOverTheBufferAreRefused) {
    fs::current_path(root_);
    writeFile(root_ / "a", "a");
    ZipCmd cmd = add(root_ / "a.zip", {"a"});
    cmd.password = std::string(257, 'p');
    cmd.encrypt = 1;
    EXPECT_EQ(ZipDllExec(cmd), 0u);
    EXPECT_FALSE(fs::exists(root_ / "a.zip"));
    cmd.password = std::string(256, 'p');
    EXPECT_EQ(ZipDllExec(cmd), 1u);
    EXPECT_EQ(sh("unzip -tq -P " + std::string(256, 'p') + " a.zip > /dev/null"), 0);
}

}  // namespace
}  // namespace zorv::zipdll
