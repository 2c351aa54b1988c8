// The zip and unzip backends against the zip and unzip commands and python's
// zipfile: what one writes the others read, hostile archives are refused
// without touching anything outside the target, and a stop keeps the old
// archive.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/settings/settings.h"
#include "platform/zipdll/zip_api.h"
#include "platform/zipdll/zip_commands.h"
#include "support/os_name.h"

namespace fs = std::filesystem;

namespace zorv::zipdll {
namespace {

// A file that cannot be opened reads as an empty string, so comparing with contents that are not
// empty also proves that the file is there.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes missing folders and replaces an existing file. The unnamed stream is closed at the end of
// its statement, so a command run next sees all the bytes.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Names or masks as the file system spells them.
std::vector<OsPath> names(const std::vector<std::string>& files) {
    std::vector<OsPath> out;
    for (const std::string& f : files) out.push_back(test::osPath(f));
    return out;
}

// Returns the status of std::system, which callers compare with 0 and nothing else. The command
// runs in the current folder, so relative names in it depend on the last fs::current_path() call.
int sh(const std::string& command) {
    return std::system(command.c_str());
}

// Every file under `root`, relative name to contents (folders as "/").
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    // A missing root gives the same empty map as an empty folder.
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        // The link test has to come first: is_directory() follows links, so a link to a folder
        // would show as "/" and one to a file as that file's contents. The iterator does not
        // descend into linked folders either.
        out[rel] = e.is_symlink()     ? "->" + fs::read_symlink(e.path()).string()
                   : e.is_directory() ? "/"
                                      : readFile(e.path());
    }
    return out;
}

// Collects what the engine reports through its callback. Progress goes to `log` and messages go to
// `messages`, so filesInProgress() can check the log without sorting out other calls.
struct Events {
    std::vector<std::string> log;
    std::vector<std::string> messages;
    // How many updates pass before one is answered with a stop; a negative value lets all of them
    // pass.
    int stopAfterUpdates = -1;
    // The function captures `this`, so the Events object must outlive each command that carries
    // it; the fixture keeps it as a member for that reason.
    ZipCallback callback() {
        return [this](std::span<const uint8_t> r) -> uint32_t {
            // Reads four bytes at `at`, lowest first.
            auto word = [&](size_t at) {
                return uint32_t(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | r[at + 3] << 24);
            };
            // The text runs from offset 28 up to its first zero byte, so the record must hold one
            // there.
            const std::string text(reinterpret_cast<const char*>(r.data()) + 28);
            switch (word(16)) {
                case 1:
                    log.push_back("NEW " + text + " " + std::to_string(word(24)));
                    break;
                case 2:
                    log.push_back("UPDATE " + std::to_string(word(24)));
                    // With a value of 1 the first update passes and leaves 0, the second returns 1
                    // to stop and leaves -1, and later ones pass again. A stop is thus asked for
                    // once, and the counter disarms itself for the next run.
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

// Gives each test its own folder under /tmp and the commands to run in it. The current folder
// matters throughout: files to add are named relative to it and extraction writes into it, so the
// tests change it before a call and go back for the shell commands.
class ZipBackend : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zipbackendXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        old_ = fs::current_path();
    }
    void TearDown() override {
        // Leave the folder before it is deleted: the next SetUp() asks for the current folder, and
        // that fails when it no longer exists.
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    // An add command with folders taken recursively. Tests set further switches on the result,
    // such as deleteEntries or freshen. fileCount must agree with `files`, so it is taken from the
    // finished list.
    ZipCmd add(const fs::path& archive, const std::vector<std::string>& files, uint32_t level = 6) {
        ZipCmd c;
        c.version = 154;
        c.callback = events_.callback();
        c.handle = 1;
        c.level = level;
        c.add = 1;
        c.recurse = 1;
        c.archive = test::osPath(archive);
        c.files = names(files);
        c.fileCount = uint32_t(c.files.size());
        return c;
    }
    // An extract command that keeps folder names and overwrites. It has no target field set: the
    // files land in the current folder. The default mask "*.*" also takes names without a dot,
    // such as p/empty in the progress test.
    UnzipCmd extract(const fs::path& archive, const std::vector<std::string>& files = {"*.*"}) {
        UnzipCmd c;
        c.version = 152;
        c.callback = events_.callback();
        c.handle = 1;
        c.dirNames = 1;
        c.overwrite = 1;
        c.archive = test::osPath(archive);
        c.files = names(files);
        c.fileCount = uint32_t(c.files.size());
        return c;
    }
    // python's zipfile: name=contents lines, with the password when given.
    std::map<std::string, std::string> pythonRead(const fs::path& archive,
                                                  const std::string& pw = "") {
        // The script writes name, zero byte, length, zero byte and then the data for each entry.
        // Because the length is given, contents may hold zero bytes and line breaks. Both helper
        // files land in root_, outside the folders whose contents the tests compare.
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
        // A failed script gives one odd key instead of an empty map, so a test that counts or
        // looks up entries does not take the failure for an empty archive.
        if (sh("python3 " + (root_ / "read.py").string() + " '" + archive.string() + "' '" +
               out.string() + "'" + (pw.empty() ? "" : " '" + pw + "'")) != 0)
            return {{"python failed", ""}};
        const std::string b = readFile(out);
        // For an entry "a" with the data "xyz" z1 is 1, z2 is 3 and n is 3; the data starts at 4
        // and the next entry at 7. A name listed twice keeps its last contents.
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

// Bytes that compression cannot shrink, yet the same on each run for the same seed. The shift by
// 16 drops the low bits, which repeat after short periods in a generator of this kind; the
// unsigned arithmetic wraps by rule.
std::string randomBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (auto& c : s) c = char((seed = seed * 1103515245 + 12345) >> 16);
    return s;
}

// Takes one tree through the writer, then the tools, then the reader. The tree mixes long runs,
// random data, a blank and letters outside ASCII in names, an empty file and an empty folder,
// since each of these can go wrong by itself.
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
        // Level 6 runs twice, so the first letter of the password keeps the names apart: out6.zip
        // and out6s.zip.
        const fs::path archive =
            root_ / ("out" + std::to_string(c.level) + c.password.substr(0, 1) + ".zip");
        fs::current_path(root_);
        ZipCmd cmd = add(archive, {"src"}, c.level);
        if (!c.password.empty()) cmd.password = c.password, cmd.encrypt = 1;
        // Folders count as entries: five files plus src, the folder outside ASCII and emptydir
        // make 8. The extraction below must give the same number.
        EXPECT_EQ(ZipDllExec(cmd), 8u) << ::testing::PrintToString(events_.messages);
        const std::string pw = c.password.empty() ? "" : " -P '" + c.password + "'";
        EXPECT_EQ(sh("unzip -tq" + pw + " " + archive.string() + " >/dev/null"), 0);
        // zip -T runs the command given behind -TT, which is how the password reaches its check.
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
        // Compares names, contents and the empty folder in both directions, so an extra file fails
        // the test as well as a missing one.
        EXPECT_EQ(tree(dest / "src"), tree(src));
        struct stat a {
        }, b{};
        stat((src / "with blank.csv").c_str(), &a);
        stat((dest / "src/with blank.csv").c_str(), &b);
        // The classic time field of a zip entry counts in steps of two seconds, so a restored time
        // may differ by that much.
        EXPECT_LE(std::llabs(a.st_mtime - b.st_mtime), 2);
    }
}

// Runs the reader over what other writers produce: different methods, both kinds of encryption,
// sizes that follow the data, and archives behind foreign bytes. Each must give back the same
// tree.
TEST_F(ZipBackend, ReadsArchivesOfTheToolsAndPrefixedOnes) {
    const fs::path src = root_ / "s";
    writeFile(src / "a.txt", std::string(5000, 'x'));
    writeFile(src / "b.bin", randomBytes(30000, 3));
    fs::current_path(root_);
    // AES-256 entries, as libzip writes them
    {
        int err = 0;
        zip_t* z = zip_open((root_ / "aes.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        ASSERT_EQ(zip_dir_add(z, "s", ZIP_FL_ENC_UTF_8), 0);
        for (const char* name : {"s/a.txt", "s/b.bin"}) {
            zip_source_t* data = zip_source_file(z, name, 0, -1);
            ASSERT_NE(data, nullptr);
            // On success the archive takes over the source, so it is not freed here. The entries
            // are written by zip_close(), which is why its result is checked too.
            const zip_int64_t at = zip_file_add(z, name, data, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(at, 0);
            ASSERT_EQ(zip_file_set_encryption(z, zip_uint64_t(at), ZIP_EM_AES_256, "aes pw"), 0)
                << zip_strerror(z);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    // python's zipfile, seekable and to a pipe (sizes after the data)
    writeFile(root_ / "py.py",
              "import zipfile,sys,os\n"
              "m=getattr(zipfile,sys.argv[1])\n"
              "f=sys.stdout.buffer if sys.argv[2]=='-' else open(sys.argv[2],'wb')\n"
              "z=zipfile.ZipFile(f,'w',m)\n"
              "z.mkdir('s') if hasattr(z,'mkdir') else z.writestr('s/','')\n"
              "for n in ('s/a.txt','s/b.bin'): z.write(n)\n"
              "z.close()\n");
    // The commands run in this order in root_, and the order matters: the row for adj.zip uses the
    // file `stub` made by the row before it. stub.zip keeps offsets that ignore the 3000 bytes in
    // front, while zip -A corrects them in adj.zip. aes.zip exists already, so its command does
    // nothing.
    const std::vector<std::pair<std::string, std::string>> makers = {
        {"aes.zip", "true"},
        {"pystored.zip", "python3 py.py ZIP_STORED pystored.zip"},
        {"pydeflate.zip", "python3 py.py ZIP_DEFLATED pydeflate.zip"},
        {"pybzip2.zip", "python3 py.py ZIP_BZIP2 pybzip2.zip"},
        {"pypipe.zip", "python3 py.py ZIP_DEFLATED - | cat > pypipe.zip"},
        {"zip0.zip", "zip -q -r -0 zip0.zip s"},
        {"zip9.zip", "zip -q -r -9 zip9.zip s"},
        {"bz.zip", "zip -q -r -Z bzip2 bz.zip s"},
        {"pw.zip", "zip -q -r -P pw pw.zip s"},
        {"pipe.zip", "zip -q -r - s | cat > pipe.zip"},
        {"stdin.zip",
         "cat s/b.bin | zip -q - - | cat > stdin.zip; printf '@ -\\n@=s/b.bin\\n' | zipnote -w "
         "stdin.zip"},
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
        if (name == "aes.zip") x.password = "aes pw";
        const uint32_t got = UnzDllExec(x);
        // This archive holds one entry, read from standard input under the name "-" and renamed by
        // zipnote. It has no folder entry and no a.txt, so the whole tree cannot be compared.
        if (name == "stdin.zip") {
            EXPECT_EQ(got, 1u) << ::testing::PrintToString(events_.messages);
            EXPECT_EQ(readFile(dest / "s/b.bin"), readFile(src / "b.bin"));
        } else {
            // The folder s and its two files.
            EXPECT_EQ(got, 3u) << ::testing::PrintToString(events_.messages);
            EXPECT_EQ(tree(dest / "s"), tree(src));
            struct stat a {
            }, b{};
            ASSERT_EQ(stat((src / "b.bin").c_str(), &a), 0);
            ASSERT_EQ(stat((dest / "s/b.bin").c_str(), &b), 0);
            EXPECT_LE(std::llabs(a.st_mtime - b.st_mtime), 2);
        }
        // The next command uses relative names and has to start from root_ again.
        fs::current_path(root_);
    }
}

// Archives written by python's zipfile with hostile entries; the engine
// extracts into root/t/target, nothing may appear elsewhere.
TEST_F(ZipBackend, HostileArchivesTouchNothingOutsideTheTarget) {
    struct Case {
        std::string name;
        std::string python;  // writes z (a ZipFile on sys.argv[1])
        // How many entries must be extracted. With 1 it is ok.txt alone and the hostile entry is
        // refused; with 2 the other entry is written as well, but inside the target.
        uint32_t safe;
        std::string password;
    };
    const std::vector<Case> cases = {
        {"parent", "z.writestr('../evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"deep parent", "z.writestr('a/../../evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"absolute", "z.writestr('/tmp/evil.txt','x'); z.writestr('ok.txt','o')", 1, ""},
        {"backslash",
         "i=zipfile.ZipInfo('..\\\\evil.txt'); i.create_system=0; "
         "z.writestr(i,'x'); z.writestr('ok.txt','o')",
         1, ""},
        // from Unix a "\" is part of the name: a file of that name in the target
        {"backslash from unix", "z.writestr('..\\\\evil.txt','x'); z.writestr('ok.txt','o')", 2,
         ""},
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
        // Built anew for each case, so that nothing left by one case can hide or cause a result in
        // the next.
        fs::remove_all(base);
        fs::create_directories(base / "target");
        fs::create_directories(base / "outside");
        writeFile(base / "outside/victim", "keep");
        // Two links inside the target lead out of it, one to a folder and one to a file. They are
        // there in every case, but only the last two cases name them.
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
        // For the linked file this shows that the entry was extracted without writing through the
        // link: outside/victim still holds "keep".
        EXPECT_EQ(tree(base / "outside"), before);
        // A refused entry has to be reported. Where both entries are written nothing was refused,
        // so no message is asked for.
        if (c.safe == 1) {
            EXPECT_FALSE(events_.messages.empty());
        }
        EXPECT_EQ(readFile(base / "target/ok.txt"), "o");
        // /tmp is shared with other programs, so a file of this name counts only if it holds
        // exactly the one byte that the archive would have written.
        EXPECT_FALSE(fs::exists("/tmp/evil.txt") && fs::file_size("/tmp/evil.txt") == 1 &&
                     readFile("/tmp/evil.txt") == "x");
        EXPECT_FALSE(fs::exists(base / "evil.txt"));
        EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
        if (c.name == "backslash from unix") {
            EXPECT_EQ(readFile(base / "target/..\\evil.txt"), "x");
        }
        // Names starting with .zorv mark the engine's files in progress; none may remain, whether
        // the entry was written or refused.
        for (auto& e : fs::directory_iterator(base / "target"))
            EXPECT_NE(e.path().filename().string().rfind(".zorv", 0), 0u) << "partial file left";
        fs::current_path(root_);
    }
}

// Every failure here must leave the folder as it was: an existing file keeps its contents, a
// missing one does not appear, and no temporary file stays behind.
TEST_F(ZipBackend, WrongPasswordAndDamageLeaveNoFile) {
    fs::current_path(root_);
    writeFile(root_ / "s/a.txt", randomBytes(40000, 9));
    ASSERT_EQ(sh("zip -q -P right pw.zip s/a.txt"), 0);
    const std::string good = readFile(root_ / "pw.zip");
    fs::create_directories(root_ / "d");
    fs::current_path(root_ / "d");
    // wrong passwords: refused at the check byte, or (one in 256) passing it
    // and failing the CRC; tried until both were seen.  The file there stays.
    writeFile(root_ / "d/s/a.txt", "keep me");
    bool atCheckByte = false, pastCheckByte = false;
    // At one chance in 256 per try, 5000 tries miss the rarer outcome with a probability of about
    // 3 in a billion. The loop normally ends much earlier, as soon as both outcomes were seen.
    for (int i = 0; i < 5000 && !(atCheckByte && pastCheckByte); ++i) {
        UnzipCmd x = extract(root_ / "pw.zip");
        x.password = "wrong" + std::to_string(i);
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(x), 0u);
        ASSERT_EQ(events_.messages.size(), 1u);
        const std::string& m = events_.messages[0];
        // Messages reach the user and may be kept, so the password tried must not be repeated in
        // them.
        EXPECT_EQ(m.find(*x.password), std::string::npos) << "the password in a message";
        // Both outcomes speak of a wrong password; the words "do not decode" tell the late failure
        // from the one at the check byte.
        ASSERT_NE(m.find("wrong password"), std::string::npos) << m;
        (m.find("do not decode") != std::string::npos ? pastCheckByte : atCheckByte) = true;
        ASSERT_EQ(readFile(root_ / "d/s/a.txt"), "keep me");
        // The folder s and the file in it.
        ASSERT_EQ(tree(root_ / "d").size(), 2u) << "a temporary file left";
    }
    EXPECT_TRUE(atCheckByte);
    EXPECT_TRUE(pastCheckByte);
    // From here on the file must be absent, so that its mere presence shows a failed extraction
    // that wrote something.
    fs::remove(root_ / "d/s/a.txt");
    UnzipCmd none = extract(root_ / "pw.zip");
    EXPECT_EQ(UnzDllExec(none), 0u);
    // truncations and a flipped data byte
    for (size_t cut : {good.size() - 1, good.size() - 30, good.size() / 2, size_t(10)}) {
        // Without a comment the end record is the last 22 bytes. Cutting 1 byte damages it,
        // cutting 30 removes it with 8 bytes of the directory, half the file loses data too, and
        // 10 bytes are less than one header.
        writeFile(root_ / "cut.zip", good.substr(0, cut));
        UnzipCmd x = extract(root_ / "cut.zip");
        x.password = "right";
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(x), 0u) << cut;
        EXPECT_FALSE(events_.messages.empty());
        EXPECT_FALSE(fs::exists(root_ / "d/s/a.txt"));
    }
    std::string flipped = good;
    // This byte lies behind the local header, within the entry's data. The headers and the
    // directory stay intact and the password is right, so the damage can show only while the
    // contents are read.
    flipped[100] ^= 0x55;
    writeFile(root_ / "flip.zip", flipped);
    UnzipCmd x = extract(root_ / "flip.zip");
    x.password = "right";
    EXPECT_EQ(UnzDllExec(x), 0u);
    // An empty folder s may remain; a file in it may not.
    EXPECT_TRUE(!fs::exists(root_ / "d/s") || fs::is_empty(root_ / "d/s"));
}

TEST_F(ZipBackend, WithoutTheReaderLibraryAnUnzipFailsWithTheLoadersReason) {
    fs::current_path(root_);
    writeFile(root_ / "s/a.txt", "some text");
    ASSERT_EQ(sh("zip -q a.zip s/a.txt"), 0);
    fs::create_directories(root_ / "d");
    fs::current_path(root_ / "d");
    // The command has no field for this: the name holds for all later calls until it is set again.
    setZipLibraryForTesting("libzorv-absent.so.0");
    // Reading without extracting needs the library too and must fail with the same reason.
    for (bool test : {false, true}) {
        UnzipCmd x = extract(root_ / "a.zip");
        x.test = test;
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(x), 0u);
        ASSERT_EQ(events_.messages.size(), 1u);
        EXPECT_NE(events_.messages[0].find("libzorv-absent.so.0"), std::string::npos)
            << events_.messages[0];
        EXPECT_TRUE(fs::is_empty(root_ / "d"));
    }
    // Must be undone before other tests unzip. The extraction that follows also shows that a
    // failed load is not remembered: the same archive now opens in the same process.
    setZipLibraryForTesting("");
    EXPECT_EQ(UnzDllExec(extract(root_ / "a.zip")), 1u);
    EXPECT_EQ(readFile(root_ / "d/s/a.txt"), "some text");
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
    // Writes 200 blocks of 1 MiB, so the archive stays small while its one entry declares 200 MiB.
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
    // A central header's name starts at its offset 46, so the copy differs from the first only in
    // being called b. The end record then gets both counts set to 2 and twice the directory size,
    // which makes the listing itself consistent; only the shared local header gives it away.
    ASSERT_EQ(sh("python3 ov.py ov.zip"), 0);
    // a lying size: the directory says 10 bytes, the data gives 100
    writeFile(root_ / "ly.py",
              "import "
              "zipfile,sys,struct\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\nz."
              "writestr('l','L'*100)\nz.close()\n"
              "d=bytearray(open(sys.argv[1],'rb').read())\nstruct.pack_into('<I',d,22,10)\ncd=d."
              "find(b'PK\\x01\\x02')\n"
              "struct.pack_into('<I',d,cd+24,10)\nopen(sys.argv[1],'wb').write(d)\n");
    // The uncompressed size is at offset 22 of the local header and 24 of the central one. Both
    // are set to 10, so comparing them shows nothing and the bytes coming out of the data have to
    // be counted.
    ASSERT_EQ(sh("python3 ly.py ly.zip"), 0);
    for (const char* name : {"bomb.zip", "ov.zip", "ly.zip"}) {
        SCOPED_TRACE(name);
        const fs::path dest = root_ / (std::string("d_") + name);
        fs::create_directories(dest);
        fs::current_path(dest);
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(extract(root_ / name)), 0u);
        // Neither the entry nor a temporary file may be there.
        EXPECT_TRUE(fs::is_empty(dest));
        ASSERT_FALSE(events_.messages.empty());
        fs::current_path(root_);
    }
}

// Sizes the directory declares, against the free space and the ratio limit
// with its setting; the entries' real data is small.
TEST_F(ZipBackend, DeclaredSizesAgainstFreeSpaceAndTheRatioSetting) {
    fs::current_path(root_);
    fs::create_directories(root_ / "d");
    struct statvfs vfs {};
    ASSERT_EQ(statvfs((root_ / "d").c_str(), &vfs), 0);
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    const uint64_t freeBytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    // mk.py ARCHIVE COUNT DECLARED: COUNT deflated entries of 1 MiB of zeros,
    // each declaring DECLARED bytes in its local and central header
    writeFile(root_ / "mk.py",
              "import zipfile,sys,struct\n"
              "n,size=int(sys.argv[2]),int(sys.argv[3])\n"
              "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
              "for i in range(n): z.writestr('z%d'%i,bytes(1<<20))\n"
              "z.close()\n"
              "d=bytearray(open(sys.argv[1],'rb').read())\n"
              "for sig,at in ((b'PK\\x03\\x04',22),(b'PK\\x01\\x02',24)):\n"
              "  p=d.find(sig)\n"
              "  while p>=0:\n"
              "    struct.pack_into('<I',d,p+at,size); p=d.find(sig,p+4)\n"
              "open(sys.argv[1],'wb').write(d)\n");
    // Just below 0xFFFFFFFF, which in this field would mean that the size is held in a 64-bit one.
    const uint64_t perEntry = 0xFFFFFF00ull;
    // One more than fits, so that the sum is above the free space. With 10 GiB free the division
    // gives 2, and 3 entries declare about 12.9 billion bytes.
    const uint64_t count = freeBytes / perEntry + 1;
    // The end record counts entries in 16 bits, and 65535 itself is a marker for the 64-bit
    // record.
    ASSERT_LT(count, 65535u) << "too much free space to outgrow";
    ASSERT_EQ(
        sh("python3 mk.py full.zip " + std::to_string(count) + " " + std::to_string(perEntry)), 0);
    // Declares 150 MiB for 1 MiB of zeros, which deflate to about 1 KiB. The ratio is then near
    // 150,000: over the limit of 1000 that holds without a setting, but under the 500,000 of the
    // last case.
    ASSERT_EQ(sh("python3 mk.py ratio.zip 1 " + std::to_string(150u << 20)), 0);
    struct Case {
        std::string name;
        std::string ratioSetting;  // [Zip] MaxExtractRatio, "" for none
        std::string message;       // found in the one failure message
    };
    // The huge limit in the first case moves the ratio check out of the way, so that the free
    // space is what refuses. In the last case the ratio passes, and the data then ends after 1 MiB
    // of the declared 150.
    const std::vector<Case> cases = {
        {"full.zip", "100000000000", "bytes free"},
        {"ratio.zip", "", "more than 1000 times"},
        {"ratio.zip", "500000", "shorter than its declared size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.ratioSetting);
        writeFile(root_ / "zorv.ini",
                  c.ratioSetting.empty() ? "" : "[Zip]\nMaxExtractRatio=" + c.ratioSetting + "\n");
        // Settings are shared by the whole process and are read anew for each case, after the file
        // was rewritten.
        Settings::instance().load((root_ / "zorv.ini").string());
        fs::current_path(root_ / "d");
        events_.messages.clear();
        EXPECT_EQ(UnzDllExec(extract(root_ / c.name)), 0u);
        ASSERT_EQ(events_.messages.size(), 1u) << ::testing::PrintToString(events_.messages);
        EXPECT_NE(events_.messages[0].find(c.message), std::string::npos) << events_.messages[0];
        EXPECT_TRUE(fs::is_empty(root_ / "d"));
        fs::current_path(root_);
    }
    // Loads a name that does not exist, so that the last case's limit does not carry over into
    // other tests.
    Settings::instance().load((root_ / "none.ini").string());
}

// One archive behind a 5000-byte prefix goes through the steps in turn, and each step relies on
// what the one before left in it. The return value is the number of entries touched.
TEST_F(ZipBackend, DeleteUpdateFreshenMoveAndPrefix) {
    fs::current_path(root_);
    writeFile(root_ / "w/a.txt", "a");
    writeFile(root_ / "w/b.csv", "b");
    writeFile(root_ / "w/c.txt", "c");
    // zip -A rewrites the offsets to count from the start of the file, prefix included.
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
    // The mask W\*.TXT removes w/a.txt and w/c.txt: case does not matter, and a backslash matches
    // the slash in the entry names.
    del.deleteEntries = 1;
    EXPECT_EQ(ZipDllExec(del), 2u);
    auto left = pythonRead(root_ / "arc.exe");
    EXPECT_EQ(left.count("w/a.txt") + left.count("w/c.txt"), 0u);
    EXPECT_EQ(left["w/b.csv"], "b");
    EXPECT_EQ(sh("zip -T arc.exe > /dev/null"), 0);
    // freshen replaces only what is there and older; update adds too
    writeFile(root_ / "w/b.csv", "b2");
    // Ten seconds ahead is more than the two-second step of zip times, so the file is clearly
    // newer than its entry.
    struct timespec later[2] = {{time(nullptr) + 10, 0}, {time(nullptr) + 10, 0}};
    utimensat(AT_FDCWD, (root_ / "w/b.csv").c_str(), later, 0);
    ZipCmd fr = add(root_ / "arc.exe", {"w"});
    fr.freshen = 1;
    // Only w/b.csv is replaced. a.txt and c.txt are on disk as well, but their entries were
    // deleted above and freshen does not add them.
    EXPECT_EQ(ZipDllExec(fr), 1u);
    left = pythonRead(root_ / "arc.exe");
    EXPECT_EQ(left["w/b.csv"], "b2");
    EXPECT_EQ(left.count("w/a.txt"), 0u);
    ZipCmd up = add(root_ / "arc.exe", {"w/*.*"});
    up.update = 1;
    // a.txt and c.txt come back; b.csv is no newer than its entry and is left alone.
    EXPECT_EQ(ZipDllExec(up), 2u);
    EXPECT_EQ(pythonRead(root_ / "arc.exe")["w/a.txt"], "a");
    // move deletes the sources once the archive is in place
    ZipCmd mv = add(root_ / "m.zip", {"n"});
    mv.move = 1;
    // The folder n and the file in it.
    EXPECT_EQ(ZipDllExec(mv), 2u);
    EXPECT_FALSE(fs::exists(root_ / "n/new.txt"));
    EXPECT_EQ(pythonRead(root_ / "m.zip")["n/new.txt"], "new");
}

// The names and archive time the switches give, as python's zipfile lists them.
TEST_F(ZipBackend, ForceDosSystemAndZipTime) {
    fs::current_path(root_);
    writeFile(root_ / "w/Long File Name.text", "l");
    writeFile(root_ / "w/archive.tar.gz", "t");
    writeFile(root_ / "w/report2023a.txt", "a");
    writeFile(root_ / "w/report2023b.txt", "b");
    writeFile(root_ / "w/.hidden", "h");
    // Sets whole seconds for both the access and the modification time.
    auto setTime = [](const fs::path& p, time_t t) {
        const struct timespec ts[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), ts, 0), 0);
    };
    const time_t older = 1000000000, newer = 1200000000, kept = 1300000000;
    for (const char* n :
         {"Long File Name.text", "archive.tar.gz", "report2023a.txt", "report2023b.txt", ".hidden"})
        setTime(root_ / "w" / n, older);
    setTime(root_ / "w/archive.tar.gz", newer);
    // The names come out of a map, so they are sorted and do not show the order in the archive.
    auto listing = [&](const fs::path& archive) {
        std::vector<std::string> names;
        for (const auto& [name, data] : pythonRead(archive)) names.push_back(name);
        return names;
    };
    using Names = std::vector<std::string>;

    ZipCmd dos = add(root_ / "dos.zip", {"w/*.*"});
    dos.forceDos = 1;
    events_.messages.clear();
    // Of five files .hidden is left out for want of the system switch, and report2023b.txt
    // shortens to a name already taken.
    EXPECT_EQ(ZipDllExec(dos), 3u);
    // The part before the last dot is cut to 8 characters and the rest to 3, in capitals. In
    // archive.tar.gz the first dot becomes "_", so ARCHIVE_TAR is cut to ARCHIVE_ and gets .GZ.
    EXPECT_EQ(listing(root_ / "dos.zip"),
              (Names{"W/ARCHIVE_.GZ", "W/LONG FIL.TEX", "W/REPORT20.TXT"}));
    // two names that shorten alike: the second is named in a message, not lost silently
    ASSERT_EQ(events_.messages.size(), 1u) << ::testing::PrintToString(events_.messages);
    EXPECT_NE(events_.messages[0].find("report2023b.txt"), std::string::npos);

    ZipCmd plain = add(root_ / "plain.zip", {"w/*.*"});
    EXPECT_EQ(ZipDllExec(plain), 4u);
    EXPECT_EQ(listing(root_ / "plain.zip").size(), 4u);
    EXPECT_EQ(pythonRead(root_ / "plain.zip").count("w/.hidden"), 0u);
    ZipCmd sys = add(root_ / "sys.zip", {"w/*.*"});
    sys.system = 1;
    // The switch adds .hidden to the four files that the same mask gave before.
    EXPECT_EQ(ZipDllExec(sys), 5u);
    EXPECT_EQ(pythonRead(root_ / "sys.zip")["w/.hidden"], "h");

    // the archive takes the time of its newest entry, also of one it kept
    struct stat st {};
    ZipCmd timed = add(root_ / "sys.zip", {"w/archive.tar.gz"});
    timed.zipTime = 1;
    // Only archive.tar.gz is written again, and its time is the newest in the archive at this
    // point.
    EXPECT_EQ(ZipDllExec(timed), 1u);
    ASSERT_EQ(stat((root_ / "sys.zip").c_str(), &st), 0);
    EXPECT_LE(std::llabs(st.st_mtime - newer), 2);
    writeFile(root_ / "k/kept.txt", "k");
    setTime(root_ / "k/kept.txt", kept);
    ZipCmd keep = add(root_ / "sys.zip", {"k/kept.txt"});
    EXPECT_EQ(ZipDllExec(keep), 1u);
    ASSERT_EQ(stat((root_ / "sys.zip").c_str(), &st), 0);
    EXPECT_GT(st.st_mtime, kept + 1000);  // without the switch: now
    // The command is used again with another name; the list still has one, so fileCount stays
    // right. The file added is the oldest kind, while k/kept.txt is newer and not touched by this
    // run, so the archive must take the time of the entry it kept.
    timed.files = {pathToUtf8("w/Long File Name.text")};
    EXPECT_EQ(ZipDllExec(timed), 1u);
    ASSERT_EQ(stat((root_ / "sys.zip").c_str(), &st), 0);
    EXPECT_LE(std::llabs(st.st_mtime - kept), 2);
}

// The progress calls as "name size" per file, checking that the totals come
// first, that each file's updates add up to its size and end with END, and
// that the sizes add up to the total.
std::vector<std::string> filesInProgress(const std::vector<std::string>& log) {
    std::vector<std::string> files;
    if (log.size() < 2 || log[0].rfind("TOTALFILES ", 0) != 0 ||
        log[1].rfind("TOTALSIZE ", 0) != 0) {
        // The ASSERT macros need a function without a result, so the failure is recorded here and
        // an empty list returned, which then also differs from what the caller expects.
        ADD_FAILURE() << "no totals first";
        return files;
    }
    const uint64_t totalSize = std::stoull(log[1].substr(10));
    uint64_t sizes = 0, fileSize = 0, updates = 0;
    // True between NEW and END. Updates must fall inside such a pair, and pairs may not overlap.
    bool open = false;
    for (size_t i = 2; i < log.size(); ++i) {
        const std::string& l = log[i];
        if (l.rfind("NEW ", 0) == 0) {
            EXPECT_FALSE(open) << "NEW before END at " << i;
            open = true;
            // The name may contain blanks, so the size is taken from behind the last one.
            fileSize = std::stoull(l.substr(l.rfind(' ') + 1));
            sizes += fileSize;
            updates = 0;
            files.push_back(l.substr(4));
        } else if (l.rfind("UPDATE ", 0) == 0) {
            EXPECT_TRUE(open) << "UPDATE outside a file at " << i;
            updates += std::stoull(l.substr(7));
        } else {
            EXPECT_EQ(l, "END");
            EXPECT_TRUE(open);
            // An empty file passes with no update at all, since both sums are 0.
            EXPECT_EQ(updates, fileSize) << files.back();
            open = false;
        }
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(sizes, totalSize);
    EXPECT_EQ(log[0], "TOTALFILES " + std::to_string(files.size()));
    return files;
}

// Checks the progress of an add, a replacement and an extraction, then stops one run of each kind.
// A stop may cost the file in progress but not the archive that was there before.
TEST_F(ZipBackend, ProgressAddsUpAndAStopKeepsTheOldArchive) {
    fs::current_path(root_);
    writeFile(root_ / "p/one.bin", randomBytes(600000, 1));  // stored: does not shrink
    writeFile(root_ / "p/two.txt", std::string(1000, 'q'));
    writeFile(root_ / "p/empty", "");
    writeFile(root_ / "p/three.csv", std::string(700000, 'c'));
    using Names = std::vector<std::string>;
    EXPECT_EQ(ZipDllExec(add(root_ / "p.zip", {"p/two.txt", "p/one.bin", "p/empty"})), 3u);
    EXPECT_EQ(filesInProgress(events_.log),
              (Names{"p/two.txt 1000", "p/one.bin 600000", "p/empty 0"}));
    // replacing one entry and adding one: the new files only, in archive order
    events_.log.clear();
    writeFile(root_ / "p/two.txt", std::string(3000, 'r'));
    EXPECT_EQ(ZipDllExec(add(root_ / "p.zip", {"p/three.csv", "p/two.txt"})), 2u);
    // three.csv is named first in the command, yet two.txt is reported first: it is replaced at
    // its old place, while the new entry goes to the end.
    EXPECT_EQ(filesInProgress(events_.log), (Names{"p/two.txt 3000", "p/three.csv 700000"}));
    // filesInProgress() expects the totals at the head of the log, so each run has to start with
    // an empty one.
    events_.log.clear();
    fs::create_directories(root_ / "all");
    fs::current_path(root_ / "all");
    EXPECT_EQ(UnzDllExec(extract(root_ / "p.zip")), 4u);
    EXPECT_EQ(filesInProgress(events_.log),
              (Names{"p/two.txt 3000", "p/one.bin 600000", "p/empty 0", "p/three.csv 700000"}));
    fs::current_path(root_);
    events_.log.clear();

    const std::string before = readFile(root_ / "p.zip");
    writeFile(root_ / "p/four.bin", randomBytes(900000, 2));
    // Lets one update pass and stops at the second, when part of the 900,000 bytes has been dealt
    // with already.
    events_.stopAfterUpdates = 1;
    EXPECT_EQ(ZipDllExec(add(root_ / "p.zip", {"p/four.bin"})), 0u);
    // The old archive must be the same byte for byte, not merely readable.
    EXPECT_EQ(readFile(root_ / "p.zip"), before);
    EXPECT_EQ(
        std::count_if(fs::directory_iterator(root_), fs::directory_iterator(),
                      [](auto& e) { return e.path().filename().string().rfind(".zorv", 0) == 0; }),
        0);
    // a stop in mid-file while extracting removes the file in progress
    fs::create_directories(root_ / "x");
    fs::current_path(root_ / "x");
    // The counter was left at -1 by the first stop and has to be armed again; 0 stops at the very
    // first update.
    events_.stopAfterUpdates = 0;
    UnzDllExec(extract(root_ / "p.zip", {"p/one.bin"}));
    EXPECT_FALSE(fs::exists(root_ / "x/p/one.bin"));
    EXPECT_TRUE(!fs::exists(root_ / "x/p") || fs::is_empty(root_ / "x/p"));
}

// Checks both sides of the limit: 257 characters are refused before an archive appears, 256 are
// taken.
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
    // unzip gets the same 256 characters, so a password of the full length works from writing to
    // reading.
    EXPECT_EQ(sh("unzip -tq -P " + std::string(256, 'p') + " a.zip > /dev/null"), 0);
}

}  // namespace
}  // namespace zorv::zipdll
